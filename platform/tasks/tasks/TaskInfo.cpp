#include <tasks/TaskInfo.h>

#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace korv {

namespace {
std::atomic<quint64> nextUid{1};
}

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

void TaskInfo::start()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_state != Tasks::Waiting)
            return;
        m_state = Tasks::Running;
        m_startTime = QDateTime::currentDateTime();
        m_clock.start();
    }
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
    emit progressChanged(current, total);
}

quint64 TaskInfo::currentProgress() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

quint64 TaskInfo::totalProgress() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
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

void TaskInfo::finish(Tasks::Result result, const QString& text)
{
    bool stateChange = false;
    QString message;
    {
        QMutexLocker lock(&m_mutex);
        // A failure is sticky: a later success does not undo it.
        if (m_result == Tasks::Failure && result == Tasks::Success)
            return;
        m_result = result;
        m_message = text;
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
    emit finished(m_uid, result, message);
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
    {
        QMutexLocker lock(&m_mutex);
        if (m_abortRequested)
            return;
        m_abortRequested = true;
    }
    emit abortRequested();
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
    if (sub->thread() != thread())
        sub->moveToThread(thread());
    {
        QMutexLocker lock(&m_mutex);
        m_subTasks.append(sub);
    }
    emit subTaskAdded(sub);
    return sub;
}

QList<TaskInfoPtr> TaskInfo::subTasks() const
{
    QMutexLocker lock(&m_mutex);
    return m_subTasks;
}

void TaskInfo::editMetrics(const std::function<void(QVariantMap&)>& edit)
{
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
