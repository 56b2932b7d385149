/*
 * Keeps the flights in one map keyed by file path. Reads and insertions go straight to the map,
 * while removal, a const call, reaches it through the signal and the slot connected here.
 */
#include "TestFlightDatabase.h"

namespace korv {

TestFlightDatabase::TestFlightDatabase(QObject* parent) : IFlightDatabase(parent)
{
    connect(this, &TestFlightDatabase::remove, this, &TestFlightDatabase::onRemove);
}

TestFlightDatabase::~TestFlightDatabase() = default;

bool TestFlightDatabase::addFlight(const FlightDescriptorData& data)
{
    m_flights.insert(data.ekvoFilePath(), data);
    return true;
}

bool TestFlightDatabase::removeFlight(const QString& path) const
{
    emit remove(path);
    return true;
}

void TestFlightDatabase::onRemove(const QString& path)
{
    m_flights.remove(path);
}

bool TestFlightDatabase::containsFlight(const QString& path) const
{
    return m_flights.contains(path);
}

bool TestFlightDatabase::relocateFlight(const QString& oldPath, const QString& newPath)
{
    // The entry is taken out before its path changes, so key and stored path stay equal; an entry
    // already at newPath is replaced.
    FlightDescriptorData data = m_flights.contains(oldPath) ? m_flights.take(oldPath) : FlightDescriptorData(QString());
    data.setEkvoFilePath(newPath);
    return addFlight(data);
}

QList<FlightDescriptorData> TestFlightDatabase::listFlights() const
{
    return m_flights.values();
}

} // namespace korv
