#pragma once

#include <tasks/Tasks.h>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

class QAbstractItemModelPrivate;

namespace korv {

class TaskModel;

/// A flat table of tasks, one row each in the order they were added.
///
/// Columns: 0 the row's `TaskModel` (a `QObject*`) in role 257, named
/// "modelData" (the views' role; Qt's own roles give nothing there); 1 the
/// task's start time (`QDateTime`, invalid before the start) and 2 whether
/// the task is silent, both in any role.
///
/// - `addTask` adds a row for an information whose uid is not listed yet;
///   a null information or a listed uid changes nothing.
/// - `removeTask` removes the row of a listed uid. The row's task model is
///   not deleted: it is a child of this model and lives until the model
///   goes, so QML that still holds it keeps a valid object.
/// - The table has no children: under a valid parent there are no rows.
class TaskItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        ModelDataRole = Qt::UserRole + 1,
    };

    TaskItemModel();
    explicit TaskItemModel(QObject* parent);
    ~TaskItemModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Always 3.
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& child) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void addTask(const TaskInfoPtr& info);
    void removeTask(TaskId uid);

protected:
    TaskItemModel(QAbstractItemModelPrivate& dd, QObject* parent);

private:
    QList<TaskModel*> m_rows;
    QHash<TaskId, TaskModel*> m_index;
};

} // namespace korv
