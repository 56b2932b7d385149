/*
 * Joins the table of tasks with its filtered and sorted view; changes go to the table and reach
 * the proxy through model signals.
 */
#include "lumerisitems/TaskListModel.h"

#include "lumerisitems/TaskItemModel.h"
#include "lumerisitems/TaskProxyItemModel.h"

namespace korv {

TaskListModel::TaskListModel(QObject* parent)
    : QObject(parent)
    , m_model(new TaskItemModel(this))
    , m_proxy(new TaskProxyItemModel(this))
{
    m_proxy->setSourceModel(m_model);
    // Column 1 is the start time. One call is enough, as the proxy sorts later rows in by default.
    m_proxy->sort(1, Qt::AscendingOrder);
}

TaskListModel::~TaskListModel() = default;

QAbstractItemModel* TaskListModel::model() const { return m_model; }

QAbstractItemModel* TaskListModel::proxy() const { return m_proxy; }

void TaskListModel::addTask(const TaskInfoPtr& info) { m_model->addTask(info); }

void TaskListModel::removeTask(TaskId uid) { m_model->removeTask(uid); }

} // namespace korv
