/*
 * Checks what a ConcurrentTask reports through finished, result and its TaskInfo when the work
 * function returns, throws, records a failure, is aborted or is missing. The work runs on a pool
 * thread while finished arrives through the event loop of the test's thread, so the tests wait on
 * a QSignalSpy that is attached before the start. Some process events once more afterwards, to
 * catch a signal that comes twice or should not come.
 */
#include <concurrenttask/ConcurrentTask.h>

#include <veldratest/LogCapture.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace korv;

namespace {

// Starts the task and waits for its one `finished`.
void runToEnd(Task& task, QSignalSpy& finished)
{
    ASSERT_TRUE(task.start());
    // The count is looked at first because wait only notices a signal emitted while it is waiting.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
}

} // namespace

TEST(ConcurrentTask, ResultIsReadableInTheFinishedHandlerOnTheCreatingThread)
{
    // Atomic because the worker thread writes it and the test's thread reads it.
    std::atomic<QThread*> worker{nullptr};
    auto task = ConcurrentTask<int>::create([&worker](QSharedPointer<TaskInfo> info) {
        worker = QThread::currentThread();
        info->setProgress(1, 2);
        return 42;
    });
    EXPECT_EQ(task->result(), 0); // before the start: the default value

    // Neither the default 0 nor the expected 42, so a handler that never ran, or ran before the
    // value was stored, shows up.
    int seen = -1;
    QThread* handlerThread = nullptr;
    QObject::connect(task.data(), &Task::finished, task.data(), [&](quint64 uid) {
        EXPECT_EQ(uid, task->info()->uid());
        seen = task->result();
        handlerThread = QThread::currentThread();
    });
    QSignalSpy finished(task.data(), &Task::finished);
    runToEnd(*task, finished);
    // Gives a second finished the chance to arrive before the count is checked below.
    QCoreApplication::processEvents();

    EXPECT_EQ(seen, 42);
    EXPECT_EQ(handlerThread, QCoreApplication::instance()->thread());
    EXPECT_NE(worker.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(task->info()->result(), Tasks::Success);
    EXPECT_EQ(finished.count(), 1);
}

TEST(ConcurrentTask, AWorkFunctionThatReturnsAtOnceFinishesExactlyOnce)
{
    auto task = ConcurrentTask<bool>::create([](QSharedPointer<TaskInfo>) { return true; });
    QSignalSpy finished(task.data(), &Task::finished);
    runToEnd(*task, finished);
    // Later events and a second start change nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(task->start());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(task->result());
}

TEST(ConcurrentTask, WithoutAFunctionItLogsAndDoesNotStart)
{
    veldratest::LogCapture log;
    // A null function makes startTask log and return false, so no job is queued and finished has
    // no cause to come.
    auto task = ConcurrentTask<bool>::create(nullptr);
    QSignalSpy finished(task.data(), &Task::finished);
    EXPECT_FALSE(task->start());
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished.wait(100));
    ASSERT_EQ(log.find(QtCriticalMsg, QStringLiteral("ConcurrentTask: No function defined")).size(), 1);
    EXPECT_EQ(log.find(QtCriticalMsg, QStringLiteral("ConcurrentTask")).first().category, QStringLiteral("core.default"));
    EXPECT_FALSE(task->result());
}

TEST(ConcurrentTask, AnExceptionStaysInTheFutureAndTheTaskFinishesFailed)
{
    auto task = ConcurrentTask<int>::create([](QSharedPointer<TaskInfo>) -> int {
        // The return type is spelled out because a lambda that only throws would be deduced as
        // void and not fit a function returning int.
        throw std::runtime_error("broken");
    });
    QSignalSpy finished(task.data(), &Task::finished);
    runToEnd(*task, finished);
    // The future holds no value after a throw, so result falls back to 0, and the outcome still
    // unset is recorded as a failure.
    EXPECT_EQ(task->result(), 0);
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
}

TEST(ConcurrentTask, TheFunctionsOwnVerdictIsKept)
{
    auto task = ConcurrentTask<bool>::create([](QSharedPointer<TaskInfo> info) {
        // The outcome is recorded by the function itself, and the task must keep it along with its
        // text.
        info->setFailed(QStringLiteral("no input"));
        return false;
    });
    QSignalSpy finished(task.data(), &Task::finished);
    runToEnd(*task, finished);
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
    EXPECT_EQ(task->info()->message(), QStringLiteral("no input"));
    EXPECT_FALSE(task->result());
}

TEST(ConcurrentTask, AnAbortedWorkEndsAborted)
{
    auto task = ConcurrentTask<bool>::create([](QSharedPointer<TaskInfo> info) {
        // Aborting only sets a request; the work ends because it polls for it, here every 5 ms.
        while (!info->isAbortRequested())
            QThread::msleep(5);
        return false;
    });
    QSignalSpy finished(task.data(), &Task::finished);
    ASSERT_TRUE(task->start());
    task->abort();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(task->info()->result(), Tasks::Aborted);
}
