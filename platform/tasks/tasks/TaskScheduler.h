#pragma once

#include <tasks/Task.h>
#include <tasks/Tasks.h>
#include <tasks/tasks_export.h>

#include <QList>
#include <QObject>
#include <QString>

namespace korv {

/// Runs tasks in order of priority, in queues, within a capacity.
///
/// Order and limits
/// - A task waits until the scheduler is started (`start`); after `stop` no
///   further task starts (running ones go on, waiting ones stay waiting).
/// - Waiting tasks start by priority, the higher number first, and first in
///   first out among tasks of equal priority.
/// - A named queue ("mapping", "import-flight", ...) runs one task at a time;
///   the default queue ("") runs any number.
/// - Capacity: running tasks together take at most the capacity given to the
///   constructor, each counting its information's `resources`. A task with 0
///   (or negative) resources never waits for capacity; a task that needs more
///   than the whole capacity starts once nothing else that takes resources
///   runs. A task that does not fit holds back every later task that takes
///   resources, so that a big task is not passed over for ever; tasks whose
///   named queue is busy hold back nothing.
/// - Starting is `Task::start`. When it answers false the task's information
///   records Failure ("Could not start the task") and the task ends
///   (`Task::onFinished`, so `finished` is emitted).
///
/// Abort and end
/// - An abort requested for a waiting task (`Task::abort` or
///   `TaskInfo::abort`) takes it out of the queue: its information records
///   Aborted and the task emits `finished`, so result handlers always run. A
///   running task's abort is its work's to honour.
/// - A finished task (its `finished` signal) frees its queue and resources at
///   once and leaves the list after the removal delay (2 s unless set), with
///   `taskRemoved`.
///
/// Listing and progress
/// - `tasks` lists the tasks added and not yet removed, in the order they
///   were added; `nonSilentTasks` leaves out silent ones; `task(uid)` finds
///   one by its information's uid (null when not listed).
/// - `globalProgress` is the mean `TaskInfo::progress` of the listed
///   non-silent tasks (finished ones count as done), 0 when there are none.
///
/// The scheduler and its tasks live on one thread (the main thread), where
/// every call is made; `waitForFinished` turns that thread's event loop
/// while it waits, so work whose end is delivered to that thread (a future
/// watcher) can end.
class TASKS_EXPORT TaskScheduler : public QObject
{
    Q_OBJECT

public:
    /// Priority of a task: the higher number starts first (0, 2 and 3 are in use).
    using Priority = int;

    explicit TaskScheduler(double capacity, QObject* parent = nullptr);
    ~TaskScheduler() override;

    /// Lets waiting tasks start.
    void start();
    /// No further task starts.
    void stop();
    /// Returns once no task is running, turning the event loop meanwhile.
    void waitForFinished() const;

    /// Queues a task that has not started yet. A null task, one already
    /// listed, one already started or finished, or any task after `stop` is
    /// refused (false, nothing emitted). Otherwise emits `aboutToAddTask`,
    /// lists the task, emits `taskAdded` and answers true; the task starts
    /// later, from the event loop, when the rules allow.
    bool addTask(TaskPtr task, Priority priority = 0, const QString& queue = QString());

    QList<TaskPtr> tasks() const;
    QList<TaskPtr> nonSilentTasks() const;
    TaskPtr task(TaskId uid) const;
    double globalProgress() const;

    /// How long a finished task stays listed (milliseconds, 2000 by default).
    void setRemovalDelay(int milliseconds);

signals:
    void aboutToAddTask(korv::TaskPtr task);
    void taskAdded(korv::TaskId uid);
    void taskRemoved(korv::TaskId uid);

private:
    struct Entry;

    Entry* entry(TaskId uid);
    void scheduleDispatch();
    void dispatch();
    void onAbortRequested(TaskId uid);
    void onTaskFinished(TaskId uid);
    void remove(TaskId uid);
    bool hasRunningTasks() const;

    const double m_capacity;
    int m_removalDelay = 2000;
    bool m_started = false;
    bool m_stopped = false;
    bool m_dispatchScheduled = false;
    quint64 m_nextSequence = 0;
    QList<Entry> m_entries;
};

} // namespace korv
