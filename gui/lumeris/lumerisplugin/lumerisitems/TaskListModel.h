#pragma once

#include <tasks/Tasks.h>

#include <QObject>

class QAbstractItemModel;

namespace korv {

class TaskItemModel;
class TaskProxyItemModel;

/// A list of tasks for QML: `model` holds every task added (silent ones
/// too), `proxy` the visible ones, oldest start first.
class TaskListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxy READ proxy CONSTANT)

public:
    explicit TaskListModel(QObject* parent = nullptr);
    ~TaskListModel() override;

    QAbstractItemModel* model() const;
    QAbstractItemModel* proxy() const;

    void addTask(const TaskInfoPtr& info);
    void removeTask(TaskId uid);

private:
    TaskItemModel* m_model;
    TaskProxyItemModel* m_proxy;
};

} // namespace korv
