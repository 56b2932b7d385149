/*
 * Checks how a TaskInfo parent derives its outcome and progress from its sub-tasks, and how aborts
 * travel down the tree. A table drives the case where the parent follows its sub-tasks: each row
 * records outcomes in order and then looks at the parent's result, message and count of finished
 * signals. The tests after it cover the parent without that setting, where a failure or abort is
 * passed up at once and a success is not. The last test repeats the reporting from eight threads
 * on one shared parent.
 */
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QMetaEnum>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using korv::TaskInfo;
using korv::TaskInfoPtr;
using korv::Tasks::Result;
namespace Tasks = korv::Tasks;

namespace {

// How one sub-task ends in a table row. Ignoring errors discounts a failure only: an abort still
// reaches the parent, as the AbortedIgnoring row shows.
struct SubOutcome
{
    Result result; // NoResult: never records one
    bool ignoreErrors;
};

struct SyncCase
{
    const char* name;
    // The order matters, as the sub-tasks are ended from first to last and the position goes into
    // each message.
    std::vector<SubOutcome> subs;
    Result parentBefore; // recorded on the parent before the sub-tasks end
    Result expected;     // NoResult: the parent stays without outcome
    // The message of the sub-task that decides the outcome, such as "sub 1" for the second one, or
    // empty after plain success. It is not compared when expected is NoResult.
    const char* expectedText;
};

// Puts the zero-based index into the message, so that a row can tell which sub-task's text the
// parent took over.
void record(const TaskInfoPtr& info, Result result, int index)
{
    const QString text = QStringLiteral("sub %1").arg(index);
    info->setResult(result, text);
}

} // namespace

class SubTaskSync : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P(SubTaskSync, ParentOutcomeFollowsItsSubTasks)
{
    const SyncCase& c = GetParam();
    TaskInfo parent;
    QSignalSpy finished(&parent, &TaskInfo::finished);
    // Switched on while the parent is still empty, which must not finish it. The sub-tasks are
    // then all added before the first one ends, otherwise the parent could count itself complete
    // too early.
    parent.setSyncSuccessFromSubtasks(true);
    std::vector<TaskInfoPtr> subs;
    for (const SubOutcome& s : c.subs) {
        subs.push_back(parent.addSubTask("sub", QString(), QString()));
        subs.back()->setIgnoreErrors(s.ignoreErrors);
    }
    if (c.parentBefore != Tasks::NoResult)
        parent.setResult(c.parentBefore, "parent");
    // Taken after the parent's own result, so that a finished signal from that call is not counted
    // against the sub-tasks.
    const int before = finished.count();
    // A NoResult entry is left running, which is how the waiting rows keep the parent open.
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (c.subs[i].result != Tasks::NoResult)
            record(subs[i], c.subs[i].result, int(i));
    }
    // In the waiting rows the parent must keep the result it had and send no further finished
    // signal, even if one sub-task has already failed.
    if (c.expected == Tasks::NoResult) {
        EXPECT_EQ(parent.result(), c.parentBefore);
        EXPECT_EQ(finished.count(), before);
        return;
    }
    EXPECT_EQ(parent.result(), c.expected);
    EXPECT_EQ(parent.message(), c.expectedText);
    EXPECT_TRUE(parent.isFinished());
    // Recorded once, after the last sub-task (unless the failure stuck).
    EXPECT_LE(finished.count() - before, 1);
}

// A counted failure outranks an abort, and an abort outranks success. In FailureBeatsAbort sub 0
// aborts and sub 1 fails, so the parent ends as Failure with "sub 1". Among equal outcomes the
// first text wins, as in FirstFailureText. A failure already on the parent survives successful
// sub-tasks with its own text, but a failing sub-task replaces that text with "sub 0".
INSTANTIATE_TEST_SUITE_P(
    Table, SubTaskSync,
    ::testing::Values(
        SyncCase{"AllSucceed", {{Tasks::Success, false}, {Tasks::Success, false}}, Tasks::NoResult, Tasks::Success, ""},
        SyncCase{"OneFails", {{Tasks::Success, false}, {Tasks::Failure, false}}, Tasks::NoResult, Tasks::Failure, "sub 1"},
        SyncCase{"FirstFailureText", {{Tasks::Failure, false}, {Tasks::Failure, false}}, Tasks::NoResult, Tasks::Failure, "sub 0"},
        SyncCase{"IgnoredFailure", {{Tasks::Success, false}, {Tasks::Failure, true}}, Tasks::NoResult, Tasks::Success, ""},
        SyncCase{"IgnoredThenCounted", {{Tasks::Failure, true}, {Tasks::Failure, false}}, Tasks::NoResult, Tasks::Failure, "sub 1"},
        SyncCase{"Aborted", {{Tasks::Success, false}, {Tasks::Aborted, false}}, Tasks::NoResult, Tasks::Aborted, "sub 1"},
        SyncCase{"AbortedIgnoring", {{Tasks::Aborted, true}, {Tasks::Success, false}}, Tasks::NoResult, Tasks::Aborted, "sub 0"},
        SyncCase{"FailureBeatsAbort", {{Tasks::Aborted, false}, {Tasks::Failure, false}}, Tasks::NoResult, Tasks::Failure, "sub 1"},
        SyncCase{"IgnoredFailureAndAbort", {{Tasks::Failure, true}, {Tasks::Aborted, false}}, Tasks::NoResult, Tasks::Aborted, "sub 1"},
        SyncCase{"WaitsForEverySubTask", {{Tasks::Success, false}, {Tasks::NoResult, false}}, Tasks::NoResult, Tasks::NoResult, ""},
        SyncCase{"WaitsAlsoAfterAFailure", {{Tasks::Failure, false}, {Tasks::NoResult, false}}, Tasks::NoResult, Tasks::NoResult, ""},
        SyncCase{"ParentFailureSticks", {{Tasks::Success, false}, {Tasks::Success, false}}, Tasks::Failure, Tasks::Failure, "parent"},
        SyncCase{"ParentFailureThenSubTaskFailure", {{Tasks::Failure, false}}, Tasks::Failure, Tasks::Failure, "sub 0"}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

// Switching the setting on evaluates the sub-tasks that have already ended, so the order of the
// two steps does not matter. With no sub-tasks there is nothing to follow, and the parent stays
// without outcome instead of succeeding.
TEST(SubTaskSync, TurningSyncOnAfterTheSubTasksEndedRecordsAtOnceAndEmptyParentWaits)
{
    TaskInfo parent;
    auto a = parent.addSubTask("a", QString(), QString());
    a->setSucceeded(QString());
    EXPECT_EQ(parent.result(), Tasks::NoResult); // without sync a success is the owner's
    parent.setSyncSuccessFromSubtasks(true);
    EXPECT_EQ(parent.result(), Tasks::Success);

    TaskInfo empty;
    empty.setSyncSuccessFromSubtasks(true);
    EXPECT_EQ(empty.result(), Tasks::NoResult);
}

// Without sync the parent does not wait for the remaining sub-tasks: the first counted failure
// becomes its result immediately.
TEST(SubTaskPropagation, WithoutSyncEverySubTaskReportsFailureOrAbort)
{
    // Sub-tasks made by title (parts of the parent's own work) and added
    // informations (steps of their own) alike.
    const std::function<TaskInfoPtr(TaskInfo&)> makers[] = {
        [](TaskInfo& parent) { return parent.addSubTask("part", QString(), QString()); },
        [](TaskInfo& parent) {
            // The information exists before it has a parent, so this maker goes through the
            // overload that takes a pointer. Both ways must pass outcomes up alike.
            TaskInfoPtr info(new TaskInfo);
            parent.addSubTask(info);
            return info;
        },
    };
    for (const auto& make : makers) {
        TaskInfo parent;
        QSignalSpy finished(&parent, &TaskInfo::finished);
        // The flag is set before any outcome is recorded, because the parent reacts at the moment
        // a sub-task fails.
        auto step = [&](bool ignoreErrors) {
            TaskInfoPtr info = make(parent);
            info->setIgnoreErrors(ignoreErrors);
            return info;
        };
        auto ignoring = step(true);
        auto counted = step(false);
        auto other = step(false);
        auto succeeding = step(false);
        succeeding->setSucceeded(QString());
        ignoring->setFailed("not counted");
        EXPECT_EQ(parent.result(), Tasks::NoResult) << "a success is the owner's to record";
        counted->setFailed("disk full");
        EXPECT_EQ(parent.result(), Tasks::Failure);
        EXPECT_EQ(parent.message(), "disk full");
        // An abort coming after a failure changes neither the result nor the signal count, so
        // finished has still been sent exactly once.
        other->setResult(Tasks::Aborted, QString());
        EXPECT_EQ(parent.result(), Tasks::Failure);
        EXPECT_EQ(finished.count(), 1);
        // The owner's later success does not hide the failure.
        parent.setSucceeded(QString());
        EXPECT_EQ(parent.result(), Tasks::Failure);
        EXPECT_EQ(parent.firstMessage(), "disk full");

        TaskInfo second;
        TaskInfoPtr aborted = make(second);
        aborted->setResult(Tasks::Aborted, "stopped");
        EXPECT_EQ(second.result(), Tasks::Aborted);
        // The owner's success may still follow an abort; a failure never yields.
        second.setSucceeded("done");
        EXPECT_EQ(second.result(), Tasks::Success);
    }
}

// An abort request goes down through all levels, and the parent remembers it for sub-tasks added
// afterwards.
TEST(SubTaskPropagation, AbortReachesEverySubTaskAlsoLaterOnes)
{
    TaskInfo parent;
    auto existing = parent.addSubTask("a", QString(), QString());
    auto nested = existing->addSubTask("b", QString(), QString());
    // Watches the grandchild, to show that the request passes through the level between and
    // arrives there once, not once per level.
    QSignalSpy nestedAbort(nested.data(), &TaskInfo::abortRequested);
    parent.abort();
    EXPECT_TRUE(existing->isAbortRequested());
    EXPECT_TRUE(nested->isAbortRequested());
    EXPECT_EQ(nestedAbort.count(), 1);
    // Created after the abort and without a parent, so it can learn of the request only from being
    // added.
    TaskInfoPtr later(new TaskInfo);
    parent.addSubTask(later);
    EXPECT_TRUE(later->isAbortRequested());
}

// Adding the same pointer again or a null pointer does nothing: the list keeps one entry and
// subTaskAdded is sent once. A parent also refuses an information that already belongs to another
// one.
TEST(SubTasks, AddingAnExistingInformation)
{
    TaskInfo parent;
    QSignalSpy added(&parent, &TaskInfo::subTaskAdded);
    TaskInfoPtr step(new TaskInfo);
    step->setInfo("Step", QString(), "step", false);
    parent.addSubTask(step);
    parent.addSubTask(step);
    parent.addSubTask(TaskInfoPtr());
    ASSERT_EQ(parent.subTasks().size(), 1);
    EXPECT_EQ(parent.subTasks().first(), step);
    EXPECT_EQ(added.count(), 1);
    // A sub-task belongs to one parent.
    TaskInfo other;
    other.addSubTask(step);
    EXPECT_TRUE(other.subTasks().isEmpty());
}

// Progress of a parent is the sum of weight times fraction, divided by the sum of the weights. A
// leaf's fraction is kept between 0 and 1: 9 of 4 gives 1.0, and a total of zero gives 0.0 instead
// of a division by zero.
TEST(Progress, WeightedSumOfSubTaskFractions)
{
    TaskInfo leaf;
    EXPECT_EQ(leaf.progress(), 0.0);
    leaf.setProgress(1, 4);
    EXPECT_EQ(leaf.progress(), 0.25);
    leaf.setProgress(9, 4);
    EXPECT_EQ(leaf.progress(), 1.0);
    leaf.setProgress(3, 0);
    EXPECT_EQ(leaf.progress(), 0.0);

    TaskInfo parent;
    QSignalSpy progress(&parent, &TaskInfo::progressChanged);
    auto a = parent.addSubTask("a", QString(), QString());
    auto b = parent.addSubTask("b", QString(), QString());
    auto c = parent.addSubTask("c", QString(), QString());
    // Sub-task a keeps its default weight of 1, so the weights add up to 1 + 50 + 49 = 100.
    b->setWeight(50);
    c->setWeight(49);
    EXPECT_EQ(parent.progress(), 0.0);
    a->setProgress(1, 2);  // 1 × 0.5
    b->setProgress(1, 10); // 50 × 0.1
    EXPECT_DOUBLE_EQ(parent.progress(), (0.5 + 5.0) / 100.0);
    // The integer form counts 100 steps per unit of weight: a total weight of 100 gives 10000, and
    // 0.5 + 5.0 gives 550.
    EXPECT_EQ(parent.totalProgress(), 10000u);
    EXPECT_EQ(parent.currentProgress(), 550u);
    c->setSucceeded("x"); // a finished sub-task is done
    EXPECT_DOUBLE_EQ(parent.progress(), (0.5 + 5.0 + 49.0) / 100.0);
    ASSERT_FALSE(progress.isEmpty());
    // The signal carries the current and the total value. The finished c adds 49 × 100 = 4900 to
    // the 550, although it never reported progress itself.
    EXPECT_EQ(progress.last().at(0).toULongLong(), 5450u);
    EXPECT_EQ(progress.last().at(1).toULongLong(), 10000u);

    // Weights of zero everywhere give no progress; nested trees add up.
    TaskInfo zero;
    auto z = zero.addSubTask("z", QString(), QString());
    z->setWeight(0);
    z->setProgress(1, 1);
    EXPECT_EQ(zero.progress(), 0.0);
    TaskInfo root;
    auto mid = root.addSubTask("mid", QString(), QString());
    auto deep = mid->addSubTask("deep", QString(), QString());
    // One change two levels down must reach the root as a single signal, not one for each level.
    QSignalSpy rootProgress(&root, &TaskInfo::progressChanged);
    deep->setProgress(3, 4);
    EXPECT_EQ(root.progress(), 0.75);
    EXPECT_EQ(rootProgress.count(), 1);
}

// The names are registered first, as the lookups by text below depend on it. Each alias name must
// lead to the same meta type as the C++ type.
TEST(TasksNamespace, EnumsHaveMetaObjectsAndTypesRegister)
{
    korv::Tasks::registerTypes();
    EXPECT_STREQ(QMetaEnum::fromType<Result>().valueToKey(Tasks::Aborted), "Aborted");
    EXPECT_STREQ(QMetaEnum::fromType<Tasks::State>().valueToKey(Tasks::Waiting), "Waiting");
    EXPECT_TRUE(QMetaType::fromName("korv::TaskInfoPtr").isValid());
    EXPECT_EQ(QMetaType::fromName("korv::TaskInfoPtr"), QMetaType::fromType<TaskInfoPtr>());
    EXPECT_EQ(QMetaType::fromName("korv::TaskPtr"), QMetaType::fromType<korv::TaskPtr>());
}

// Each worker owns one sub-task but shares the parent, its metrics and its result with the other
// seven.
TEST(TaskInfoThreads, EightWorkersReportOnOneInformation)
{
    // Also run in the sanitizer build (-DVELDRA_SANITIZE=ON).
    TaskInfoPtr info(new TaskInfo);
    info->setSyncSuccessFromSubtasks(true);
    std::vector<TaskInfoPtr> subs;
    for (int w = 0; w < 8; ++w)
        subs.push_back(info->addSubTask(QString::number(w), QString(), QString()));
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        // The pointers are captured by value, so each thread holds its own reference to both
        // informations while it runs.
        workers.emplace_back([info, sub = subs[w], w] {
            for (int i = 1; i <= 3000; ++i) {
                sub->setProgress(i, 3000);
                // Reading and raising the counter happen inside one callback. If two workers'
                // edits could overlap, increments would be lost and a counter would end below
                // 3000.
                info->editMetrics([w](QVariantMap& m) {
                    const QString key = QString::number(w);
                    m[key] = m.value(key).toInt() + 1;
                });
                (void)info->progress();
                (void)info->currentProgress();
                // True at 1000, 2000 and 3000, which gives the three chunks per sub-task counted
                // at the end. They change the tree while other threads read its progress.
                if (i % 1000 == 0)
                    sub->addSubTask("chunk", QString(), QString())->setSucceeded(QString());
            }
            if (w == 5)
                sub->setFailed("worker 5");
            else
                sub->setSucceeded(QString());
            info->setSucceeded("all"); // may come first, but never undoes the failure
        });
    }
    // The results are final only after every worker has been joined.
    for (auto& t : workers)
        t.join();
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(info->metrics().value(QString::number(w)).toInt(), 3000);
    EXPECT_EQ(info->result(), Tasks::Failure);
    EXPECT_EQ(info->message(), "worker 5");
    // The failed sub-task counts as done too, so the parent reaches exactly 1.0.
    EXPECT_EQ(info->progress(), 1.0);
    for (const auto& sub : subs)
        EXPECT_EQ(sub->subTasks().size(), 3);
}
