#include <core/CoreTasks.h>

#include <tasks/TaskScheduler.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// The priorities and queues the core gives its operations.
constexpr TaskScheduler::Priority OpenPriority = 3;
constexpr TaskScheduler::Priority ImportPriority = 2;
const QString ImportQueue = QStringLiteral("import-flight");

TEST(CoreTasks, AnOpenTaskHandsItsRobotToTheFinishedHandlerOnTheMainThread)
{
    TaskScheduler scheduler(8.0);
    QThread* mainThread = QCoreApplication::instance()->thread();
    QSharedPointer<RobotTask> task = RobotTask::create([mainThread](QSharedPointer<TaskInfo> info) -> Robot* {
        auto* robot = new Robot();
        robot->moveToThread(mainThread);
        info->setProgress(1, 1);
        return robot;
    });
    task->info()->setInfo(QStringLiteral("Open flight"), QString(), QStringLiteral("open_flight"), false);
    EXPECT_EQ(task->result(), nullptr); // before it ran

    QPointer<Robot> seen;
    bool onMainThread = false;
    QObject::connect(task.data(), &Task::finished, task.data(), [&] {
        seen = task->result();
        onMainThread = QThread::currentThread() == mainThread && seen && seen->thread() == mainThread;
    });
    QSignalSpy finished(task.data(), &Task::finished);
    ASSERT_TRUE(scheduler.addTask(task, OpenPriority, QString()));
    EXPECT_EQ(task->result(), nullptr); // queued, not started
    scheduler.start();
    ASSERT_TRUE(finished.wait(10000));

    ASSERT_FALSE(seen.isNull());
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(task->info()->result(), Tasks::Success);
    delete seen.data();
}

TEST(CoreTasks, StopAndWaitForFinishedReturnWhileAConcurrentTaskRuns)
{
    TaskScheduler scheduler(8.0);
    QSemaphore running;
    QSemaphore gate;
    auto busy = BoolTask::create([&](QSharedPointer<TaskInfo>) {
        running.release();
        gate.acquire(); // held until the main thread waits in waitForFinished
        return true;
    });
    auto later = BoolTask::create([](QSharedPointer<TaskInfo>) { return true; });
    QSignalSpy busyFinished(busy.data(), &Task::finished);
    ASSERT_TRUE(scheduler.addTask(busy, ImportPriority, ImportQueue));
    ASSERT_TRUE(scheduler.addTask(later, ImportPriority, ImportQueue)); // waits for the queue
    scheduler.start();
    while (!running.tryAcquire(1, 10))
        QCoreApplication::processEvents();

    scheduler.stop();
    // Released from the event loop that waitForFinished turns.
    QTimer::singleShot(0, [&gate] { gate.release(); });
    scheduler.waitForFinished();

    EXPECT_EQ(busyFinished.count(), 1);
    EXPECT_TRUE(busy->result());
    EXPECT_EQ(later->info()->state(), Tasks::Waiting); // nothing starts after stop
    EXPECT_FALSE(later->result());
}

// Every type the core runs gives a default value before its task ran and the
// work function's value once it finished.
template <typename T>
struct Values;
template <>
struct Values<bool>
{
    static bool make() { return true; }
};
template <>
struct Values<FlightDescriptorData>
{
    static FlightDescriptorData make() { return FlightDescriptorData(QStringLiteral("u1")); }
};
template <>
struct Values<QList<FlightDescriptorData>>
{
    static QList<FlightDescriptorData> make()
    {
        return {FlightDescriptorData(QStringLiteral("u1")), FlightDescriptorData(QStringLiteral("u2"))};
    }
};

bool same(bool a, bool b) { return a == b; }
bool same(const FlightDescriptorData& a, const FlightDescriptorData& b) { return a.uuid() == b.uuid(); }
bool same(const QList<FlightDescriptorData>& a, const QList<FlightDescriptorData>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i]))
            return false;
    }
    return true;
}

template <typename T>
class CoreTaskTypes : public ::testing::Test
{
};
using TaskValueTypes = ::testing::Types<bool, FlightDescriptorData, QList<FlightDescriptorData>>;
TYPED_TEST_SUITE(CoreTaskTypes, TaskValueTypes);

TYPED_TEST(CoreTaskTypes, DefaultBeforeTheRunValueInTheFinishedHandler)
{
    auto task = ConcurrentTask<TypeParam>::create([](QSharedPointer<TaskInfo>) { return Values<TypeParam>::make(); });
    EXPECT_TRUE(same(task->result(), TypeParam()));
    bool matched = false;
    QObject::connect(task.data(), &Task::finished, task.data(),
                     [&] { matched = same(task->result(), Values<TypeParam>::make()); });
    QSignalSpy finished(task.data(), &Task::finished);
    ASSERT_TRUE(task->start());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(matched);
}

} // namespace
