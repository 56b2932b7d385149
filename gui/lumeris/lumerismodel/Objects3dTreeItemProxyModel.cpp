/*
 * Narrows an item model to one element type by comparing each row's type column with a stored
 * number.
 */
#include "lumerismodel/Objects3dTreeItemProxyModel.h"

#include "lumerismodel/Objects3dTreeItemModel.h"

namespace korv {

Objects3dTreeItemProxyModel::Objects3dTreeItemProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

Objects3dTreeItemProxyModel::~Objects3dTreeItemProxyModel() = default;

void Objects3dTreeItemProxyModel::setTypeFilter(int type)
{
    if (type == m_typeFilter)
        return;
    m_typeFilter = type;
    invalidateFilter();
}

bool Objects3dTreeItemProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Zero is also the value of Unknown, so rows of unknown type cannot be shown on their own.
    if (m_typeFilter == 0)
        return true;
    const QModelIndex type = sourceModel()->index(sourceRow, Objects3dTreeItemModel::ColumnType, sourceParent);
    return type.data().toInt() == m_typeFilter;
}

} // namespace korv
