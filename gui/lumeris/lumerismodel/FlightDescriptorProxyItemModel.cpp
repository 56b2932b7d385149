/*
 * Decides which flight rows are shown and in what order. Each filter setter stores its value and
 * has the rows tested again; filterAcceptsRow applies the selection filter and leaves the video
 * and robot-type tests to showsRow, which thus answers regardless of ticks. Sorting goes through
 * lessThan, which hands the cell values to flightLessThan.
 */
#include "lumerismodel/FlightDescriptorProxyItemModel.h"

#include "lumerismodel/FlightDescriptorItemModel.h"

#include <QDateTime>

namespace korv {

FlightDescriptorProxyItemModel::FlightDescriptorProxyItemModel() : FlightDescriptorProxyItemModel(nullptr) {}

FlightDescriptorProxyItemModel::FlightDescriptorProxyItemModel(QObject* parent) : QSortFilterProxyModel(parent) {}

FlightDescriptorProxyItemModel::~FlightDescriptorProxyItemModel() = default;

void FlightDescriptorProxyItemModel::filterNoVideo(bool enabled)
{
    if (enabled == m_filterNoVideo)
        return;
    m_filterNoVideo = enabled;
    invalidateFilter();
}

void FlightDescriptorProxyItemModel::filterRobotType(DroneSpecType::Type robotType)
{
    if (robotType == m_robotType)
        return;
    m_robotType = robotType;
    invalidateFilter();
}

void FlightDescriptorProxyItemModel::filterSelection(bool enabled, bool selectedValue)
{
    // Both values have to match before the call is skipped. With enabled true, selectedValue true
    // leaves the ticked rows and false the unticked ones.
    if (enabled == m_filterOnSelection && selectedValue == m_selectedValue)
        return;
    m_filterOnSelection = enabled;
    m_selectedValue = selectedValue;
    invalidateFilter();
}

bool FlightDescriptorProxyItemModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filterOnSelection) {
        const QAbstractItemModel* source = sourceModel();
        const QModelIndex selected = source->index(sourceRow, FlightDescriptorItemModel::ColumnSelected, sourceParent);
        if (source->data(selected, Qt::DisplayRole).toBool() != m_selectedValue)
            return false;
    }
    return showsRow(sourceRow, sourceParent);
}

bool FlightDescriptorProxyItemModel::showsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    // Without a source model there is no row to show.
    if (!source)
        return false;
    const auto value = [&](int column) {
        return source->data(source->index(sourceRow, column, sourceParent), Qt::DisplayRole);
    };
    if (m_filterNoVideo && !value(FlightDescriptorItemModel::ColumnHasVideo).toBool())
        return false;
    // Unknown means no type filter. Otherwise the cell holds the type as a number, so both sides
    // are compared as int.
    if (m_robotType != DroneSpecType::Unknown)
        return value(FlightDescriptorItemModel::ColumnRobotType).toInt() == int(m_robotType);
    return true;
}

bool FlightDescriptorProxyItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QAbstractItemModel* source = sourceModel();
    // Flights often share a name, so equal names are decided by the display text: two flights
    // named Roof, shown as Roof 1 and Roof 2, come in that order.
    if (left.column() == FlightDescriptorItemModel::ColumnFlightName) {
        const int names = QString::localeAwareCompare(source->data(left, Qt::DisplayRole).toString(),
                                                      source->data(right, Qt::DisplayRole).toString());
        if (names != 0)
            return names < 0;
        const auto display = [source](const QModelIndex& at) {
            return source->data(source->index(at.row(), FlightDescriptorItemModel::ColumnFlightDisplay, at.parent()),
                                Qt::DisplayRole);
        };
        return flightLessThan(display(left), display(right));
    }
    return flightLessThan(source->data(left, Qt::DisplayRole), source->data(right, Qt::DisplayRole));
}

bool FlightDescriptorProxyItemModel::flightLessThan(const QVariant& left, const QVariant& right)
{
    // The left value alone picks the comparison, as both come from the same column. Dates compare
    // as points in time, because their text need not sort chronologically; other values, numbers
    // included, compare as text.
    if (left.metaType().id() == QMetaType::QDateTime)
        return left.toDateTime() < right.toDateTime();
    return QString::localeAwareCompare(left.toString(), right.toString()) < 0;
}

} // namespace korv
