#pragma once

#include <mission/IFlightDatabase.h>
#include <mission/mission_export.h>

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>

#include <array>
#include <optional>

class QSqlDatabase;

namespace korv {

/// The flight database: an SQLite file (`defaultDatabaseFilePath` unless
/// another is given).
///
/// Every operation may be called from any thread; operations run one at a
/// time, each on a connection of its own opened on the calling thread. The
/// constructor does not touch the file: the first operation makes its
/// folder and the file when they are missing, checks the schema and runs
/// `sanitizePaths` (once), so the object may be built on the GUI thread and
/// used only from workers. Another process holding the file locked makes an
/// operation wait up to `BusyTimeoutMs` and then fail; a read-only file
/// fails every write; a file of a newer schema version is left alone and
/// every operation then fails. `lastError` gives the reason of the calling
/// thread's last failure (the SQLite text, such as "database is locked").
/// The file is opened only where nothing is yet or a regular file stands
/// (also behind a link), and only while what SQLite keeps beside it (its
/// journal, its write-ahead log and that log's index) is missing or a
/// regular file (`RegularFile::checkOwnDatabase`): anything else (a pipe, a
/// device, a folder, a link that leads nowhere, any link beside it) makes
/// every operation fail, and `lastError` says why ("The flight library was
/// not opened: ... is a named pipe, not a regular file") for the caller to
/// tell; so does a file that SQLite finds no database, or damaged ("...
/// cannot be read: file is not a database"). Such a refusal is also told to
/// the user (`OwnFileNotices`), once.
///
/// Schema (version 1, kept in the one-row table `scheme(version INTEGER)`):
/// `flight(path TEXT PRIMARY KEY, uuid TEXT NOT NULL, data TEXT NOT NULL)`,
/// one row per flight file path; `data` is the descriptor as JSON in the
/// flight file's own form (`FlightFileEnvelope::descriptorToJson`), with the
/// flight's paths relative to the flight file's folder.
///
/// Paths are compared as given, after `QDir::cleanPath`. `sanitizePaths`
/// rewrites every stored path in its cleaned, absolute form and drops rows
/// with an empty path, a path that is not a text (NULL, a blob) or holds a
/// NUL character, or whose cleaned path another row already has (the first
/// row in path order stays).
///
/// `removeFlight` of a path that is not stored, `relocateFlight` and
/// `setLastOpened` of one that is not stored, and `addFlight` of a
/// descriptor without file path fail.
/// `relocateFlight` onto a stored path replaces that row; the flight's own
/// paths, kept relative to its file, move with it. Rows whose data
/// cannot be read, or holds more than `MaxRowDataBytes` bytes, are skipped by
/// `listFlights` with a warning, given once for as long as the row keeps
/// that text (that size, for a row past the bound), and left out by
/// `listNewestFlights`.
///
/// `listFlights` keeps the descriptors it read, each with the data text it
/// came from: a row whose text is byte for byte the one read before is not
/// parsed again, so a change by any writer (another connection, the sqlite3
/// tool) is seen at the next listing.
class MISSION_EXPORT FlightDatabase : public IFlightDatabase
{
    Q_OBJECT

public:
    static constexpr int SchemaVersion = 1;
    /// How long an operation waits for another process's lock.
    static constexpr int BusyTimeoutMs = 5000;
    /// The most bytes of data a row is read with: a descriptor takes a few
    /// kilobytes, so this is room for thousands of videos. A row with more is
    /// skipped as a row whose data does not read is, without its data being
    /// taken out of SQLite.
    static constexpr qint64 MaxRowDataBytes = qint64(4) << 20;

    explicit FlightDatabase(QObject* parent = nullptr);
    explicit FlightDatabase(const QString& filePath, QObject* parent = nullptr);
    ~FlightDatabase() override;

    /// The local data folder + "/db/flights.sqlite".
    static QString defaultDatabaseFilePath();

    bool addFlight(const FlightDescriptorData& data) override;
    bool removeFlight(const QString& path) const override;
    bool containsFlight(const QString& path) const override;
    bool relocateFlight(const QString& oldPath, const QString& newPath) override;
    /// Rewrites that one row's data, in one transaction; a row whose data
    /// does not read (or is past `MaxRowDataBytes`) fails, left as it is.
    bool setLastOpened(const QString& path, const QDateTime& dateTimeUtc) override;
    QList<FlightDescriptorData> listFlights() const override;
    /// Reads only the rows of the latest stored dates (the writer stores
    /// every date in one form, UTC with milliseconds, so their texts sort as
    /// the dates do). Rows whose data is not JSON are left out, as
    /// `listFlights` skips them; without SQLite's JSON functions it lists
    /// every flight.
    QList<FlightDescriptorData> listNewestFlights(qsizetype count) const override;
    QString lastError() const override;

    /// Opens the file on the global thread pool (making it and checking its
    /// paths when that is still to do) and reads the `newest` latest rows:
    /// the next `listNewestFlights` finds them read while the file is
    /// unchanged, and nothing else of the table is read. The destructor waits
    /// for it.
    void readAhead(qsizetype newest);

    /// Whether the file opens with a schema this program knows (opening it
    /// when no operation did yet).
    bool isOpen() const;
    const QString& filePath() const { return m_filePath; }

private:
    struct ListedRow
    {
        QByteArray data; // empty for data past the bound
        qint64 size = 0; // of the data as stored
        FlightDescriptorData descriptor;
        qsizetype position = -1; // in m_lastListing; -1 for a row skipped, its text unreadable
    };

    class Session;

    /// The file and its write-ahead log as the system describes them: device,
    /// inode, size and the times of the last change, to the nanosecond; then
    /// the change counter of the file's header while it is in rollback-journal
    /// mode (SQLite adds one at each write that changed the file), else -1.
    using FileStamp = std::array<qint64, 11>;
    std::optional<FileStamp> fileStamp() const;
    /// Whether any later write is sure to change the stamp described: the
    /// change counter tells every write, otherwise the file had not changed
    /// for `StillFor` by now.
    static bool seesLaterWrites(const FileStamp& stamp);

    /// Opens the file for one operation (the caller holds the mutex): false
    /// with `lastError` set when it cannot be used.
    bool open(Session& session) const;
    void sanitizePaths(QSqlDatabase& db) const;
    bool addRow(QSqlDatabase& db, const FlightDescriptorData& data) const;

    QString m_filePath;
    QString m_connectionName;
    mutable QMutex m_mutex;
    mutable bool m_checked = false; // the schema is known and the paths sanitized
    mutable QString m_unusable;     // why the file is never used, once that is known
    mutable QHash<QString, ListedRow> m_listed; // by path, as the last listing read them
    mutable QList<FlightDescriptorData> m_lastListing;
    // The file as it was before the last listing read it, kept only when any
    // later write changes it: while the file is still so, that listing is
    // the answer, without reading the table again.
    mutable std::optional<FileStamp> m_listedStamp;
    // The latest rows as the last `listNewestFlights` read them (how many it
    // was asked for), kept on the same terms as the listing.
    mutable QList<FlightDescriptorData> m_newest;
    mutable qsizetype m_newestCount = 0;
    mutable std::optional<FileStamp> m_newestStamp;
    QFuture<void> m_readAhead;
};

} // namespace korv
