#pragma once

#include <tasks/TaskInfo.h>
#include <tasks/Tasks.h>
#include <tasks/tasks_export.h>

#include <QObject>

#include <atomic>

namespace korv {

/// A unit of work with its information (`info`). Subclasses run their work
/// in `startTask` and call `onFinished` when it has ended; a plain task made
/// by `create` has no work and is ended by its owner.
///
/// - `start` marks the information running (emitting its `started`), then
///   calls `startTask` and answers its answer; a task starts at most once
///   (a second call answers false and does nothing).
/// - `abort` asks the information to abort (`TaskInfo::abort`); the work
///   decides when to stop. A task that waits in a scheduler is ended by it.
/// - `onFinished` ends the task: when no outcome was recorded on the
///   information, it records Aborted if an abort was requested, else
///   Success; then it emits `finished(uid)` with the information's uid. It
///   does so exactly once: later calls do nothing.
///
/// Tasks are held as `TaskPtr`; a task lives on the thread that made it, and
/// `start`, `abort` and `onFinished` are called there.
class TASKS_EXPORT Task : public QObject
{
    Q_OBJECT

public:
    explicit Task(QObject* parent = nullptr);
    ~Task() override;

    /// A task without work of its own, for an owner that ends it with
    /// `onFinished` (its `startTask` answers true).
    static TaskPtr create();

    bool start();
    void abort();
    /// The task's information; never null.
    TaskInfoPtr info() const;
    void onFinished();

signals:
    void finished(quint64 uid);

protected:
    /// Starts the work; false means the task did not start. The base answers
    /// true.
    virtual bool startTask();

private:
    const TaskInfoPtr m_info;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finished{false};
};

} // namespace korv
