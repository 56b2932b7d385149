#pragma once

#include <QSortFilterProxyModel>

namespace korv {

/// The visible tasks of a `TaskItemModel`: rows whose silent flag (column 2)
/// is true are left out; rows sort by their display values, chronologically
/// when the left value is a `QDateTime`, else by locale-aware text.
class TaskProxyItemModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    TaskProxyItemModel();
    explicit TaskProxyItemModel(QObject* parent);
    ~TaskProxyItemModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace korv
