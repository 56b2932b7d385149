#pragma once

#include <tasks/tasks_export.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace korv {

namespace Tasks {

/// Outcome of a task.
enum Result {
    NoResult = 0, ///< not finished yet
    Success = 1,
    Failure = 2,
    Aborted = 3,
};

/// Life cycle of a task.
enum State {
    Waiting = 0,  ///< created, not started
    Running = 1,  ///< started, no outcome yet
    Finished = 2, ///< an outcome was recorded
};

} // namespace Tasks

class TaskInfo;
using TaskInfoPtr = QSharedPointer<TaskInfo>;

/// What is known of one long operation: its description, progress, outcome,
/// sub-tasks and metrics. Workers report through it from any thread; every
/// operation is thread-safe, and the signals are emitted on the thread that
/// made the change (receivers in other threads get them queued).
///
/// - Progress is a (current, total) pair; every `setProgress` call emits
///   `progressChanged`, even when the pair does not change.
/// - The outcome is set by `setSucceeded`, `setFailed` or `setResult`, each
///   with a text (`message`; `firstMessage` keeps the first non-empty one).
///   A failure is sticky: once failed, a later success changes nothing, while
///   a later failure replaces the text. Recording an outcome finishes the task
///   (state `Finished`, `finished` emitted), whether or not it was started.
/// - `abort` only requests an abort: it sets `isAbortRequested` and emits
///   `abortRequested`; the worker decides when to stop.
/// - Sub-tasks are task informations of their own, listed in creation order.
/// - Metrics are a map of named values that workers fill through `editMetrics`.
class TASKS_EXPORT TaskInfo : public QObject
{
    Q_OBJECT

public:
    explicit TaskInfo(QObject* parent = nullptr);
    ~TaskInfo() override;

    /// Unique id of the task information in this process (never 0).
    quint64 uid() const;

    /// Sets the title, description, identifier and whether the task is silent.
    void setInfo(const QString& title, const QString& description, const QString& id, bool silent);
    QString title() const;
    QString description() const;
    QString id() const;
    bool silent() const;

    /// Marks the task running and records its start time (a second call
    /// changes nothing). Emits `started` and `stateChanged`.
    void start();
    Tasks::State state() const;
    /// When the task was started; invalid before.
    QDateTime startTime() const;
    /// Seconds from the start to the outcome (or to now while running); 0
    /// before the start.
    double elapsedTime() const;

    void setProgress(quint64 current, quint64 total);
    quint64 currentProgress() const;
    quint64 totalProgress() const;

    void setSucceeded(const QString& text);
    void setFailed(const QString& text);
    /// `setSucceeded` with an empty text when `success` is true, otherwise
    /// `setFailed` with `failureText`: the text only matters for a failure.
    void setResult(bool success, const QString& failureText);
    Tasks::Result result() const;
    bool isSuccess() const;
    bool isFinished() const;
    /// The text of the outcome recorded last.
    QString message() const;
    /// The first non-empty outcome text recorded.
    QString firstMessage() const;

    void abort();
    bool isAbortRequested() const;

    /// Adds a sub-task with the given title, description and identifier and
    /// answers it. The sub-task lives in this task information's thread.
    TaskInfoPtr addSubTask(const QString& title, const QString& description, const QString& id);
    /// The sub-tasks in creation order.
    QList<TaskInfoPtr> subTasks() const;

    /// Runs `edit` on the metrics under the lock; `edit` must not call back
    /// into this task information.
    void editMetrics(const std::function<void(QVariantMap&)>& edit);
    QVariantMap metrics() const;

signals:
    void started();
    void stateChanged();
    void progressChanged(quint64 current, quint64 total);
    void subTaskAdded(korv::TaskInfoPtr info);
    void abortRequested();
    void finished(quint64 uid, korv::Tasks::Result result, const QString& message);

private:
    void finish(Tasks::Result result, const QString& text);

    mutable QMutex m_mutex;
    const quint64 m_uid;
    QString m_title;
    QString m_description;
    QString m_id;
    bool m_silent = false;
    Tasks::State m_state = Tasks::Waiting;
    QDateTime m_startTime;
    QElapsedTimer m_clock;
    double m_elapsedAtFinish = 0.0;
    quint64 m_current = 0;
    quint64 m_total = 0;
    Tasks::Result m_result = Tasks::NoResult;
    QString m_message;
    QString m_firstMessage;
    bool m_abortRequested = false;
    QList<TaskInfoPtr> m_subTasks;
    QVariantMap m_metrics;
};

} // namespace korv
