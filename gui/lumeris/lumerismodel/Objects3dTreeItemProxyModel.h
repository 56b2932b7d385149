#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QSortFilterProxyModel>

namespace korv {

/// A view of an `Objects3dTreeItemModel` by element type: the type filter 0
/// shows every row, any other value only the rows whose type column holds
/// it (`Object3dModel::Object3dType`).
class LUMERISMODEL_EXPORT Objects3dTreeItemProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit Objects3dTreeItemProxyModel(QObject* parent = nullptr);
    ~Objects3dTreeItemProxyModel() override;

    int typeFilter() const { return m_typeFilter; }
    /// Filters again when the value changes.
    void setTypeFilter(int type);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_typeFilter = 0;
};

} // namespace korv
