/*
 * Filters and orders a task table through its cells alone, using column numbers and the display
 * role, without touching the task models.
 */
#include "lumerisitems/TaskProxyItemModel.h"

#include <QDateTime>

namespace korv {

TaskProxyItemModel::TaskProxyItemModel() : QSortFilterProxyModel() {}

TaskProxyItemModel::TaskProxyItemModel(QObject* parent) : QSortFilterProxyModel(parent) {}

TaskProxyItemModel::~TaskProxyItemModel() = default;

bool TaskProxyItemModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Column 2 holds the silent flag, which the table gives in any role.
    const QModelIndex silent = sourceModel()->index(sourceRow, 2, sourceParent);
    return !sourceModel()->data(silent, Qt::DisplayRole).toBool();
}

bool TaskProxyItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant leftValue = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant rightValue = sourceModel()->data(right, Qt::DisplayRole);
    // A task not yet started still yields a QDateTime, though an invalid one, so the start column
    // is compared as dates throughout.
    if (leftValue.metaType() == QMetaType::fromType<QDateTime>())
        return leftValue.toDateTime() < rightValue.toDateTime();
    return QString::localeAwareCompare(leftValue.toString(), rightValue.toString()) < 0;
}

} // namespace korv
