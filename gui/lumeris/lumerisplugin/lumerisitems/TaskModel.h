#pragma once

#include <tasks/TaskInfo.h>
#include <tasks/Tasks.h>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace korv {

class TaskListModel;

/// The view of one task for QML: title, start time, progress, state and its
/// sub-tasks, read from the task's information on every read (empty, invalid,
/// 0, `Waiting` and false without information).
///
/// - `subtasks` lists the sub-tasks present at construction and each one
///   added later (`hasSubTakChanged` then); `hasSubTask` is true when a
///   non-silent task has at least one visible (non-silent) sub-task.
/// - `finished` turns true when the task reports its end.
/// - `abort` asks the task to abort.
class TaskModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QDateTime startTime READ startTime CONSTANT)
    Q_PROPERTY(qulonglong currentProgress READ currentProgress NOTIFY progressChanged)
    Q_PROPERTY(qulonglong totalProgress READ totalProgress NOTIFY progressChanged)
    Q_PROPERTY(korv::TaskListModel* subtasks READ subtasks CONSTANT)
    Q_PROPERTY(bool hasSubTask READ hasSubTask NOTIFY hasSubTakChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)
    Q_PROPERTY(korv::Tasks::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool silent READ silent CONSTANT)

public:
    TaskModel(TaskInfoPtr info, QObject* parent);
    ~TaskModel() override;

    QString title() const;
    QDateTime startTime() const;
    qulonglong currentProgress() const;
    qulonglong totalProgress() const;
    TaskListModel* subtasks() const;
    bool hasSubTask() const;
    bool finished() const;
    Tasks::State state() const;
    bool silent() const;

    /// Asks the task to abort; nothing without information.
    Q_INVOKABLE void abort();

Q_SIGNALS:
    void progressChanged();
    void finishedChanged();
    void stateChanged();
    void hasSubTakChanged();

protected Q_SLOTS:
    void onProgressChanged(qulonglong current, qulonglong total);
    void onSubTaskAdded(korv::TaskInfoPtr task);
    void onFinished();

private:
    TaskInfoPtr m_info;
    TaskListModel* m_subtasks;
    bool m_finished = false;
};

} // namespace korv
