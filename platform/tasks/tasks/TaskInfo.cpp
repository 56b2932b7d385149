/*
 * Keeps the state, progress, result and metrics of one piece of work, alone or with a tree of
 * sub-tasks below it. Each info guards its changing fields with its own mutex; signals and calls
 * to sub-tasks come after that lock is released. A sub-task's progress and finish run straight
 * into its parent, which works out its weighted progress or its own outcome and so passes the news
 * further up. Aborts travel the other way, from parent to sub-tasks. Results are recorded in
 * finish alone, which decides whether a new one is accepted.
 */
#include <tasks/TaskInfo.h>

#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cmath>

namespace korv {

namespace {
std::atomic<quint64> nextUid{1};

// A task with sub-tasks reports its weighted progress in these steps.
constexpr quint64 SubTaskProgressSteps = 10000;
} // namespace

TaskInfo::TaskInfo(QObject* parent) : QObject(parent), m_uid(nextUid.fetch_add(1)) {}

TaskInfo::~TaskInfo() = default;

quint64 TaskInfo::uid() const
{
    return m_uid;
}

void TaskInfo::setInfo(const QString& title, const QString& description, const QString& id, bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_title = title;
    m_description = description;
    m_id = id;
    m_silent = silent;
}

QString TaskInfo::title() const
{
    QMutexLocker lock(&m_mutex);
    return m_title;
}

QString TaskInfo::description() const
{
    QMutexLocker lock(&m_mutex);
    return m_description;
}

QString TaskInfo::id() const
{
    QMutexLocker lock(&m_mutex);
    return m_id;
}

bool TaskInfo::silent() const
{
    QMutexLocker lock(&m_mutex);
    return m_silent;
}

void TaskInfo::setResources(double resources)
{
    QMutexLocker lock(&m_mutex);
    m_resources = resources;
}

double TaskInfo::resources() const
{
    QMutexLocker lock(&m_mutex);
    return m_resources;
}

void TaskInfo::setWeight(double weight)
{
    QMutexLocker lock(&m_mutex);
    m_weight = weight;
}

double TaskInfo::weight() const
{
    QMutexLocker lock(&m_mutex);
    return m_weight;
}

void TaskInfo::start()
{
    {
        QMutexLocker lock(&m_mutex);
        // Only a waiting info can start, so a late start cannot turn a finished one back to
        // running.
        if (m_state != Tasks::Waiting)
            return;
        m_state = Tasks::Running;
        m_startTime = QDateTime::currentDateTime();
        m_clock.start();
    }
    // Emitted after the lock is released, so a directly connected slot can call the getters, which
    // take it themselves.
    emit started();
    emit stateChanged();
}

Tasks::State TaskInfo::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QDateTime TaskInfo::startTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_startTime;
}

double TaskInfo::elapsedTime() const
{
    QMutexLocker lock(&m_mutex);
    // The time stands still once finished; an info that was never started gives 0.
    if (m_state == Tasks::Finished)
        return m_elapsedAtFinish;
    return m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
}

void TaskInfo::setProgress(quint64 current, quint64 total)
{
    {
        QMutexLocker lock(&m_mutex);
        m_current = current;
        m_total = total;
    }
    emitProgress();
}

quint64 TaskInfo::currentProgress() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_subTasks.isEmpty())
            return m_current;
    }
    // The lock is released by now because progress takes it itself. A progress of 0.25 is reported
    // as 2500 of 10000.
    return quint64(std::llround(progress() * SubTaskProgressSteps));
}

quint64 TaskInfo::totalProgress() const
{
    QMutexLocker lock(&m_mutex);
    return m_subTasks.isEmpty() ? m_total : SubTaskProgressSteps;
}

double TaskInfo::progress() const
{
    QList<TaskInfoPtr> subTasks;
    {
        QMutexLocker lock(&m_mutex);
        if (m_state == Tasks::Finished)
            return 1.0;
        // An unknown total (0) counts as no progress, and a current value past the total is
        // capped: 30 of 20 gives 1.0.
        if (m_subTasks.isEmpty())
            return m_total == 0 ? 0.0 : qMin(1.0, double(m_current) / double(m_total));
        subTasks = m_subTasks;
    }
    // Sub-tasks are read without holding this lock: no two locks are ever held.
    double done = 0.0;
    double weights = 0.0;
    for (const TaskInfoPtr& sub : subTasks) {
        // A negative weight counts as 0. With weights 1 and 3 and progress 1.0 and 0.5, done is
        // 2.5 and weights is 4, which gives 0.625.
        const double weight = qMax(0.0, sub->weight());
        weights += weight;
        done += weight * sub->progress();
    }
    // With no weight at all there is nothing to divide by, so the progress stays 0 until this info
    // itself is finished.
    return weights > 0.0 ? done / weights : 0.0;
}

void TaskInfo::emitProgress()
{
    emit progressChanged(currentProgress(), totalProgress());
}

void TaskInfo::setSucceeded(const QString& text)
{
    finish(Tasks::Success, text);
}

void TaskInfo::setFailed(const QString& text)
{
    finish(Tasks::Failure, text);
}

void TaskInfo::setResult(bool success, const QString& failureText)
{
    if (success)
        setSucceeded(QString());
    else
        setFailed(failureText);
}

void TaskInfo::setResult(Tasks::Result result, const QString& text)
{
    // NoResult is dropped here, as finish would mark the info finished without an outcome.
    if (result != Tasks::NoResult)
        finish(result, text);
}

// Records a result and answers whether it was accepted. Success may still become Aborted or
// Failure, but a Failure stays. A result also finishes an info that was never started, with an
// elapsed time of 0.
bool TaskInfo::finish(Tasks::Result result, const QString& text)
{
    bool stateChange = false;
    QString message;
    {
        QMutexLocker lock(&m_mutex);
        // A failure is sticky: only a later failure changes (its text).
        if (m_result == Tasks::Failure && result != Tasks::Failure)
            return false;
        m_result = result;
        m_message = text;
        // Keeps the first text that is not empty, even when later results replace the message.
        if (m_firstMessage.isEmpty())
            m_firstMessage = text;
        if (m_state != Tasks::Finished) {
            m_elapsedAtFinish = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
            m_state = Tasks::Finished;
            stateChange = true;
        }
        message = m_message;
    }
    if (stateChange)
        emit stateChanged();
    // Sent for each accepted result, so it can come more than once; stateChanged comes only with
    // the first.
    emit finished(m_uid, result, message);
    return true;
}

Tasks::Result TaskInfo::result() const
{
    QMutexLocker lock(&m_mutex);
    return m_result;
}

bool TaskInfo::isSuccess() const
{
    return result() == Tasks::Success;
}

bool TaskInfo::isFinished() const
{
    return state() == Tasks::Finished;
}

QString TaskInfo::message() const
{
    QMutexLocker lock(&m_mutex);
    return m_message;
}

QString TaskInfo::firstMessage() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstMessage;
}

void TaskInfo::abort()
{
    QList<TaskInfoPtr> subTasks;
    {
        QMutexLocker lock(&m_mutex);
        // The flag lets the request through once, so abortRequested is emitted and the sub-tasks
        // are asked a single time.
        if (m_abortRequested)
            return;
        m_abortRequested = true;
        subTasks = m_subTasks;
    }
    emit abortRequested();
    for (const TaskInfoPtr& sub : subTasks)
        sub->abort();
}

bool TaskInfo::isAbortRequested() const
{
    QMutexLocker lock(&m_mutex);
    return m_abortRequested;
}

TaskInfoPtr TaskInfo::addSubTask(const QString& title, const QString& description, const QString& id)
{
    TaskInfoPtr sub(new TaskInfo);
    sub->setInfo(title, description, id, false);
    attachSubTask(sub);
    return sub;
}

void TaskInfo::addSubTask(const TaskInfoPtr& subTask)
{
    if (!subTask || subTask.data() == this)
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_subTasks.contains(subTask))
            return;
    }
    attachSubTask(subTask);
}

void TaskInfo::attachSubTask(const TaskInfoPtr& sub)
{
    {
        QMutexLocker subLock(&sub->m_mutex);
        // Tested and set under the sub-task's own lock, so an info gets at most one parent even
        // when two threads attach it at once. A second attempt ends here without a signal.
        if (sub->m_hasParent)
            return;
        sub->m_hasParent = true;
    }
    // Qt does not move an object that has a parent, so such a sub-task stays in its thread.
    if (sub->thread() != thread() && !sub->parent())
        sub->moveToThread(thread());
    // Direct connections: the sub-task's worker thread runs the parent's
    // bookkeeping, which only takes the parent's own lock.
    connect(sub.data(), &TaskInfo::progressChanged, this, &TaskInfo::onSubTaskProgressChanged, Qt::DirectConnection);
    connect(sub.data(), &TaskInfo::finished, this, &TaskInfo::onSubTaskFinished, Qt::DirectConnection);
    bool aborted = false;
    {
        // Appending and reading the abort flag under one lock leaves no gap: an abort from another
        // thread either finds the sub-task in the list or is seen here and passed on below.
        QMutexLocker lock(&m_mutex);
        m_subTasks.append(sub);
        aborted = m_abortRequested;
    }
    emit subTaskAdded(sub);
    if (aborted)
        sub->abort();
    emitProgress();
}

QList<TaskInfoPtr> TaskInfo::subTasks() const
{
    QMutexLocker lock(&m_mutex);
    return m_subTasks;
}

void TaskInfo::setSyncSuccessFromSubtasks(bool sync)
{
    {
        QMutexLocker lock(&m_mutex);
        m_sync = sync;
    }
    // The sub-tasks may all have ended already, in which case no further signal would come to
    // settle the outcome.
    if (sync)
        onSubTaskFinished();
}

bool TaskInfo::syncSuccessFromSubtasks() const
{
    QMutexLocker lock(&m_mutex);
    return m_sync;
}

void TaskInfo::setIgnoreErrors(bool ignore)
{
    QMutexLocker lock(&m_mutex);
    m_ignoreErrors = ignore;
}

bool TaskInfo::ignoreErrors() const
{
    QMutexLocker lock(&m_mutex);
    return m_ignoreErrors;
}

void TaskInfo::onSubTaskProgressChanged()
{
    emitProgress();
}

// Derives this info's outcome from its sub-tasks. Without sync, the first failure that counts, or
// an abort, ends it at once, while success is left to its owner. With sync, it waits until each
// sub-task has a result.
void TaskInfo::onSubTaskFinished()
{
    QList<TaskInfoPtr> subTasks;
    bool sync = false;
    {
        QMutexLocker lock(&m_mutex);
        subTasks = m_subTasks;
        sync = m_sync;
        if (subTasks.isEmpty() || m_outcomeFromSubTasks || (!sync && m_result != Tasks::NoResult))
            return;
    }

    // The first failure that counts, and whether any sub-task was aborted.
    bool allFinished = true;
    bool aborted = false;
    QString abortText;
    TaskInfoPtr failed;
    for (const TaskInfoPtr& sub : subTasks) {
        const Tasks::Result result = sub->result();
        // A failure with ignoreErrors set matches no branch: it counts as finished but neither
        // fails nor aborts the parent.
        if (result == Tasks::NoResult)
            allFinished = false;
        else if (result == Tasks::Failure && !failed && !sub->ignoreErrors())
            failed = sub;
        else if (result == Tasks::Aborted && !aborted) {
            aborted = true;
            abortText = sub->message();
        }
    }

    Tasks::Result outcome = Tasks::NoResult;
    QString text;
    // Failure goes before abort, whatever the order of the sub-tasks.
    if (failed) {
        outcome = Tasks::Failure;
        text = failed->message();
    } else if (aborted) {
        outcome = Tasks::Aborted;
        text = abortText;
    } else if (sync && allFinished) {
        outcome = Tasks::Success;
    }
    // For sub-tasks with Success, Failure and no result yet, sync only reports progress here;
    // without sync the parent fails now, with the failed one's message.
    if (outcome == Tasks::NoResult || (sync && !allFinished))
        emitProgress();
    else {
        {
            QMutexLocker lock(&m_mutex);
            // Another sub-task's thread may have got here first.
            if (m_outcomeFromSubTasks || (!sync && m_result != Tasks::NoResult))
                return;
            // Set under the lock, so one thread alone goes on to record the outcome. The block
            // then ends because finish takes the same lock.
            m_outcomeFromSubTasks = true;
        }
        // The rule in finish still holds: a failure recorded on this info itself is not replaced
        // by the sub-tasks' success.
        finish(outcome, text);
    }
}

void TaskInfo::editMetrics(const std::function<void(QVariantMap&)>& edit)
{
    // The function runs with the lock held, so metrics gives a copy from before or after the whole
    // edit. Keep it short, and do not call this info's getters from it, as they take the same
    // lock.
    QMutexLocker lock(&m_mutex);
    if (edit)
        edit(m_metrics);
}

QVariantMap TaskInfo::metrics() const
{
    QMutexLocker lock(&m_mutex);
    return m_metrics;
}

} // namespace korv
