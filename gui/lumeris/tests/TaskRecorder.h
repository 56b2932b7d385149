#pragma once

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTest>

namespace korv::testing {

/// Records the tasks a scheduler is given, and which of them have ended:
/// emitted `finished`, after the handler that queued them took their result
/// (a task's information reads finished earlier, on its worker, before that
/// handler has run).
class TaskRecorder : public QObject
{
public:
    explicit TaskRecorder(TaskScheduler& scheduler) : m_scheduler(scheduler)
    {
        // Connected after the queuing handler's own connection, so it runs after it.
        QObject::connect(&scheduler, &TaskScheduler::aboutToAddTask, this, [this](const TaskPtr& task) {
            m_tasks << task;
            QObject::connect(task.data(), &Task::finished, this, [this, raw = task.data()] { m_ended.insert(raw); });
        });
    }

    /// The tasks given to the scheduler so far, in order.
    const QList<TaskPtr>& tasks() const { return m_tasks; }

    /// Starts the scheduler and waits (at most `ms` for each) until every
    /// task queued so far has ended; false when one has not.
    bool runAll(int ms)
    {
        m_scheduler.start();
        const QList<TaskPtr> tasks = m_tasks;
        for (const TaskPtr& task : tasks) {
            if (!QTest::qWaitFor([&] { return m_ended.contains(task.data()); }, ms))
                return false;
        }
        QCoreApplication::processEvents();
        return true;
    }

private:
    TaskScheduler& m_scheduler;
    QList<TaskPtr> m_tasks;
    QSet<const Task*> m_ended;
};

} // namespace korv::testing
