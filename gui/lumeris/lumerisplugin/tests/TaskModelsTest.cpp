// The task models over the real scheduler and task information, the item
// model and its proxy proven by QAbstractItemModelTester while tasks come
// and go.

#include <lumerisitems/TaskItemModel.h>
#include <lumerisitems/TaskListModel.h>
#include <lumerisitems/TaskModel.h>
#include <lumerisitems/TaskSchedulerModel.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Drives real tasks, task information and a scheduler, and checks what the item, list, task and
// scheduler models show of them. Tasks made here are added directly to a list or through the
// scheduler, then read back by row through the helpers below, which work alike on a source model
// and its proxy. The source model holds a row for silent tasks too, while the proxy leaves them
// out and sorts by start time. Signal spies check what the models report as tasks start, progress
// and finish. The scheduler tests share a fixture whose scheduler removes finished tasks without a
// delay.
TaskPtr makeTask(const QString& title, bool silent = false)
{
    TaskPtr task = Task::create();
    task->info()->setInfo(title, QString(), title.toLower(), silent);
    return task;
}

/// Starts `info` strictly after `earlier` started (start times have
/// millisecond steps), so that the order of start times is known.
void startAfter(const TaskInfoPtr& info, const TaskInfoPtr& earlier)
{
    // `earlier` must already be started. The loop spins without sleeping, and since it also runs
    // on equal times it ends only once the clock shows a later millisecond.
    while (QDateTime::currentDateTime() <= earlier->startTime()) {
    }
    info->start();
}

// Gives null when the row does not exist or holds no TaskModel. The object stays owned by the
// model, so callers must not delete it.
TaskModel* taskModelAt(const QAbstractItemModel* model, int row)
{
    return qobject_cast<TaskModel*>(model->index(row, 0).data(TaskItemModel::ModelDataRole).value<QObject*>());
}

// Titles come in row order, so one comparison checks both which tasks are listed and how they are
// sorted. Each row must hold a TaskModel, as the pointer is used unchecked.
QStringList titles(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(taskModelAt(model, row)->title());
    return result;
}

TEST(TaskListModelTest, ListsOneRowPerTaskAndShowsTheVisibleOnesOldestFirst)
{
    TaskListModel list;
    // The testers watch the models' signals and end the process at the first inconsistency, so
    // they are made before any row is added.
    QAbstractItemModelTester modelTester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(list.proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    const TaskPtr first = makeTask(QStringLiteral("First"));
    const TaskPtr hidden = makeTask(QStringLiteral("Hidden"), true);
    const TaskPtr second = makeTask(QStringLiteral("Second"));
    first->info()->start();
    startAfter(hidden->info(), first->info());
    startAfter(second->info(), hidden->info());

    // Added newest first: the proxy still shows the oldest first.
    list.addTask(second->info());
    list.addTask(hidden->info());
    list.addTask(first->info());
    // Adding a listed task again or adding a null pointer must change nothing: five calls leave
    // three rows.
    list.addTask(first->info());
    list.addTask(TaskInfoPtr());
    EXPECT_EQ(titles(list.model()), QStringList({"Second", "Hidden", "First"}));
    EXPECT_EQ(titles(list.proxy()), QStringList({"First", "Second"}));

    list.removeTask(second->info()->uid());
    // Removing a task already gone, or an identifier never listed, must leave the other rows
    // alone.
    list.removeTask(second->info()->uid());
    list.removeTask(424242);
    EXPECT_EQ(titles(list.model()), QStringList({"Hidden", "First"}));
    EXPECT_EQ(titles(list.proxy()), QStringList({"First"}));

    // Taken out and back in: a row again.
    list.addTask(second->info());
    EXPECT_EQ(titles(list.proxy()), QStringList({"First", "Second"}));
}

TEST(TaskItemModelTest, ColumnsHoldTheModelTheStartAndTheSilentFlag)
{
    TaskItemModel model;
    const TaskPtr task = makeTask(QStringLiteral("Import"), true);
    task->info()->start();
    model.addTask(task->info());

    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    // 257 is Qt::UserRole + 1, Qt::UserRole being 256.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "modelData"}}));
    EXPECT_EQ(taskModelAt(&model, 0)->title(), QStringLiteral("Import"));
    // The role matters per column: column 0 has no display text, column 1 gives the start time
    // under EditRole and column 2 the silent flag under 257.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toDateTime(), task->info()->startTime());
    EXPECT_TRUE(model.data(model.index(0, 2), 257).toBool());

    // Outside the table: nothing, and no rows below a row.
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.index(0, 3).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0)).isValid());
    EXPECT_FALSE(model.parent(model.index(0, 0)).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST(TaskItemModelTest, ARemovedTaskModelLivesUntilTheItemModelGoes)
{
    // Made on the heap so that the test decides when it is destroyed; the QPointer below turns
    // null once the task model is deleted.
    auto* model = new TaskItemModel();
    const TaskPtr task = makeTask(QStringLiteral("Map"));
    model->addTask(task->info());
    QPointer<TaskModel> taskModel = taskModelAt(model, 0);
    ASSERT_TRUE(taskModel);

    // Removal takes the row away but keeps the TaskModel object, so whoever still holds its
    // pointer can go on reading from it.
    model->removeTask(task->info()->uid());
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_TRUE(taskModel);
    EXPECT_EQ(taskModel->title(), QStringLiteral("Map"));

    delete model;
    EXPECT_FALSE(taskModel);
}

TEST(TaskModelTest, WithoutInformationEverythingIsEmpty)
{
    // With null information each getter and `abort()` has to answer without reaching for it; even
    // `subtasks()` gives a usable, empty list and not null.
    TaskModel model(TaskInfoPtr(), nullptr);
    model.abort();
    EXPECT_TRUE(model.title().isEmpty());
    EXPECT_FALSE(model.startTime().isValid());
    EXPECT_EQ(model.currentProgress(), 0u);
    EXPECT_EQ(model.totalProgress(), 0u);
    EXPECT_EQ(model.state(), Tasks::Waiting);
    EXPECT_FALSE(model.silent());
    EXPECT_FALSE(model.finished());
    EXPECT_FALSE(model.hasSubTask());
    EXPECT_EQ(model.subtasks()->model()->rowCount(), 0);
}

TEST(TaskModelTest, FollowsProgressStateSubTasksAndTheEnd)
{
    const TaskPtr task = makeTask(QStringLiteral("Export"));
    const TaskInfoPtr info = task->info();
    // Added before the model exists, so the model has to pick this one up while it is built;
    // "Pictures" below arrives while it is already following the task.
    info->addSubTask(QStringLiteral("Frames"), QString(), QStringLiteral("frames"));
    TaskModel model(info, nullptr);
    QAbstractItemModelTester proxyTester(model.subtasks()->proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy progress(&model, &TaskModel::progressChanged);
    QSignalSpy state(&model, &TaskModel::stateChanged);
    QSignalSpy subTasks(&model, &TaskModel::hasSubTakChanged);
    QSignalSpy finished(&model, &TaskModel::finishedChanged);

    EXPECT_EQ(model.subtasks()->model()->rowCount(), 1);
    EXPECT_TRUE(model.hasSubTask());

    task->start();
    EXPECT_EQ(model.state(), Tasks::Running);
    EXPECT_GE(state.count(), 1);
    EXPECT_EQ(model.startTime(), info->startTime());

    const TaskInfoPtr later = info->addSubTask(QStringLiteral("Pictures"), QString(), QStringLiteral("pictures"));
    // `hasSubTask()` was already true from "Frames", so the signal reports an added subtask and
    // not just a change of the value.
    EXPECT_EQ(subTasks.count(), 1);
    EXPECT_EQ(titles(model.subtasks()->proxy()), QStringList({"Frames", "Pictures"}));
    later->setProgress(1, 4);
    EXPECT_GE(progress.count(), 1);
    // Compared with the task information, not with a fixed number, so the test does not depend on
    // how subtasks add up.
    EXPECT_EQ(model.totalProgress(), info->totalProgress());

    // Aborting only passes a request on to the task information; here the task ends later, through
    // `onFinished()`.
    model.abort();
    EXPECT_TRUE(info->isAbortRequested());

    // Separate spies can only count, so both signals write into one list to show their order. It
    // is connected just before the end and leaves out earlier emissions.
    QList<int> order; // 0 finishedChanged, 1 hasSubTakChanged
    QObject::connect(&model, &TaskModel::finishedChanged, &model, [&] { order.append(0); });
    QObject::connect(&model, &TaskModel::hasSubTakChanged, &model, [&] { order.append(1); });
    task->onFinished();
    EXPECT_TRUE(model.finished());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(order, QList<int>({0, 1}));
}

// `hasSubTask()` needs both a task that is not silent and a subtask that is not silent. The first
// half breaks the one condition, the second half the other, where the silent subtask still has its
// row in the source model.
TEST(TaskModelTest, SilentTasksAndSilentSubTasksShowNoSubTask)
{
    const TaskPtr silent = makeTask(QStringLiteral("Background"), true);
    silent->info()->addSubTask(QStringLiteral("Step"), QString(), QStringLiteral("step"));
    EXPECT_FALSE(TaskModel(silent->info(), nullptr).hasSubTask());

    const TaskPtr shown = makeTask(QStringLiteral("Shown"));
    TaskModel model(shown->info(), nullptr);
    shown->info()->addSubTask(makeTask(QStringLiteral("Quiet"), true)->info());
    EXPECT_EQ(model.subtasks()->model()->rowCount(), 1);
    EXPECT_FALSE(model.hasSubTask());
}

class TaskSchedulerModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tasks::registerTypes();
        // Without a delay, the tests waiting for `taskRemoved` do not have to sit one out.
        scheduler.setRemovalDelay(0);
    }

    TaskScheduler scheduler{8.0};
};

TEST_F(TaskSchedulerModelTest, WithoutSchedulerIsEmpty)
{
    TaskSchedulerModel model(nullptr, nullptr);
    EXPECT_EQ(model.tasks()->model()->rowCount(), 0);
    EXPECT_EQ(model.progress(), 0.0);
    EXPECT_FALSE(model.hasTasks());
}

TEST_F(TaskSchedulerModelTest, FollowsTheSchedulersTasks)
{
    const TaskPtr before = makeTask(QStringLiteral("Before"));
    // Added before the model is built, so it is listed from the start but its own start and
    // progress are not reported, as the counts below show.
    ASSERT_TRUE(scheduler.addTask(before));
    TaskSchedulerModel model(&scheduler, nullptr);
    QAbstractItemModelTester proxyTester(model.tasks()->proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy hasTasks(&model, &TaskSchedulerModel::hasTasksChanged);
    QSignalSpy progress(&model, &TaskSchedulerModel::progressModified);
    QSignalSpy started(&model, &TaskSchedulerModel::started);
    EXPECT_EQ(titles(model.tasks()->model()), QStringList({"Before"}));

    const TaskPtr silent = makeTask(QStringLiteral("Silent"), true);
    const TaskPtr after = makeTask(QStringLiteral("After"));
    ASSERT_TRUE(scheduler.addTask(silent));
    ASSERT_TRUE(scheduler.addTask(after));
    // One signal for each of the two additions, the silent one included, although it never shows
    // in the proxy.
    EXPECT_EQ(hasTasks.count(), 2);
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(model.tasks()->model()->rowCount(), 3);
    EXPECT_EQ(model.tasks()->proxy()->rowCount(), 2);
    EXPECT_TRUE(model.hasTasks());

    // Tasks added after construction report their start and progress.
    scheduler.start();
    // `wait()` only sees signals that arrive while it runs; the count covers a start already
    // reported before the wait began.
    ASSERT_TRUE(started.wait(5000) || started.count() > 0);
    // "Silent" and "After" make two; "Before" is not among them.
    EXPECT_EQ(started.count(), 2);
    progress.clear();
    after->info()->setProgress(1, 2);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_DOUBLE_EQ(model.progress(), scheduler.globalProgress());
    before->info()->setProgress(1, 2);
    // Still 1 from "After": the progress of "Before" is not passed on.
    EXPECT_EQ(progress.count(), 1);

    // The scheduler reporting a task twice still makes one row.
    emit scheduler.taskAdded(after->info()->uid());
    EXPECT_EQ(model.tasks()->model()->rowCount(), 3);
    // Two additions plus the repeated report make 3: the signal goes out even when no row is
    // added.
    EXPECT_EQ(hasTasks.count(), 3);

    // An identifier that is not listed changes no row but is reported.
    hasTasks.clear();
    progress.clear();
    emit scheduler.taskRemoved(987654321);
    EXPECT_EQ(model.tasks()->model()->rowCount(), 3);
    EXPECT_EQ(hasTasks.count(), 1);
    EXPECT_EQ(progress.count(), 1);

    // Finished tasks leave the list; their models stay until the list goes.
    QPointer<TaskModel> afterModel = taskModelAt(model.tasks()->model(), 2);
    QSignalSpy removed(&scheduler, &TaskScheduler::taskRemoved);
    after->onFinished();
    before->onFinished();
    ASSERT_TRUE(removed.wait(5000) || removed.count() > 0);
    // One wait may return after the first removal only, so this goes on until both are in; a
    // timeout fails the test instead of looping forever.
    while (removed.count() < 2)
        ASSERT_TRUE(removed.wait(5000));
    EXPECT_EQ(titles(model.tasks()->model()), QStringList({"Silent"}));
    EXPECT_EQ(model.tasks()->proxy()->rowCount(), 0);
    EXPECT_FALSE(model.hasTasks());
    ASSERT_TRUE(afterModel);
    EXPECT_TRUE(afterModel->finished());
    silent->onFinished();
    // Two removals are already counted, so the count cannot stand in here: the third has to arrive
    // through the event loop after `onFinished()` returns.
    ASSERT_TRUE(removed.wait(5000));
}

TEST_F(TaskSchedulerModelTest, ASilentTaskAloneIsNoTask)
{
    TaskSchedulerModel model(&scheduler, nullptr);
    // The silent task gets its row in the source model, yet `hasTasks()` stays false, so the two
    // must not be taken for the same question.
    ASSERT_TRUE(scheduler.addTask(makeTask(QStringLiteral("Quiet"), true)));
    EXPECT_EQ(model.tasks()->model()->rowCount(), 1);
    EXPECT_FALSE(model.hasTasks());
}

} // namespace
