/*
 * Answers the logbook operations from one map of whole records. Both write paths end in addFlight,
 * while setFlightUploaded changes a record in place. The reading methods return copies, so editing
 * a result leaves the store unchanged.
 */
#include "logbookfakes/TestFlightLogbookDatabase.h"

namespace korv {

TestFlightLogbookDatabase::TestFlightLogbookDatabase(QObject* parent)
    : IFlightLogbookDatabase(parent)
{
}

TestFlightLogbookDatabase::TestFlightLogbookDatabase()
    : IFlightLogbookDatabase()
{
}

TestFlightLogbookDatabase::TestFlightLogbookDatabase(QObjectPrivate& dd, QObject* parent)
    : IFlightLogbookDatabase(dd, parent)
{
}

TestFlightLogbookDatabase::~TestFlightLogbookDatabase() = default;

bool TestFlightLogbookDatabase::addFlight(const Flight& flight)
{
    m_flights.insert(flight.uid, flight);
    return true;
}

bool TestFlightLogbookDatabase::updateFlight(const Flight& flight)
{
    return addFlight(flight);
}

QHash<QString, int> TestFlightLogbookDatabase::listFlights() const
{
    QHash<QString, int> versions;
    for (auto it = m_flights.cbegin(); it != m_flights.cend(); ++it)
        versions.insert(it.key(), it.value().version);
    return versions;
}

IFlightLogbookDatabase::Flight TestFlightLogbookDatabase::getFlight(const QString& uid) const
{
    // For an unknown uid, QMap::value gives a default Flight, whose empty uid makes isValid()
    // false, and inserts nothing.
    return m_flights.value(uid);
}

QList<IFlightLogbookDatabase::Flight> TestFlightLogbookDatabase::getFlightsToUpload() const
{
    QList<Flight> flights;
    for (const Flight& flight : m_flights) {
        if (!flight.uploaded)
            flights.append(flight);
    }
    return flights;
}

bool TestFlightLogbookDatabase::setFlightUploaded(const QString& uid)
{
    // The non-const find gives an iterator that can write, so the flag is set on the stored record
    // itself.
    const auto it = m_flights.find(uid);
    if (it == m_flights.end())
        return false;
    it->uploaded = true;
    return true;
}

} // namespace korv
