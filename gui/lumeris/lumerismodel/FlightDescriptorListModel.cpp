/*
 * Chains three models over one flight list: the item model holds the flights, the proxy filters
 * and sorts its rows, and a second proxy regroups the first one's output by inspection. Flights
 * enter through onFlightsAdded and leave through onFlightRemoved, and the row changes then drive
 * the count signals. User actions go the other way, from the rows or the bulk methods out as
 * signals. The no-video and robot-type filters live in the proxy but are repeated to the item
 * model, so their setters update both and then recount the hidden flights.
 */
#include "lumerismodel/FlightDescriptorListModel.h"

#include "lumerismodel/FlightDescriptorModel.h"
#include "lumerismodel/FlightDescriptorProxyItemModel.h"

#include <mission/FlightDescriptor.h>

#include <QSortFilterProxyModel>

namespace korv {

namespace {

// The rows of a flight proxy with each inspection's flights together:
// inspections in locale-aware order, the proxy's own order within each (its
// row numbers decide, so a row it inserts or moves lands where it shows).
class InspectionGroups : public QSortFilterProxyModel
{
public:
    explicit InspectionGroups(QAbstractItemModel* flights, QObject* parent) : QSortFilterProxyModel(parent)
    {
        setSourceModel(flights);
        // One call is enough: dynamic sorting, on by default in Qt's proxy, places later rows by
        // lessThan.
        sort(FlightDescriptorItemModel::ColumnInspectionName, Qt::AscendingOrder);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // Both indexes belong to the flight proxy, so row() is the position shown there. With
        // inspection A at rows 0 and 2 and B at row 1, the result is rows 0, 2, 1. Two different
        // rows never compare equal, so no order is left open.
        const int inspections = QString::localeAwareCompare(left.data().toString(), right.data().toString());
        return inspections != 0 ? inspections < 0 : left.row() < right.row();
    }
};

} // namespace

FlightDescriptorListModel::FlightDescriptorListModel(FlightDescriptorList* list, QObject* parent)
    : QObject(parent), m_list(list), m_itemModel(new FlightDescriptorItemModel(this)),
      m_proxy(new FlightDescriptorProxyItemModel(this))
{
    m_proxy->setSourceModel(m_itemModel);
    m_byInspection = new InspectionGroups(m_proxy, this);
    // The item model has to start from the proxy's own filter values, or its selection would act
    // on other rows than those shown.
    m_itemModel->filterShown(m_proxy->isFilteringNoVideo(), m_proxy->robotType());
    // m_ordering is still Unknown here, so the call gets past the equality check and does sort.
    setOrdering(OrderFlightDate);

    connect(m_itemModel, &FlightDescriptorItemModel::clickedFlight, this, &FlightDescriptorListModel::flightClicked);
    connect(m_itemModel, &FlightDescriptorItemModel::selectionChanged, this,
            &FlightDescriptorListModel::numberSelectedChanged);
    connect(m_itemModel, &FlightDescriptorItemModel::copyFlights, this, &FlightDescriptorListModel::copyFlights);
    connect(m_itemModel, &FlightDescriptorItemModel::moveFlights, this, &FlightDescriptorListModel::moveFlights);
    connect(m_itemModel, &FlightDescriptorItemModel::removeFlights, this, &FlightDescriptorListModel::removeFlights);
    connect(m_itemModel, &FlightDescriptorItemModel::openFlight, this, &FlightDescriptorListModel::openFlight);
    connect(m_itemModel, &FlightDescriptorItemModel::mapFlight, this, &FlightDescriptorListModel::mapFlight);
    connect(m_itemModel, &QAbstractItemModel::rowsInserted, this, &FlightDescriptorListModel::countChanged);
    connect(m_itemModel, &QAbstractItemModel::rowsRemoved, this, &FlightDescriptorListModel::countChanged);
    // The number of hidden flights can change with added or removed rows, with changed cell data
    // and with a reset, so each of these triggers a recount.
    for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_itemModel, changed, this, &FlightDescriptorListModel::countHiddenWithoutVideo);
    connect(m_itemModel, &QAbstractItemModel::dataChanged, this, &FlightDescriptorListModel::countHiddenWithoutVideo);
    connect(m_itemModel, &QAbstractItemModel::modelReset, this, &FlightDescriptorListModel::countHiddenWithoutVideo);

    if (!m_list)
        return;
    connect(m_list, &FlightDescriptorList::flightsAdded, this, &FlightDescriptorListModel::onFlightsAdded,
            Qt::UniqueConnection);
    connect(m_list, &FlightDescriptorList::flightRemoved, this, &FlightDescriptorListModel::onFlightRemoved);
    // Flights already in the list take the same path as later ones. The item model's signals are
    // connected by now, so these insertions update the counts too.
    onFlightsAdded(m_list->flights().keys());
}

FlightDescriptorListModel::~FlightDescriptorListModel() = default;

QAbstractItemModel* FlightDescriptorListModel::model() const
{
    return m_itemModel;
}

QAbstractItemModel* FlightDescriptorListModel::proxy() const
{
    return m_proxy;
}

QAbstractItemModel* FlightDescriptorListModel::proxyByInspection() const
{
    return m_byInspection;
}

int FlightDescriptorListModel::numberSelected() const
{
    return m_itemModel->selectedCount();
}

void FlightDescriptorListModel::setOrdering(Ordering ordering)
{
    if (ordering == m_ordering)
        return;
    m_ordering = ordering;
    switch (ordering) {
    case OrderLastOpenedDate:
        setSorting(FlightDescriptorItemModel::ColumnLastOpenedDate, Qt::DescendingOrder);
        break;
    case OrderFlightDate:
        setSorting(FlightDescriptorItemModel::ColumnDate, Qt::DescendingOrder);
        break;
    case OrderFlightName:
        setSorting(FlightDescriptorItemModel::ColumnFlightName, Qt::AscendingOrder);
        break;
    // Keeps the proxy's current sort; the new value is still stored and signalled.
    case Unknown:
        break;
    }
    Q_EMIT orderingChanged();
}

DroneSpecType::Type FlightDescriptorListModel::robotType() const
{
    return m_proxy->robotType();
}

void FlightDescriptorListModel::setRobotType(DroneSpecType::Type robotType)
{
    if (robotType == m_proxy->robotType())
        return;
    // The proxy goes first because countHiddenWithoutVideo reads the filter back from it.
    m_proxy->filterRobotType(robotType);
    m_itemModel->filterShown(m_proxy->isFilteringNoVideo(), robotType);
    countHiddenWithoutVideo();
    Q_EMIT robotTypeChanged();
}

int FlightDescriptorListModel::count() const
{
    return m_itemModel->rowCount();
}

bool FlightDescriptorListModel::hasTarvo2Flights() const
{
    return m_itemModel->hasTarvo2Flights();
}

bool FlightDescriptorListModel::hasTarvo3Flights() const
{
    return m_itemModel->hasTarvo3Flights();
}

void FlightDescriptorListModel::setFilterNotVideo(bool filter)
{
    m_proxy->filterNoVideo(filter);
    m_itemModel->filterShown(filter, m_proxy->robotType());
    countHiddenWithoutVideo();
}

// Tests each row instead of subtracting row counts, because a flight hidden for its robot type
// must not count. With 5 flights, 3 of them lacking video and 2 of those of the set type, the
// result is 2.
void FlightDescriptorListModel::countHiddenWithoutVideo()
{
    int hidden = 0;
    if (m_proxy->isFilteringNoVideo()) {
        const DroneSpecType::Type type = m_proxy->robotType();
        for (int row = 0; row < m_itemModel->rowCount(); ++row) {
            const auto value = [&](int column) { return m_itemModel->index(row, column).data(); };
            if (!value(FlightDescriptorItemModel::ColumnHasVideo).toBool()
                && (type == DroneSpecType::Unknown || value(FlightDescriptorItemModel::ColumnRobotType).toInt() == int(type)))
                ++hidden;
        }
    }
    if (hidden == m_hiddenWithoutVideo)
        return;
    m_hiddenWithoutVideo = hidden;
    Q_EMIT hiddenWithoutVideoChanged();
}

void FlightDescriptorListModel::copy()
{
    Q_EMIT copyFlights(m_itemModel->selectedFlightsToImport());
}

void FlightDescriptorListModel::move()
{
    Q_EMIT moveFlights(m_itemModel->selectedFlightsToImport());
}

void FlightDescriptorListModel::remove()
{
    // Takes selectedFlights, not the narrower import selection that copy and move send.
    Q_EMIT removeFlights(m_itemModel->selectedFlights());
}

void FlightDescriptorListModel::selectAll(bool select)
{
    m_itemModel->selectAll(select);
}

void FlightDescriptorListModel::open() {}

void FlightDescriptorListModel::reorder()
{
    m_proxy->invalidate();
}

void FlightDescriptorListModel::setSorting(FlightDescriptorItemModel::Column column, Qt::SortOrder order)
{
    m_proxy->sort(column, order);
    // sort can return early when column and order are unchanged, so the invalidation makes sure
    // the rows are filtered and sorted again.
    m_proxy->invalidate();
}

void FlightDescriptorListModel::onFlightsAdded(QStringList uid)
{
    if (!m_list)
        return;
    QList<std::pair<QString, FlightDescriptor*>> flights;
    flights.reserve(uid.size());
    for (const QString& id : std::as_const(uid)) {
        // An id the list has no descriptor for is skipped, so the item model is never handed a
        // null one.
        if (FlightDescriptor* descriptor = m_list->flight(id))
            flights.append({id, descriptor});
    }
    // The whole batch goes over in one call, and an empty batch is not passed on.
    if (!flights.isEmpty())
        m_itemModel->addFlights(flights);
}

void FlightDescriptorListModel::onFlightRemoved(QString uid)
{
    m_itemModel->removeFlight(uid);
}

} // namespace korv
