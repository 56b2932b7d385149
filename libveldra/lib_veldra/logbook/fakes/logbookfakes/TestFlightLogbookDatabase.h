#pragma once

#include <logbookfakes/logbookfakes_export.h>

#include <logbook/IFlightLogbookDatabase.h>

#include <QMap>

namespace korv {

/// An in-memory logbook store, keyed by uid; listings come in uid order
/// (case-sensitive: "B" before "a"). Nothing is written to disk.
///
/// Where it differs on purpose from the SQLite logbook database:
/// - `addFlight` stores the whole record, its `uploaded` flag included, and
///   replaces a record of the same uid (the real one refuses a stored uid and
///   always stores "not uploaded"); it always returns true, also for an empty
///   uid, which is stored under the empty key.
/// - `updateFlight` is `addFlight` (through the virtual call): it inserts an
///   unknown uid and replaces the upload flag with the record's.
/// - `setFlightUploaded` of a uid that is not stored returns false.
class LOGBOOKFAKES_EXPORT TestFlightLogbookDatabase : public IFlightLogbookDatabase
{
public:
    explicit TestFlightLogbookDatabase(QObject* parent);
    TestFlightLogbookDatabase();
    ~TestFlightLogbookDatabase() override;

    bool addFlight(const Flight& flight) override;
    bool updateFlight(const Flight& flight) override;
    QHash<QString, int> listFlights() const override;
    Flight getFlight(const QString& uid) const override;
    QList<Flight> getFlightsToUpload() const override;
    bool setFlightUploaded(const QString& uid) override;

protected:
    TestFlightLogbookDatabase(QObjectPrivate& dd, QObject* parent);

private:
    QMap<QString, Flight> m_flights;
};

} // namespace korv
