#pragma once

#include <logbook/IFlightLogbookDatabase.h>
#include <logbook/logbook_export.h>

#include <functional>

namespace korv {

/// The logbook store in a SQLite file, through Qt Sql's "QSQLITE" driver.
///
/// The file holds the table flight (uid, version, flightData, uploaded) and the
/// table scheme, whose single row records the schema version of the file. The
/// constructor creates the file's folder and the schema when needed and brings
/// an older file up to the current version (2); a failed upgrade step stops the
/// upgrade and is tried again by the next construction.
///
/// The store owns the Qt Sql connection "FlightLogbookDatabase" from
/// construction to destruction, so a process holds one store at a time. Every
/// operation runs synchronously on the calling thread, and the store must be
/// used on the thread that built it. Operations never throw: they report
/// failures through their result and a warning on the category
/// "logbook.database". Each insertion or update is its own transaction, and the
/// connection is opened with a rollback journal ("journal_mode" DELETE) and a
/// full sync at every commit ("synchronous" FULL), set explicitly, so a flight
/// is on disk once `addFlight` returned true.
///
/// A file whose upgrade went through also gets the partial index
/// "flight_pending_upload" of the flights whose upload flag is 0, which
/// `getFlightsToUpload` reads instead of every stored flight; it is created when
/// missing and changes neither the schema version nor the tables.
class LOGBOOK_EXPORT FlightLogbookDatabase : public IFlightLogbookDatabase
{
    Q_OBJECT

public:
    /// Opens (creating its folder and schema when needed) the SQLite file at
    /// `dbFilePath`. A file that cannot be opened leaves the store constructed,
    /// with a warning; every later operation tries to open it again. Only
    /// a regular file (also behind a link) or nothing is opened, and only
    /// while what SQLite keeps beside it is missing or a regular file
    /// (`RegularFile::checkOwnDatabase`): anything else (a pipe, a device) is
    /// left as it is, and so is a file that is no database, with one warning
    /// that names it (told to the user as well, `OwnFileNotices`), and every
    /// operation fails.
    explicit FlightLogbookDatabase(const QString& dbFilePath, QObject* parent = nullptr);
    ~FlightLogbookDatabase() override;

    /// The writable application local data folder followed by "/db/logbook.sqlite".
    static QString defaultDatabaseFilePath();

    bool addFlight(const Flight& flight) override;
    bool updateFlight(const Flight& flight) override;
    /// Gives an empty hash when the query fails.
    QHash<QString, int> listFlights() const override;
    /// The stored flight, its upload flag included; an invalid record when the uid
    /// is not stored or the query fails.
    Flight getFlight(const QString& uid) const override;
    /// The flights whose upload flag is 0, in the order the database returns them.
    QList<Flight> getFlightsToUpload() const override;
    bool setFlightUploaded(const QString& uid) override;

    /// The version recorded in the table scheme, or -1 when it holds no row or
    /// cannot be read.
    int getSchemeVersion() const;

protected:
    /// Closes the named connection.
    void close() const;
    /// Creates the tables of schema version 0 and records version 0; true when
    /// both tables were created.
    bool createSchemaV0() const;
    /// Records `version` in the table scheme.
    static bool setSchemaVersion(int version);
    /// Version 0 to 1: nothing changes.
    static bool upgradeV0toV1();
    /// Version 1 to 2: adds the column uploaded (default 0) to the table flight.
    static bool upgradeV1toV2();

private:
    /// Runs the upgrade steps from the file's version on; false when one failed.
    bool upgradeSchema();
    /// Creates the index of flights not uploaded yet when it is missing.
    static bool createPendingIndex();

    /// Step i takes the file from version i to version i + 1.
    QList<std::function<bool()>> m_upgrades;
    /// The file was refused, or is no database: every operation fails at
    /// once, without a word more (the constructor said why).
    bool m_leftAlone = false;
};

} // namespace korv
