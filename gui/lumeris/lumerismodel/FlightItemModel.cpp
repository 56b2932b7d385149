/*
 * Presents the open flights as a flat table for views. The row order lives in a list and a hash
 * maps each uuid to the same flight pointer; `addFlight` fills both and `takeRow` empties both, so
 * they hold the same flights between calls. Values are read from the flight's descriptor whenever
 * `data` is called, so nothing is cached, but a listed pointer must stay valid until it is
 * removed.
 */
#include "lumerismodel/FlightItemModel.h"

#include "lumerismodel/LumerisModelLogging_p.h"

#include <mission/Flight.h>

namespace korv {

namespace {

constexpr int ColumnCount = 5;

/// The flight's uuid; empty when it has no descriptor any more.
QString uuidOf(const Flight* flight)
{
    const FlightDescriptor* descriptor = flight->descriptor();
    return descriptor ? descriptor->flight().uuid() : QString();
}

} // namespace

FlightItemModel::FlightItemModel() : FlightItemModel(nullptr) {}

FlightItemModel::FlightItemModel(QObject* parent) : QAbstractItemModel(parent) {}

FlightItemModel::~FlightItemModel() = default;

int FlightItemModel::rowCount(const QModelIndex& parent) const
{
    // Zero under a valid parent keeps the list flat: `hasIndex` in `index` then refuses child
    // rows.
    return parent.isValid() ? 0 : static_cast<int>(m_flights.size());
}

int FlightItemModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QModelIndex FlightItemModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex FlightItemModel::parent(const QModelIndex&) const
{
    return {};
}

QVariant FlightItemModel::data(const QModelIndex& index, int role) const
{
    qCDebug(lcLumerisModel) << "Getting informations from flight item model" << index.column() << role;
    const int row = index.row();
    // Row and upper column bounds are tested here, before the list is accessed. A negative column
    // passes this test but ends in the default branch, which gives an invalid value.
    if (row < 0 || row >= rowCount() || index.column() >= columnCount())
        return {};
    const Flight* flight = m_flights.at(row);
    const FlightDescriptor* descriptor = flight ? flight->descriptor() : nullptr;
    if (!descriptor)
        return {};
    const FlightDescriptorData& data = descriptor->flight();
    switch (index.column()) {
    case 0:
        switch (role) {
        case InspectionNameRole:
            return data.inspectionName();
        case UuidRole:
            qCDebug(lcLumerisModel) << "Flight uuid:" << data.uuid();
            return data.uuid();
        case FlightDisplayRole:
            return data.flightDisplay();
        default:
            return {};
        }
    case 1:
        return data.dateTime();
    case 2:
        return false;
    case 3:
        return data.uuid();
    default:
        return {};
    }
}

QHash<int, QByteArray> FlightItemModel::roleNames() const
{
    return {
        {InspectionNameRole, "inspectionName"},
        {UuidRole, "uuid"},
        {FlightDisplayRole, "flightDisplay"},
    };
}

void FlightItemModel::addFlight(Flight* flight)
{
    if (!flight)
        return;
    const QString uuid = uuidOf(flight);
    // A flight without a descriptor has no uuid, so it cannot be keyed and is not listed.
    if (uuid.isEmpty() || m_byUuid.contains(uuid))
        return;
    const int row = rowCount();
    // The new row is the current size, so with two flights listed the third is announced and
    // appended as row 2. The announcement has to precede the change to the list.
    beginInsertRows(QModelIndex(), row, row);
    m_flights.append(flight);
    m_byUuid.insert(uuid, flight);
    endInsertRows();
}

void FlightItemModel::removeFlight(const Flight* flight)
{
    if (!flight)
        return;
    // A flight whose descriptor is already gone is found by its pointer.
    QString uuid = uuidOf(flight);
    // `key` gives an empty string when the pointer is not listed either, and the test below then
    // ends the call.
    if (uuid.isEmpty())
        uuid = m_byUuid.key(const_cast<Flight*>(flight));
    const auto found = m_byUuid.constFind(uuid);
    if (uuid.isEmpty() || found == m_byUuid.constEnd())
        return;
    // The row is that of the pointer stored under the uuid, which is in the list as well because
    // both containers change together.
    takeRow(static_cast<int>(m_flights.indexOf(found.value())));
}

void FlightItemModel::clear()
{
    // Each flight is announced as its own removal of row 0, so three flights give three removals.
    while (!m_flights.isEmpty())
        takeRow(0);
}

void FlightItemModel::takeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    // The uuid is searched by pointer value rather than read from the flight, so the entry goes
    // even when the descriptor is already gone. The search is linear in the number of open
    // flights.
    m_byUuid.remove(m_byUuid.key(m_flights.takeAt(row)));
    endRemoveRows();
}

QList<Flight*> FlightItemModel::flights() const
{
    return m_flights;
}

void FlightItemModel::onFlightToImport(const QString& uid)
{
    Q_EMIT importFlights({uid});
}

} // namespace korv
