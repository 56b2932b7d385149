/*
 * Drives the scheduler with tasks whose end the test controls, and checks the order in which they
 * started. Such a task writes its name to a journal when started and runs until the test calls
 * end(); settle() turns the event loop in between, because the scheduler starts tasks from there.
 * Further tests check Task's own finishing rules, and the last one uses real pool work to show
 * that waiting keeps delivering events.
 */
#include <tasks/Task.h>
#include <tasks/TaskScheduler.h>

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using korv::Task;
using korv::TaskPtr;
using korv::TaskScheduler;
namespace Tasks = korv::Tasks;

namespace {

// What the tasks of one test did, in order.
struct Journal
{
    QStringList started;
    // Counts tasks that answered true to their start and have not been ended, so a refused start
    // does not enter it.
    int running = 0;
    int mostRunning = 0;
    QHash<QString, int> runningPerQueue;
};

// A task whose work the test ends by hand.
class ManualTask : public Task
{
public:
    // Resources default to 0, so capacity plays no part unless a test asks for it.
    ManualTask(Journal* journal, QString name, double resources = 0.0, bool startResult = true)
        : m_journal(journal), m_name(std::move(name)), m_startResult(startResult)
    {
        info()->setInfo(m_name, QString(), m_name, false);
        info()->setResources(resources);
    }

    // The default NoResult records nothing and leaves the outcome to onFinished: Aborted if an
    // abort was requested, otherwise Success. Call it only after a start that answered true, as it
    // takes back that start's count.
    void end(Tasks::Result result = Tasks::NoResult)
    {
        --m_journal->running;
        info()->setResult(result, m_name);
        onFinished();
    }

protected:
    bool startTask() override
    {
        // Written before the answer is given, so a task that refuses to start still shows up in
        // the journal.
        m_journal->started << m_name;
        if (m_startResult)
            m_journal->mostRunning = qMax(m_journal->mostRunning, ++m_journal->running);
        return m_startResult;
    }

private:
    // Not owned; the tests declare the journal before the tasks, so it outlives them.
    Journal* m_journal;
    QString m_name;
    bool m_startResult;
};

// The raw pointer gives access to end(), which TaskPtr does not offer; it is valid as long as the
// shared pointer holds the task.
struct Made
{
    TaskPtr task;
    ManualTask* manual;
};

Made make(Journal& journal, const QString& name, double resources = 0.0, bool startResult = true)
{
    auto* manual = new ManualTask(&journal, name, resources, startResult);
    return {TaskPtr(manual), manual};
}

// Lets queued starts and removals happen.
void settle()
{
    // The second round picks up what the first one queued, such as the dispatch that follows a
    // task's end. It does not wait for timers, so with the default delay finished tasks stay
    // listed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(TaskScheduler, HigherPriorityFirstThenFirstInFirstOut)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    const struct
    {
        const char* name;
        int priority;
    } order[] = {{"a0", 0}, {"b3", 3}, {"c2", 2}, {"d3", 3}, {"e0", 0}, {"f2", 2}};
    std::vector<Made> tasks;
    for (const auto& o : order) {
        tasks.push_back(make(journal, o.name));
        ASSERT_TRUE(scheduler.addTask(tasks.back().task, o.priority, QString()));
    }
    settle();
    EXPECT_TRUE(journal.started.isEmpty()) << "nothing starts before start()";
    scheduler.start();
    settle();
    // Priority 3 gives b3 and d3, 2 gives c2 and f2, 0 gives a0 and e0, each pair in the order
    // added. With no named queue and no resources, one dispatch starts all six.
    EXPECT_EQ(journal.started, QStringList({"b3", "d3", "c2", "f2", "a0", "e0"}));
}

TEST(TaskScheduler, NamedQueueRunsOneTaskAtATime)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    scheduler.start();
    Made first = make(journal, "first");
    Made low = make(journal, "low");
    Made high = make(journal, "high");
    Made other = make(journal, "other-queue");
    Made free = make(journal, "default");
    scheduler.addTask(first.task, 0, "mapping");
    // Lets "first" occupy the queue before "high" is added, which would otherwise overtake it.
    settle();
    scheduler.addTask(low.task, 0, "mapping");
    scheduler.addTask(high.task, 3, "mapping");
    scheduler.addTask(other.task, 0, "import-flight");
    scheduler.addTask(free.task, 0, QString());
    settle();
    // "high" is considered first but its queue is busy, and that does not hold back the two tasks
    // outside the queue.
    EXPECT_EQ(journal.started, QStringList({"first", "other-queue", "default"}));
    first.manual->end();
    settle();
    EXPECT_EQ(journal.started.mid(3), QStringList({"high"}));
    // A failed task must free its queue just as a successful one does.
    high.manual->end(Tasks::Failure);
    settle();
    EXPECT_EQ(journal.started.mid(4), QStringList({"low"}));
    EXPECT_EQ(low.task->info()->state(), Tasks::Running);
}

TEST(TaskScheduler, CapacityCountsResourcesAndABigTaskIsNotPassedOver)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    Made five = make(journal, "five", 5);
    Made fiveAgain = make(journal, "five-again", 5);
    Made two = make(journal, "two", 2);
    Made zero = make(journal, "zero", 0);
    Made huge = make(journal, "huge", 20);
    for (const Made* m : {&five, &fiveAgain, &two, &zero})
        scheduler.addTask(m->task, 0, QString());
    scheduler.start();
    settle();
    // "two" would fit, but waits behind "five-again", which does not.
    EXPECT_EQ(journal.started, QStringList({"five", "zero"}));
    five.manual->end();
    settle();
    // Once "five" has ended, both fit: 5 + 2 = 7 of 8.
    EXPECT_EQ(journal.started.mid(2), QStringList({"five-again", "two"}));

    // More than the whole capacity: runs once nothing else takes resources.
    scheduler.addTask(huge.task, 3, QString());
    settle();
    // Still four: 7 in use plus 20 is over 8, and two tasks are taking resources.
    EXPECT_EQ(journal.started.size(), 4);
    fiveAgain.manual->end();
    settle();
    // "two" still takes 2, so the oversized task goes on waiting despite its higher priority.
    EXPECT_EQ(journal.started.size(), 4);
    two.manual->end();
    settle();
    // "zero" is still running at this point, but it takes no resources and so does not stand in
    // the way.
    EXPECT_EQ(journal.started.mid(4), QStringList({"huge"}));

    // Named queues share the capacity.
    Journal other;
    TaskScheduler shared(8.0);
    shared.start();
    Made mapping = make(other, "mapping", 5);
    Made import = make(other, "import", 4);
    shared.addTask(mapping.task, 0, "mapping");
    shared.addTask(import.task, 3, QString());
    settle();
    // Priority 3 puts "import" first with 4; "mapping" would make 9 of 8 and waits, although its
    // own queue is free.
    EXPECT_EQ(other.started, QStringList({"import"}));
    import.manual->end();
    settle();
    EXPECT_EQ(other.started, QStringList({"import", "mapping"}));
}

TEST(TaskScheduler, AbortOfAWaitingTaskEndsItWithAborted)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    // Removal without delay lets the test see all three tasks leave the list.
    scheduler.setRemovalDelay(0);
    scheduler.start();
    Made busy = make(journal, "busy");
    Made waiting = make(journal, "waiting");
    Made fromThread = make(journal, "from-thread");
    scheduler.addTask(busy.task, 0, "mapping");
    scheduler.addTask(waiting.task, 0, "mapping");
    scheduler.addTask(fromThread.task, 0, "mapping");
    settle();
    QSignalSpy finished(waiting.task.data(), &Task::finished);
    QSignalSpy removed(&scheduler, &TaskScheduler::taskRemoved);
    waiting.task->abort();
    // No event loop turn is needed: on the scheduler's own thread the abort ends the waiting task
    // within the call.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), waiting.task->info()->uid());
    EXPECT_EQ(waiting.task->info()->result(), Tasks::Aborted);

    // An abort asked from a worker thread reaches the scheduler queued.
    QSignalSpy threadFinished(fromThread.task.data(), &Task::finished);
    // The join returns once the request is recorded, but the scheduler's handler runs only when
    // the wait below turns the event loop.
    std::thread([info = fromThread.task->info()] { info->abort(); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return threadFinished.count() == 1; }, 2000));
    EXPECT_EQ(fromThread.task->info()->result(), Tasks::Aborted);

    busy.manual->end();
    settle();
    // Freeing the queue must not start either aborted task, though both were next in line.
    EXPECT_EQ(journal.started, QStringList({"busy"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scheduler.tasks().isEmpty(); }, 2000));
    EXPECT_EQ(removed.count(), 3);
    // Checked again at the end, so that neither the dispatch nor the removal has finished the task
    // a second time.
    EXPECT_EQ(finished.count(), 1);
}

TEST(TaskScheduler, AbortOfARunningTaskIsItsWorksToHonour)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    scheduler.start();
    Made running = make(journal, "running");
    // Stands in for work that reacts to an abort. It is connected before the scheduler's own
    // handler, which then finds the entry already ended and does nothing.
    QObject::connect(running.task->info().data(), &korv::TaskInfo::abortRequested, running.manual,
                     [m = running.manual] { m->end(); });
    QSignalSpy finished(running.task.data(), &Task::finished);
    scheduler.addTask(running.task, 0, QString());
    settle();
    running.task->abort();
    EXPECT_EQ(finished.count(), 1);
    // end() passed no result, so Aborted comes from the pending abort request.
    EXPECT_EQ(running.task->info()->result(), Tasks::Aborted);
}

TEST(TaskScheduler, AFalseStartRecordsFailureAndFreesTheQueue)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    scheduler.start();
    // The last argument makes startTask answer false, and priority 3 makes this the first task
    // tried.
    Made broken = make(journal, "broken", 0, false);
    Made next = make(journal, "next");
    QSignalSpy finished(broken.task.data(), &Task::finished);
    scheduler.addTask(broken.task, 3, "import-flight");
    // Passed over in the dispatch that tries "broken", since the queue is claimed by then; the
    // failed start then asks for the dispatch that runs this one.
    scheduler.addTask(next.task, 0, "import-flight");
    settle();
    EXPECT_EQ(broken.task->info()->result(), Tasks::Failure);
    EXPECT_FALSE(broken.task->info()->message().isEmpty());
    EXPECT_EQ(finished.count(), 1);
    settle();
    EXPECT_EQ(journal.started, QStringList({"broken", "next"}));
}

TEST(Task, FinishedExactlyOnceAndOutcomeWhenNoneRecorded)
{
    TaskPtr plain = Task::create();
    QSignalSpy finished(plain.data(), &Task::finished);
    EXPECT_TRUE(plain->start());
    // A second start is refused and leaves the task running.
    EXPECT_FALSE(plain->start());
    EXPECT_EQ(plain->info()->state(), Tasks::Running);
    plain->onFinished();
    plain->onFinished();
    // An outcome recorded after the end does not make the task emit finished again.
    plain->info()->setFailed("late");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), plain->info()->uid());

    TaskPtr ok = Task::create();
    // Ended without a start and without an outcome: onFinished fills in Success.
    ok->onFinished();
    EXPECT_EQ(ok->info()->result(), Tasks::Success);

    TaskPtr aborted = Task::create();
    aborted->abort();
    aborted->onFinished();
    EXPECT_EQ(aborted->info()->result(), Tasks::Aborted);

    // An owner that ends the task from its information's outcome.
    TaskPtr owned = Task::create();
    QSignalSpy ownedFinished(owned.data(), &Task::finished);
    // The information emits finished for each recorded failure, so onFinished is called twice here
    // while the task itself must emit once.
    QObject::connect(owned->info().data(), &korv::TaskInfo::finished, owned.data(), &Task::onFinished);
    owned->info()->setFailed("first");
    owned->info()->setFailed("second");
    EXPECT_EQ(ownedFinished.count(), 1);
    EXPECT_EQ(owned->info()->result(), Tasks::Failure);
}

TEST(TaskScheduler, AddingEmitsInOrderAndRefusesWhatCannotRun)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    QStringList events;
    QObject::connect(&scheduler, &TaskScheduler::aboutToAddTask, [&](const TaskPtr& t) {
        events << "about " + t->info()->title();
        // While aboutToAddTask is emitted the task is not listed yet; by taskAdded it is, which
        // the next handler relies on when it looks the title up.
        EXPECT_TRUE(scheduler.task(t->info()->uid()).isNull());
    });
    QObject::connect(&scheduler, &TaskScheduler::taskAdded, [&](korv::TaskId uid) {
        events << "added " + scheduler.task(uid)->info()->title();
    });
    Made a = make(journal, "a");
    EXPECT_TRUE(scheduler.addTask(a.task, 0, QString()));
    EXPECT_EQ(events, QStringList({"about a", "added a"}));
    EXPECT_FALSE(scheduler.addTask(a.task, 0, QString()));
    EXPECT_FALSE(scheduler.addTask(TaskPtr(), 0, QString()));
    Made started = make(journal, "started");
    // Started by hand, outside the scheduler, so its state is no longer Waiting and adding it must
    // fail.
    started.task->start();
    EXPECT_FALSE(scheduler.addTask(started.task, 0, QString()));
    scheduler.stop();
    Made late = make(journal, "late");
    EXPECT_FALSE(scheduler.addTask(late.task, 0, QString()));
    // Still only the two events for "a": none of the refusals emitted anything.
    EXPECT_EQ(events.size(), 2);
    scheduler.start(); // a stopped scheduler stays stopped
    settle();
    // "a" was accepted but never runs, since stop() came before start(); the single entry is the
    // start made by hand.
    EXPECT_EQ(journal.started, QStringList({"started"}));
}

TEST(TaskScheduler, ListsSilentTasksApartAndAveragesProgress)
{
    Journal journal;
    TaskScheduler scheduler(8.0);
    scheduler.setRemovalDelay(50);
    scheduler.start();
    Made shown = make(journal, "shown");
    Made silent = make(journal, "silent");
    // Replaces the information set by the constructor, which made the task non-silent.
    silent.task->info()->setInfo("silent", QString(), "silent", true);
    scheduler.addTask(shown.task, 0, QString());
    scheduler.addTask(silent.task, 0, QString());
    EXPECT_EQ(scheduler.tasks().size(), 2);
    ASSERT_EQ(scheduler.nonSilentTasks().size(), 1);
    EXPECT_EQ(scheduler.nonSilentTasks().first(), shown.task);
    EXPECT_EQ(scheduler.task(silent.task->info()->uid()), silent.task);
    EXPECT_TRUE(scheduler.task(123456789).isNull());
    EXPECT_EQ(scheduler.globalProgress(), 0.0);
    settle();
    shown.task->info()->setProgress(1, 4);
    silent.task->info()->setProgress(4, 4);
    // Only the shown task counts, 1 / 4; including the silent one at 4 / 4 would give 0.625.
    EXPECT_EQ(scheduler.globalProgress(), 0.25);
    QSignalSpy removed(&scheduler, &TaskScheduler::taskRemoved);
    shown.manual->end();
    // The information still holds 1 of 4, but a finished task counts as fully done.
    EXPECT_EQ(scheduler.globalProgress(), 1.0);
    EXPECT_EQ(scheduler.tasks().size(), 2) << "a finished task stays for the removal delay";
    EXPECT_TRUE(removed.wait(2000));
    EXPECT_EQ(removed.at(0).at(0).toULongLong(), shown.task->info()->uid());
    EXPECT_EQ(scheduler.tasks().size(), 1);
    // Only the silent task is left in the list, so there is nothing to average.
    EXPECT_EQ(scheduler.globalProgress(), 0.0);
}

namespace {
// Runs its work on the global pool and ends through a future watcher, which
// delivers on the thread that made the task, as the program's own
// concurrent tasks do.
class PoolTask : public Task
{
public:
    explicit PoolTask(int milliseconds) : m_milliseconds(milliseconds)
    {
        // Connected before any future is set, so that even very short work cannot end unnoticed.
        QObject::connect(&m_watcher, &QFutureWatcher<void>::finished, this, &Task::onFinished);
    }

protected:
    bool startTask() override
    {
        const int ms = m_milliseconds;
        // The worker gets its own shared pointer and a copy of the duration, so it never touches
        // the task object from the pool thread.
        const korv::TaskInfoPtr taskInfo = info();
        m_watcher.setFuture(QtConcurrent::run([ms, taskInfo] {
            for (int i = 1; i <= 10; ++i) {
                // Ten equal steps: 200 ms becomes ten sleeps of 20 ms, each followed by a progress
                // report.
                QThread::msleep(ms / 10);
                taskInfo->setProgress(i, 10);
            }
        }));
        return true;
    }

private:
    int m_milliseconds;
    QFutureWatcher<void> m_watcher;
};
} // namespace

TEST(TaskScheduler, WaitForFinishedLetsWatchersDeliverOnThisThread)
{
    TaskScheduler scheduler(8.0);
    scheduler.start();
    TaskPtr slow(new PoolTask(200));
    TaskPtr fast(new PoolTask(20));
    // Shares the queue of "slow", so it is still waiting when the scheduler is stopped.
    TaskPtr waiting(new PoolTask(20));
    QSignalSpy slowFinished(slow.data(), &Task::finished);
    scheduler.addTask(slow, 0, "mapping");
    scheduler.addTask(fast, 0, QString());
    scheduler.addTask(waiting, 0, "mapping");
    settle();
    // Guards the test's premise: if the slow task had already ended, the wait would have nothing
    // to prove.
    ASSERT_EQ(slow->info()->state(), Tasks::Running);
    scheduler.stop();
    QElapsedTimer clock;
    clock.start();
    scheduler.waitForFinished();
    // The watcher can only deliver this end if waitForFinished turned the event loop; a blocking
    // wait would never see it.
    EXPECT_EQ(slowFinished.count(), 1);
    EXPECT_EQ(slow->info()->result(), Tasks::Success);
    EXPECT_TRUE(fast->info()->isFinished());
    EXPECT_EQ(waiting->info()->state(), Tasks::Waiting) << "nothing starts after stop()";
    EXPECT_LT(clock.elapsed(), 5000);
    scheduler.waitForFinished(); // nothing running: returns at once
}
