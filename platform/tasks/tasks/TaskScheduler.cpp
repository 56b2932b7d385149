/*
 * Keeps added tasks in one list of entries and starts them from the event loop as priority, queues
 * and capacity allow. Adding a task, starting the scheduler and the end of a task each ask for a
 * dispatch, and requests made before it runs merge into one. A dispatch first marks the entries
 * that may run, then starts their tasks. A task's finished signal, or an abort while it waits,
 * moves its entry to the Ended phase and sets the timer that removes it.
 */
#include <tasks/TaskScheduler.h>

#include <QEventLoop>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcTasks, "tasks.default")
}

// Phases only move forward and change on the scheduler's thread, while the state in the task's
// information can change from a worker at any moment.
struct TaskScheduler::Entry
{
    enum Phase { Waiting, Running, Ended };

    TaskPtr task;
    TaskId uid = 0;
    Priority priority = 0;
    QString queue;
    quint64 sequence = 0;
    Phase phase = Waiting;
    double resources = 0.0; // taken while running
    bool removalScheduled = false;
};

TaskScheduler::TaskScheduler(double capacity, QObject* parent) : QObject(parent), m_capacity(capacity) {}

TaskScheduler::~TaskScheduler() = default;

void TaskScheduler::start()
{
    m_started = true;
    scheduleDispatch();
}

void TaskScheduler::stop()
{
    m_stopped = true;
}

bool TaskScheduler::hasRunningTasks() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) { return e.phase == Entry::Running; });
}

void TaskScheduler::waitForFinished() const
{
    // Only the Running phase counts, so tasks that are added but not yet dispatched do not hold up
    // the return.
    if (!hasRunningTasks())
        return;
    // A local loop, so that ends delivered to this thread (future watchers,
    // queued signals) arrive; the timer re-checks between events.
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    connect(&check, &QTimer::timeout, &loop, [this, &loop] {
        if (!hasRunningTasks())
            loop.quit();
    });
    check.start();
    loop.exec();
}

bool TaskScheduler::addTask(TaskPtr task, Priority priority, const QString& queue)
{
    if (!task) {
        qCWarning(lcTasks) << "Refused to add a null task";
        return false;
    }
    const TaskId uid = task->info()->uid();
    if (m_stopped || entry(uid) || task->info()->state() != Tasks::Waiting) {
        qCWarning(lcTasks) << "Refused to add task" << task->info()->title() << "(scheduler stopped, task listed or started)";
        return false;
    }
    emit aboutToAddTask(task);
    Entry added;
    added.task = task;
    added.uid = uid;
    added.priority = priority;
    added.queue = queue;
    added.sequence = m_nextSequence++;
    m_entries.append(added);
    connect(task.data(), &Task::finished, this, &TaskScheduler::onTaskFinished);
    // With the scheduler as context, an abort made on another thread arrives queued on this one.
    // The uid is captured because entries shift within the list.
    connect(task->info().data(), &TaskInfo::abortRequested, this, [this, uid] { onAbortRequested(uid); });
    emit taskAdded(uid);
    scheduleDispatch();
    return true;
}

QList<TaskPtr> TaskScheduler::tasks() const
{
    QList<TaskPtr> list;
    for (const Entry& e : m_entries)
        list.append(e.task);
    return list;
}

QList<TaskPtr> TaskScheduler::nonSilentTasks() const
{
    QList<TaskPtr> list;
    for (const Entry& e : m_entries) {
        if (!e.task->info()->silent())
            list.append(e.task);
    }
    return list;
}

TaskPtr TaskScheduler::task(TaskId uid) const
{
    for (const Entry& e : m_entries) {
        if (e.uid == uid)
            return e.task;
    }
    return TaskPtr();
}

double TaskScheduler::globalProgress() const
{
    const QList<TaskPtr> shown = nonSilentTasks();
    if (shown.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const TaskPtr& t : shown)
        sum += t->info()->progress();
    return sum / shown.size();
}

void TaskScheduler::setRemovalDelay(int milliseconds)
{
    // Timers already set keep their old delay. Even 0 removes the task from the event loop, not
    // inside the call that ended it.
    m_removalDelay = qMax(0, milliseconds);
}

// The pointer holds only until the list changes, so callers must not use it after emitting a
// signal or calling into a task.
TaskScheduler::Entry* TaskScheduler::entry(TaskId uid)
{
    for (Entry& e : m_entries) {
        if (e.uid == uid)
            return &e;
    }
    return nullptr;
}

void TaskScheduler::scheduleDispatch()
{
    if (m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    QMetaObject::invokeMethod(this, [this] { dispatch(); }, Qt::QueuedConnection);
}

void TaskScheduler::dispatch()
{
    // Cleared before the early return, or a dispatch that came before start() would block every
    // later request.
    m_dispatchScheduled = false;
    if (!m_started || m_stopped)
        return;

    QSet<QString> busyQueues;
    double used = 0.0;
    int takingResources = 0;
    QList<Entry*> waiting;
    for (Entry& e : m_entries) {
        if (e.phase == Entry::Running) {
            if (!e.queue.isEmpty())
                busyQueues.insert(e.queue);
            if (e.resources > 0) {
                used += e.resources;
                ++takingResources;
            }
        } else if (e.phase == Entry::Waiting) {
            waiting.append(&e);
        }
    }
    // Sequence numbers are unique, so no two entries compare equal and the unstable sort still
    // gives a fixed order.
    std::sort(waiting.begin(), waiting.end(), [](const Entry* a, const Entry* b) {
        return a->priority != b->priority ? a->priority > b->priority : a->sequence < b->sequence;
    });

    // Decide first, start afterwards: a task may end inside its own start.
    QList<TaskPtr> toStart;
    QList<TaskId> aborted;
    bool capacityHeld = false;
    for (Entry* e : waiting) {
        // Aborted before it was listed: no signal will come.
        if (e->task->info()->isAbortRequested()) {
            aborted.append(e->uid);
            continue;
        }
        if (!e->queue.isEmpty() && busyQueues.contains(e->queue))
            continue;
        const double resources = qMax(0.0, e->task->info()->resources());
        if (resources > 0) {
            if (capacityHeld)
                continue;
            // With capacity 8 and 5 in use, a task needing 5 would make 10 and is held. The
            // takingResources test lets an oversized task start when nothing else takes resources.
            if (takingResources > 0 && used + resources > m_capacity) {
                capacityHeld = true;
                continue;
            }
            used += resources;
            ++takingResources;
        }
        // Claimed at once, so a second task of the same queue is passed over within this same
        // pass.
        if (!e->queue.isEmpty())
            busyQueues.insert(e->queue);
        // Set before the task starts: an end inside its own start must find Running and leave
        // Ended behind.
        e->phase = Entry::Running;
        e->resources = resources;
        toStart.append(e->task);
    }

    // Run only now because handlers may add tasks, which can invalidate the entry pointers used
    // above.
    for (TaskId uid : aborted)
        onAbortRequested(uid);
    for (const TaskPtr& t : toStart) {
        qCDebug(lcTasks) << "Starting task" << t->info()->title();
        if (!t->start()) {
            qCWarning(lcTasks) << "Task did not start:" << t->info()->title();
            // Recorded before onFinished, which would otherwise settle on an outcome of its own.
            t->info()->setFailed(tr("Could not start the task"));
            t->onFinished();
        }
    }
}

void TaskScheduler::onAbortRequested(TaskId uid)
{
    Entry* e = entry(uid);
    if (!e || e->phase != Entry::Waiting)
        return;
    const TaskPtr t = e->task;
    // Ended comes first, so a repeated abort from a result handler returns early. From here on
    // only the copied task pointer is used, as handlers may change the list.
    e->phase = Entry::Ended;
    t->info()->setResult(Tasks::Aborted, QString());
    t->onFinished();
    // A task that had already ended on its own is removed here.
    onTaskFinished(uid);
}

void TaskScheduler::onTaskFinished(TaskId uid)
{
    Entry* e = entry(uid);
    if (!e)
        return;
    // A task can arrive here twice, through its signal and through onAbortRequested; the flag
    // keeps it to one removal timer.
    if (e->removalScheduled)
        return;
    e->phase = Entry::Ended;
    e->removalScheduled = true;
    QTimer::singleShot(m_removalDelay, this, [this, uid] { remove(uid); });
    scheduleDispatch();
}

void TaskScheduler::remove(TaskId uid)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).uid != uid)
            continue;
        // The copy keeps the task alive through the disconnects and until taskRemoved has been
        // emitted.
        const TaskPtr t = m_entries.at(i).task;
        m_entries.removeAt(i);
        disconnect(t.data(), nullptr, this, nullptr);
        disconnect(t->info().data(), nullptr, this, nullptr);
        emit taskRemoved(uid);
        return;
    }
}

} // namespace korv
