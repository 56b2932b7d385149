/*
 * Mirrors a task scheduler for QML. The list is a copy, filled at construction and then kept up by
 * the scheduler's added and removed signals, while progress and the presence of tasks are read
 * from the scheduler on each call. The scheduler is held by plain pointer and must outlive this
 * model.
 */
#include "lumerisitems/TaskSchedulerModel.h"

#include "lumerisitems/TaskListModel.h"

#include <tasks/Task.h>
#include <tasks/TaskScheduler.h>

namespace korv {

TaskSchedulerModel::TaskSchedulerModel(TaskScheduler* scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_tasks(new TaskListModel(this))
{
    if (!m_scheduler)
        return;
    for (const TaskPtr& task : m_scheduler->tasks())
        m_tasks->addTask(task->info());
    connect(m_scheduler, &TaskScheduler::taskAdded, this, &TaskSchedulerModel::onTaskAdded);
    connect(m_scheduler, &TaskScheduler::taskRemoved, this, &TaskSchedulerModel::onTaskRemoved);
}

TaskSchedulerModel::~TaskSchedulerModel() = default;

TaskListModel* TaskSchedulerModel::tasks() const { return m_tasks; }

double TaskSchedulerModel::progress() const { return m_scheduler ? m_scheduler->globalProgress() : 0.0; }

bool TaskSchedulerModel::hasTasks() const { return m_scheduler && !m_scheduler->nonSilentTasks().isEmpty(); }

void TaskSchedulerModel::onTaskAdded(korv::TaskId uuid)
{
    // The signal brings only an id, so the task is looked up; if it is not found, no row is added
    // but the changes are still announced.
    if (const TaskPtr task = m_scheduler ? m_scheduler->task(uuid) : TaskPtr()) {
        const TaskInfoPtr info = task->info();
        m_tasks->addTask(info);
        connect(info.data(), &TaskInfo::progressChanged, this, &TaskSchedulerModel::onProgressModified);
        connect(info.data(), &TaskInfo::started, this, &TaskSchedulerModel::started);
    }
    emit hasTasksChanged();
    emit progressModified();
}

void TaskSchedulerModel::onTaskRemoved(korv::TaskId uuid)
{
    // The list finds rows by the uid of the task's information, so the id must be that uid; an
    // unlisted one removes nothing.
    m_tasks->removeTask(uuid);
    emit hasTasksChanged();
    emit progressModified();
}

void TaskSchedulerModel::onProgressModified() { emit progressModified(); }

} // namespace korv
