#pragma once

#include <tasks/Tasks.h>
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

/// What is known of one long operation: its description, progress, outcome,
/// sub-tasks and metrics. Workers report through it from any thread; every
/// operation is thread-safe, and the signals are emitted on the thread that
/// made the change (receivers in other threads get them queued).
///
/// Description
/// - `setInfo(title, description, id, silent)`: the identifier names the task
///   for analytics; a silent task is run and listed like any other but is
///   left out of `TaskScheduler::nonSilentTasks` (the views hide it).
/// - `setResources` (default 1): how much of the scheduler's capacity the
///   task takes while it runs; 0 never waits for capacity.
/// - `setWeight` (default 1): the task's share in its parent's progress.
///
/// Progress
/// - `setProgress(current, total)` emits `progressChanged` on every call,
///   even when the pair does not change.
/// - `progress()` is the fraction done, from 0 to 1: a finished task is done
///   (1); otherwise current / total (0 while total is 0, at most 1).
/// - A task with sub-tasks takes its progress from them: the weighted sum of
///   their fractions, sum(weight × fraction) / sum(weight) (0 when the weights
///   add up to 0; negative weights count as 0). Its `currentProgress` and
///   `totalProgress` then give that fraction in ten-thousandths (total 10000),
///   and it emits `progressChanged` whenever a sub-task's progress changes, a
///   sub-task finishes or one is added.
///
/// Outcome
/// - `setSucceeded`, `setFailed` and both `setResult` forms record an outcome
///   with a text (`message`; `firstMessage` keeps the first non-empty one).
///   Recording an outcome finishes the task (state `Finished`, `finished`
///   emitted, once per recorded outcome), whether or not it was started.
/// - A failure is sticky: once failed, no later success, abort or sub-task
///   synchronisation changes the result, while a later failure replaces the
///   text. `setResult(NoResult, …)` records nothing.
///
/// Abort
/// - `abort` only requests an abort: it sets `isAbortRequested` and emits
///   `abortRequested` (once); the worker decides when to stop. The request
///   reaches every sub-task, also those added later.
///
/// Sub-tasks
/// - Sub-tasks are task informations of their own, listed in creation order;
///   a sub-task belongs to one parent. `setIgnoreErrors(true)` on a sub-task
///   keeps its failure from reaching the parent.
/// - Without synchronisation (the default), a sub-task, made by title (a
///   part of the parent's own work) or added as an existing information (the
///   information of a task of its own, such as one step of a run), that
///   fails (and does not ignore errors) makes a parent that has no outcome
///   yet fail at once with its text, so no later success of the owner can
///   hide it; one that is aborted makes it aborted. A parent's success is
///   always its owner's to record.
/// - With `setSyncSuccessFromSubtasks(true)` the parent records its outcome
///   once, when every sub-task has one (never while it has none): Failure
///   with the text of the first failed sub-task (in creation order) that does
///   not ignore errors; otherwise Aborted when a sub-task was aborted;
///   otherwise Success.
///
/// Metrics are a map of named values that workers fill through `editMetrics`.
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

    void setResources(double resources);
    double resources() const;
    void setWeight(double weight);
    double weight() const;

    /// Marks the task running and records its start time (a second call, or
    /// a call after the outcome, changes nothing). Emits `started` and
    /// `stateChanged`.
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
    /// The fraction done, from 0 to 1 (see above).
    double progress() const;

    void setSucceeded(const QString& text);
    void setFailed(const QString& text);
    /// `setSucceeded` with an empty text when `success` is true, otherwise
    /// `setFailed` with `failureText`: the text only matters for a failure.
    void setResult(bool success, const QString& failureText);
    /// Records the given outcome with its text; `NoResult` records nothing.
    void setResult(Tasks::Result result, const QString& text);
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
    /// Adds an existing task information as a sub-task (null, itself, or one
    /// already listed is ignored). It is moved to this information's thread
    /// when it has no Qt parent and lives elsewhere.
    void addSubTask(const TaskInfoPtr& subTask);
    /// The sub-tasks in creation order.
    QList<TaskInfoPtr> subTasks() const;

    /// Whether this task's outcome follows from its sub-tasks (see above).
    void setSyncSuccessFromSubtasks(bool sync);
    bool syncSuccessFromSubtasks() const;
    /// As a sub-task: whether a failure of this task is kept from its parent.
    void setIgnoreErrors(bool ignore);
    bool ignoreErrors() const;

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
    bool finish(Tasks::Result result, const QString& text);
    void attachSubTask(const TaskInfoPtr& subTask);
    void onSubTaskProgressChanged();
    void onSubTaskFinished();
    void emitProgress();

    mutable QMutex m_mutex;
    const quint64 m_uid;
    QString m_title;
    QString m_description;
    QString m_id;
    bool m_silent = false;
    double m_resources = 1.0;
    double m_weight = 1.0;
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
    bool m_sync = false;
    bool m_outcomeFromSubTasks = false;
    bool m_ignoreErrors = false;
    bool m_hasParent = false;

    QList<TaskInfoPtr> m_subTasks;
    QVariantMap m_metrics;
};

} // namespace korv
