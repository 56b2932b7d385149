#include "lumerismodel/FlightProxyItemModel.h"

#include <QDateTime>

namespace korv {

FlightProxyItemModel::FlightProxyItemModel() : FlightProxyItemModel(nullptr) {}

FlightProxyItemModel::FlightProxyItemModel(QObject* parent) : QSortFilterProxyModel(parent) {}

FlightProxyItemModel::~FlightProxyItemModel() = default;

bool FlightProxyItemModel::filterAcceptsRow(int, const QModelIndex&) const
{
    return true;
}

bool FlightProxyItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant leftValue = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant rightValue = sourceModel()->data(right, Qt::DisplayRole);
    if (leftValue.metaType() == QMetaType::fromType<QDateTime>())
        return leftValue.toDateTime() < rightValue.toDateTime();
    return QString::localeAwareCompare(leftValue.toString(), rightValue.toString()) < 0;
}

} // namespace korv
