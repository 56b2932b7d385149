/*
 * Guards a task's start and end with two atomic flags, and leaves state and outcome to its
 * TaskInfo.
 */
#include <tasks/Task.h>

namespace korv {

Task::Task(QObject* parent) : QObject(parent), m_info(new TaskInfo) {}

Task::~Task() = default;

TaskPtr Task::create()
{
    return TaskPtr(new Task);
}

bool Task::start()
{
    // The exchange tests and sets in one step, so a second call cannot reach startTask.
    if (m_started.exchange(true))
        return false;
    m_info->start();
    return startTask();
}

void Task::abort()
{
    m_info->abort();
}

TaskInfoPtr Task::info() const
{
    return m_info;
}

void Task::onFinished()
{
    if (m_finished.exchange(true))
        return;
    if (m_info->result() == Tasks::NoResult)
        m_info->setResult(m_info->isAbortRequested() ? Tasks::Aborted : Tasks::Success, QString());
    emit finished(m_info->uid());
}

bool Task::startTask()
{
    return true;
}

} // namespace korv
