/*
 * Exercises a task information on its own, without a scheduler. The tests drive it through its
 * public setters and compare the stored state with the signals that spies have counted. Between
 * them they cover which outcomes replace others, what is emitted on repeated calls, and concurrent
 * reporting from several threads.
 */
#include <tasks/TaskInfo.h>

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using korv::TaskInfo;
using korv::Tasks::Result;

TEST(TaskInfo, RecordsOutcomeAndKeepsAFailure)
{
    TaskInfo info;
    QSignalSpy finished(&info, &TaskInfo::finished);
    EXPECT_EQ(info.state(), korv::Tasks::Waiting);
    EXPECT_EQ(info.result(), korv::Tasks::NoResult);

    info.start();
    EXPECT_EQ(info.state(), korv::Tasks::Running);
    EXPECT_TRUE(info.startTime().isValid());

    info.setFailed("first");
    EXPECT_EQ(info.result(), korv::Tasks::Failure);
    EXPECT_TRUE(info.isFinished());
    info.setSucceeded("later");
    EXPECT_EQ(info.result(), korv::Tasks::Failure);
    EXPECT_EQ(info.message(), "first");
    EXPECT_FALSE(info.isSuccess());
    // From here three more calls try to get past the failure by other routes: the boolean form, an
    // explicit success or abort, and NoResult.
    info.setResult(true, "ignored");
    EXPECT_EQ(info.result(), korv::Tasks::Failure);
    info.setResult(korv::Tasks::Success, "ignored");
    info.setResult(korv::Tasks::Aborted, "ignored");
    info.setResult(korv::Tasks::NoResult, "ignored");
    EXPECT_EQ(info.result(), korv::Tasks::Failure);
    EXPECT_EQ(info.message(), "first");
    info.setFailed("second");
    EXPECT_EQ(info.message(), "second");
    EXPECT_EQ(info.firstMessage(), "first");
    // One signal for "first" and one for "second"; the attempts in between recorded nothing and so
    // emitted nothing.
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), info.uid());
    EXPECT_EQ(finished.at(1).at(1).value<Result>(), korv::Tasks::Failure);
}

TEST(TaskInfo, SetResultKeepsTheTextOnlyForAFailure)
{
    TaskInfo ok;
    ok.setResult(true, "error text");
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.message(), QString());
    ok.setSucceeded("done");
    EXPECT_EQ(ok.message(), "done");
    // Success is not sticky: a failure reported afterwards still replaces it.
    ok.setFailed("broken");
    EXPECT_EQ(ok.result(), korv::Tasks::Failure);

    TaskInfo failed;
    failed.setResult(false, "error text");
    EXPECT_EQ(failed.result(), korv::Tasks::Failure);
    EXPECT_EQ(failed.message(), "error text");
}

TEST(TaskInfo, ProgressAbortSubTasksAndMetrics)
{
    TaskInfo info;
    QSignalSpy progress(&info, &TaskInfo::progressChanged);
    QSignalSpy abortSpy(&info, &TaskInfo::abortRequested);
    QSignalSpy added(&info, &TaskInfo::subTaskAdded);

    info.setProgress(1, 3);
    info.setProgress(1, 3);
    // Checked before any sub-task exists, since adding one also emits progressChanged and makes
    // the totals follow the sub-tasks.
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(info.currentProgress(), 1u);
    EXPECT_EQ(info.totalProgress(), 3u);

    EXPECT_FALSE(info.isAbortRequested());
    info.abort();
    // The repeated request must not emit again, hence the count of 1 below.
    info.abort();
    EXPECT_TRUE(info.isAbortRequested());
    EXPECT_EQ(abortSpy.count(), 1);

    auto first = info.addSubTask("First", QString(), "a");
    auto second = info.addSubTask("Second", QString(), "b");
    ASSERT_EQ(info.subTasks().size(), 2);
    EXPECT_EQ(info.subTasks().at(0), first);
    EXPECT_EQ(info.subTasks().at(1), second);
    EXPECT_EQ(second->title(), "Second");
    EXPECT_EQ(second->id(), "b");
    EXPECT_NE(first->uid(), second->uid());
    EXPECT_EQ(added.count(), 2);

    info.editMetrics([](QVariantMap& m) { m["count"] = 3; });
    // The second edit works on the same map: "count" is overwritten and "kind" is added beside it.
    info.editMetrics([](QVariantMap& m) { m["count"] = 4; m["kind"] = "las"; });
    EXPECT_EQ(info.metrics().value("count").toInt(), 4);
    EXPECT_EQ(info.metrics().value("kind").toString(), "las");
}

TEST(TaskInfo, IsSafeToReportFromSeveralThreads)
{
    TaskInfo info;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&info, w] {
            for (int i = 0; i < 2000; ++i) {
                info.setProgress(i, 2000);
                // Reading and writing back happen inside one edit, under the lock. Each worker has
                // its own key, yet all four change the same map, so a lost update would leave some
                // count below 2000.
                info.editMetrics([w](QVariantMap& m) { m[QString::number(w)] = m.value(QString::number(w)).toInt() + 1; });
                // True for i = 0, 500, 1000 and 1500: four sub-tasks per worker, 16 in all.
                if (i % 500 == 0)
                    info.addSubTask(QString::number(w), QString(), QString());
            }
            info.setSucceeded(QString());
        });
    }
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(info.subTasks().size(), 16);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(info.metrics().value(QString::number(w)).toInt(), 2000);
    // The sub-tasks have no outcome, but without synchronisation that does not keep the owner's
    // success from standing.
    EXPECT_TRUE(info.isSuccess());
    // Sub-tasks made on worker threads live in the task information's thread.
    for (const auto& sub : info.subTasks())
        EXPECT_EQ(sub->thread(), info.thread());
}
