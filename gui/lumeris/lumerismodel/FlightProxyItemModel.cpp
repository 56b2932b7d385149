/*
 * Sorts the rows of a source model with the comparison shared with the flight lists, and hides
 * none of them.
 */
#include "lumerismodel/FlightProxyItemModel.h"

#include "lumerismodel/FlightDescriptorProxyItemModel.h"

namespace korv {

FlightProxyItemModel::FlightProxyItemModel() : FlightProxyItemModel(nullptr) {}

FlightProxyItemModel::FlightProxyItemModel(QObject* parent) : QSortFilterProxyModel(parent) {}

FlightProxyItemModel::~FlightProxyItemModel() = default;

bool FlightProxyItemModel::filterAcceptsRow(int, const QModelIndex&) const
{
    // Because this replaces the base class test, a filter pattern set on the proxy has no effect.
    return true;
}

bool FlightProxyItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return FlightDescriptorProxyItemModel::flightLessThan(sourceModel()->data(left, Qt::DisplayRole),
                                                          sourceModel()->data(right, Qt::DisplayRole));
}

} // namespace korv
