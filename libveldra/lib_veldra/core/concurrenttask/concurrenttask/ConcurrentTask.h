#pragma once

#include <concurrenttask/FuncTask.h>

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace korv {

namespace detail {
// The header-only templates log into the application core's category.
inline const QLoggingCategory& concurrentTaskLog()
{
    static const QLoggingCategory category("core.default");
    return category;
}
} // namespace detail

/// A task whose work function runs on a worker of Qt's global thread pool.
///
/// - `start` (through `startTask`) runs the function with the task's
///   information; a task without a function logs "ConcurrentTask: No
///   function defined" on the critical level and does not start (false).
/// - When the function has returned, the task finishes (`Task::onFinished`,
///   then `Task::finished`) on the thread that created it, after its value is
///   stored; `result` gives that value from then on and a default `T` before.
/// - An exception thrown by the function stays in the future: the task still
///   finishes, `result` gives a default `T`, and a task that recorded no
///   outcome is recorded failed (with no text of its own) rather than
///   succeeded.
///
/// Create it without parent and hold it as a `TaskPtr` (`create`).
template <typename T>
class ConcurrentTask : public FuncTask<T>
{
public:
    using typename FuncTask<T>::Function;

    explicit ConcurrentTask(Function function) : FuncTask<T>(std::move(function))
    {
        QObject::connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
            m_resultReady = true;
            if (m_watcher.future().resultCount() == 0 && this->info()->result() == Tasks::NoResult)
                this->info()->setFailed(QString());
            this->onFinished();
        });
    }

    ~ConcurrentTask() override
    {
        // The job holds the task's information, not the task: let it end
        // before the watcher goes.
        QObject::disconnect(&m_watcher, nullptr, this, nullptr);
        try {
            m_watcher.waitForFinished(); // rethrows what the function threw
        } catch (...) {
        }
    }

    /// A new task wrapped in a `TaskPtr`.
    static QSharedPointer<ConcurrentTask<T>> create(Function function)
    {
        return QSharedPointer<ConcurrentTask<T>>(new ConcurrentTask<T>(std::move(function)));
    }

    T result() override
    {
        if (!m_resultReady)
            return T();
        QFuture<T> future = m_watcher.future();
        if (future.resultCount() == 0)
            return T(); // the function threw, or never ran
        return future.resultAt(0);
    }

protected:
    bool startTask() override
    {
        if (!this->m_function) {
            qCCritical(detail::concurrentTaskLog) << "ConcurrentTask: No function defined";
            return false;
        }
        Function function = this->m_function;
        QSharedPointer<TaskInfo> info = this->info();
        m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                              [function, info]() -> T { return function(info); }));
        return true;
    }

private:
    bool m_resultReady = false;
    QFutureWatcher<T> m_watcher;
};

} // namespace korv
