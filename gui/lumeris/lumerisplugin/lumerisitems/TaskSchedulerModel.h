#pragma once

#include <tasks/Tasks.h>

#include <QObject>

namespace korv {

class TaskListModel;
class TaskScheduler;

/// The scheduler's tasks for QML: `tasks` lists them (the tasks present at
/// construction, then each one the scheduler adds, until it removes it),
/// `progress` is the scheduler's global progress and `hasTasks` whether it
/// lists a non-silent task. Without scheduler the list stays empty, progress
/// is 0 and `hasTasks` false.
///
/// Only tasks added after construction have their progress and start
/// followed (`progressModified`, `started`).
class TaskSchedulerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::TaskListModel* tasks READ tasks CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY progressModified)
    Q_PROPERTY(bool hasTasks READ hasTasks NOTIFY hasTasksChanged)

public:
    TaskSchedulerModel(TaskScheduler* scheduler, QObject* parent);
    ~TaskSchedulerModel() override;

    TaskListModel* tasks() const;
    double progress() const;
    bool hasTasks() const;

Q_SIGNALS:
    void progressModified();
    void started();
    void hasTasksChanged();

protected Q_SLOTS:
    void onTaskAdded(korv::TaskId uuid);
    void onTaskRemoved(korv::TaskId uuid);
    void onProgressModified();

private:
    TaskScheduler* m_scheduler;
    TaskListModel* m_tasks;
};

} // namespace korv
