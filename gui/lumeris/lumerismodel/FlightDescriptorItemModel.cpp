/*
 * Keeps a flat table of flights and works out which of them are selected. A row model is listed in
 * m_rows, which sets the table order, and in m_index, which finds it by uuid; the two must change
 * together. The ticks live in the row models, and m_selection is a proxy over this same table that
 * lets through the ticked, shown rows. The selection queries read that proxy, so they depend on
 * dataChanged being emitted after a tick changes.
 */
#include "lumerismodel/FlightDescriptorItemModel.h"

#include "lumerismodel/FlightDescriptorModel.h"
#include "lumerismodel/FlightDescriptorProxyItemModel.h"

#include "lumerismodel/LumerisModelLogging_p.h"

#include <coretools/ObjectUtils.h>
#include <mission/FlightDescriptor.h>

#include <QSet>

namespace korv {

FlightDescriptorItemModel::FlightDescriptorItemModel(QObject* parent)
    : QAbstractItemModel(parent), m_selection(new FlightDescriptorProxyItemModel(this))
{
    m_selection->setSourceModel(this);
    m_selection->filterNoVideo(false);
    m_selection->filterSelection(true, true);
    // This sort is what makes selectedFlights return the newest flight first.
    m_selection->sort(ColumnDate, Qt::DescendingOrder);
}

FlightDescriptorItemModel::~FlightDescriptorItemModel() = default;

int FlightDescriptorItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows have no children. Returning the count there would
    // make the table look like an endless tree.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FlightDescriptorItemModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return ColumnCount;
}

QModelIndex FlightDescriptorItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks against rowCount and columnCount, so a row of -1 or a position below another
    // row gives an invalid index.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex FlightDescriptorItemModel::parent(const QModelIndex& child) const
{
    Q_UNUSED(child)
    return QModelIndex();
}

QVariant FlightDescriptorItemModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row and column -1 and is caught here too.
    if (index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    const FlightDescriptorModel* row = m_rows.at(index.row());
    if (!row)
        return QVariant();
    switch (Column(index.column())) {
    case ColumnModel:
        // The variant has to hold the non-const pointer type; only the local variable is const,
        // the stored row is not.
        if (role == ModelDataRole)
            return QVariant::fromValue(const_cast<FlightDescriptorModel*>(row));
        if (role == InspectionNameRole)
            return row->inspectionName();
        return QVariant();
    case ColumnDate:
        return row->date();
    case ColumnSelected:
        return row->selected();
    case ColumnUuid:
        return row->uuid();
    case ColumnLastOpenedDate:
        // A row without descriptor gives an invalid date-time instead of being dereferenced.
        return row->descriptor() ? row->descriptor()->flight().lastOpenedDateTimeUtc() : QDateTime();
    case ColumnFlightDisplay:
        return row->flightDisplay();
    case ColumnInspectionName:
        return row->inspectionName();
    case ColumnHasVideo:
        return row->hasVideo();
    case ColumnRobotType:
        return int(row->droneType());
    case ColumnFlightName:
        return row->flightName();
    case ColumnCount:
        break;
    }
    return QVariant();
}

QHash<int, QByteArray> FlightDescriptorItemModel::roleNames() const
{
    return {{ModelDataRole, QByteArrayLiteral("modelData")}, {InspectionNameRole, QByteArrayLiteral("inspectionName")}};
}

QVariantMap FlightDescriptorItemModel::get(int row) const
{
    QVariantMap values;
    // Relies on index() returning an invalid index for a row outside the list.
    const QModelIndex at = index(row, ColumnModel);
    if (!at.isValid())
        return values;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        values.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return values;
}

FlightDescriptorModel* FlightDescriptorItemModel::makeRow(FlightDescriptor* descriptor)
{
    auto* row = new FlightDescriptorModel(descriptor, this);
    // Import and remove requests pass through slots that wrap the uuid in a one-entry list; open,
    // map and click are forwarded signal to signal.
    connect(row, &FlightDescriptorModel::importFlight, this, &FlightDescriptorItemModel::onFlightToCopy);
    connect(row, &FlightDescriptorModel::removeFlight, this, &FlightDescriptorItemModel::onFlightToRemove);
    connect(row, &FlightDescriptorModel::openFlight, this, &FlightDescriptorItemModel::openFlight);
    connect(row, &FlightDescriptorModel::mapFlight, this, &FlightDescriptorItemModel::mapFlight);
    connect(row, &FlightDescriptorModel::selectedChanged, this, &FlightDescriptorItemModel::onSelectionChanged);
    connect(row, &FlightDescriptorModel::clickedFlight, this, &FlightDescriptorItemModel::clickedFlight);
    // An imported flight is not left ticked: a second import would only
    // find it in the library.
    connect(row, &FlightDescriptorModel::importStateChanged, row, [row] {
        if (row->imported())
            row->setSelected(false);
    });
    count(row, 1);
    return row;
}

// Adds step, 1 on insertion and -1 on removal, to the counter of the row's drone type. Types other
// than these two have no counter. The type is read anew each time, so the counters stay right only
// if it does not change while the row is listed.
void FlightDescriptorItemModel::count(const FlightDescriptorModel* row, int step)
{
    int* counter = nullptr;
    switch (row->droneType()) {
    case DroneSpecType::Tarvo2:
        counter = &m_tarvo2Count;
        break;
    case DroneSpecType::Tarvo3:
        counter = &m_tarvo3Count;
        break;
    default:
        return;
    }
    // A removal at 0 is ignored, so a counter never turns negative.
    if (step > 0 || *counter > 0)
        *counter += step;
}

void FlightDescriptorItemModel::addFlight(const QString& uid, FlightDescriptor* descriptor)
{
    addFlights({{uid, descriptor}});
}

void FlightDescriptorItemModel::addFlights(const QList<std::pair<QString, FlightDescriptor*>>& flights)
{
    QList<std::pair<QString, FlightDescriptor*>> fresh;
    QSet<QString> seen;
    // Filtering comes first because the insertion must be announced with its exact size. With b
    // already listed, the input a, b, a inserts one row, for the first a.
    for (const auto& flight : flights) {
        if (m_index.contains(flight.first) || seen.contains(flight.first))
            continue;
        // The uuid is not yet marked as seen here, so a later entry with the same uuid and a
        // descriptor is still accepted.
        if (!flight.second) {
            qCWarning(lcLumerisModel) << "Flight without descriptor skipped:" << flight.first;
            continue;
        }
        seen.insert(flight.first);
        fresh << flight;
    }
    if (fresh.isEmpty())
        return;
    const int first = int(m_rows.size());
    // The range is inclusive: 5 existing rows and 3 fresh flights announce rows 5 to 7.
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    for (const auto& flight : fresh) {
        FlightDescriptorModel* row = makeRow(flight.second);
        m_rows << row;
        m_index.insert(flight.first, row);
    }
    endInsertRows();
}

void FlightDescriptorItemModel::removeFlight(const QString& uid)
{
    FlightDescriptorModel* row = m_index.value(uid);
    if (row) {
        const int at = int(m_rows.indexOf(row));
        beginRemoveRows(QModelIndex(), at, at);
        // Must precede the deletion, since it reads the drone type from the row.
        count(row, -1);
        m_rows.removeAt(at);
        // When clear() is the caller, uid refers to the key stored in this map, so it must not be
        // read after this line.
        m_index.remove(uid);
        ObjectUtils::deleteIfOwned(row, this);
        endRemoveRows();
    }
    Q_EMIT selectionChanged();
}

void FlightDescriptorItemModel::clear()
{
    // Removes in uuid order, with one row removal and one selectionChanged per flight; an already
    // empty list emits nothing.
    while (!m_index.isEmpty())
        removeFlight(m_index.firstKey());
}

void FlightDescriptorItemModel::filterShown(bool noVideo, DroneSpecType::Type robotType)
{
    m_selection->filterNoVideo(noVideo);
    m_selection->filterRobotType(robotType);
    // No tick changes here, but hidden flights drop out of the selection and return when shown
    // again, so its readers must be told.
    Q_EMIT selectionChanged();
}

void FlightDescriptorItemModel::selectAll(bool select)
{
    // One notification for the whole table rather than one per row: the
    // proxies filter and sort the table again on each.
    m_selectingAll = true;
    m_selectionChangedDuringSelectAll = false;
    for (int at = 0; at < m_rows.size(); ++at) {
        FlightDescriptorModel* row = m_rows.at(at);
        // Hidden rows keep whatever tick they have.
        if (!m_selection->showsRow(at))
            continue;
        // Applies to ticking only; unticking still reaches imported flights.
        if (select && row->imported())
            continue;
        if (row->droneType() == DroneSpecType::Unknown)
            continue;
        // The row's selectedChanged arrives in onSelectionChanged, which only notes it while
        // m_selectingAll is set.
        row->setSelected(select);
    }
    // Must be reset before the call below, which would otherwise only set the note again and emit
    // nothing.
    m_selectingAll = false;
    if (m_selectionChangedDuringSelectAll)
        onSelectionChanged();
}

QStringList FlightDescriptorItemModel::selectedFlights() const
{
    QStringList uuids;
    const int rows = m_selection->rowCount();
    uuids.reserve(rows);
    // These row numbers belong to the proxy, not to m_rows, so the uuid has to be read through the
    // proxy.
    for (int row = 0; row < rows; ++row)
        uuids << m_selection->data(m_selection->index(row, ColumnUuid), Qt::DisplayRole).toString();
    return uuids;
}

QStringList FlightDescriptorItemModel::selectedFlightsToImport() const
{
    QStringList uuids = selectedFlights();
    uuids.removeIf([this](const QString& uuid) {
        // The lookup uses the uuid given to addFlights, while the list holds the rows' own uuid().
        // The two must agree, or the flight is left out.
        const FlightDescriptorModel* row = m_index.value(uuid);
        return !row || row->importing() || row->imported();
    });
    return uuids;
}

int FlightDescriptorItemModel::selectedCount() const
{
    return m_selection->rowCount();
}

void FlightDescriptorItemModel::onFlightToCopy(QString uid)
{
    Q_EMIT copyFlights({uid});
}

void FlightDescriptorItemModel::onFlightToMove(QString uid)
{
    Q_EMIT moveFlights({uid});
}

void FlightDescriptorItemModel::onFlightToRemove(QString uid)
{
    Q_EMIT removeFlights({uid});
}

void FlightDescriptorItemModel::onSelectionChanged()
{
    if (m_selectingAll) {
        m_selectionChangedDuringSelectAll = true;
        return;
    }
    // An empty table has no corner indexes to announce. With 3 rows the range runs from row 0,
    // column 0 to row 2, column 9.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
    // Comes after dataChanged so that a listener asking for selectedCount finds the proxy already
    // filtered again.
    Q_EMIT selectionChanged();
}

} // namespace korv
