/*
 * Wraps flight data in objects that signal changes, and keeps those objects in a list keyed by
 * uuid. A descriptor compares its data with flags remembered from construction or the last
 * `notifyDataChanged`, so that call must follow a data change for the signals to go out.
 */
#include "FlightDescriptor.h"

#include "MissionLog_p.h"

namespace korv {

FlightDescriptor::FlightDescriptor(const FlightDescriptorData& data, QObject* parent)
    : QObject(parent), m_data(data), m_hadThermal(data.hasThermal()), m_hadRadiation(data.hasRadiation()),
      m_hadMap(data.hasMap())
{
}

FlightDescriptor::~FlightDescriptor() = default;

void FlightDescriptor::setImportState(ImportState state)
{
    if (state == m_importState)
        return;
    m_importState = state;
    emit importStateChanged();
}

void FlightDescriptor::setMappingInProgress(bool inProgress)
{
    if (inProgress == m_mappingInProgress)
        return;
    m_mappingInProgress = inProgress;
    emit mappingInProgressChanged();
}

void FlightDescriptor::notifyDataChanged()
{
    // The flags are updated before any signal, so a slot calling back in here does not repeat it.
    // With `m_hadMap` false and a map now present, `hasMapChanged` goes out once.
    const bool thermal = m_hadThermal != m_data.hasThermal();
    const bool radiation = m_hadRadiation != m_data.hasRadiation();
    const bool map = m_hadMap != m_data.hasMap();
    m_hadThermal = m_data.hasThermal();
    m_hadRadiation = m_data.hasRadiation();
    m_hadMap = m_data.hasMap();
    if (thermal)
        emit hasThermalChanged();
    if (radiation)
        emit hasRadiationChanged();
    if (map)
        emit hasMapChanged();
}

FlightDescriptorList::FlightDescriptorList(QObject* parent) : QObject(parent) {}

FlightDescriptorList::~FlightDescriptorList() = default;

// Null when the uuid is not listed.
FlightDescriptor* FlightDescriptorList::flight(const QString& uuid) const
{
    return m_flights.value(uuid);
}

bool FlightDescriptorList::contains(const QString& uuid) const
{
    return m_flights.contains(uuid);
}

bool FlightDescriptorList::add(const QList<FlightDescriptor*>& descriptors)
{
    // Turns false once an entry is skipped; the others are still listed. Two new descriptors
    // sharing uuid "a" list the first, signal ["a"] and return false.
    bool all = true;
    QStringList added;
    for (FlightDescriptor* descriptor : descriptors) {
        if (!descriptor) {
            qCWarning(lcMission) << "Null flight descriptor skipped";
            all = false;
            continue;
        }
        const QString uuid = descriptor->flight().uuid();
        if (uuid.isEmpty() || m_flights.contains(uuid)) {
            qCWarning(lcMission) << "Flight descriptor skipped, its uuid is empty or already listed:" << uuid;
            all = false;
            continue;
        }
        // The list now owns it; skipped descriptors keep their parent.
        descriptor->setParent(this);
        m_flights.insert(uuid, descriptor);
        added << uuid;
    }
    if (!added.isEmpty())
        emit flightsAdded(added);
    return all;
}

bool FlightDescriptorList::remove(const QString& uuid)
{
    FlightDescriptor* descriptor = m_flights.take(uuid);
    if (!descriptor)
        return false;
    // Slots no longer find the uuid listed, but the object still exists.
    emit flightRemoved(uuid);
    // A descriptor given another parent since is left to that parent.
    if (descriptor->parent() == this)
        descriptor->deleteLater();
    return true;
}

} // namespace korv
