/*
 * Checks which engine serves TimerEngine's factory calls and what happens to timers when that
 * engine changes. An empty slot is filled with a real engine on first use, and installing an
 * engine deletes the one before. Real timers outlive their engine and go on working, whereas fake
 * ones are detached and stand still. The last test has many threads trigger the first use
 * together.
 */
#include <kelutilsqt/FakeTimerEngine.h>
#include <kelutilsqt/TimerEngine.h>

#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace kelnetqt;

namespace {

// A real engine that reports how many of its kind are alive.
class CountedRealEngine : public RealTimerEngine
{
public:
    CountedRealEngine() { ++alive; }
    ~CountedRealEngine() override { --alive; }
    // Static, so the count can still be read after the engine itself has been deleted.
    static inline std::atomic<int> alive{0};
};

class EngineSlot : public ::testing::Test
{
protected:
    // Emptying the slot on both sides keeps an engine from one test out of the next, and makes the
    // first factory call install a real one.
    void SetUp() override { TimerEngine::setTimerEngine(nullptr); }
    void TearDown() override { TimerEngine::setTimerEngine(nullptr); }
};

} // namespace

TEST_F(EngineSlot, realTimersByDefault)
{
    QObject owner;
    Timer* timer = TimerEngine::createTimer(&owner);
    ElapsedTimer* clock = TimerEngine::createElapsedTimer(&owner);
    ASSERT_NE(qobject_cast<RealTimer*>(timer), nullptr);
    ASSERT_NE(qobject_cast<RealElapsedTimer*>(clock), nullptr);
    EXPECT_EQ(timer->parent(), &owner);
    EXPECT_EQ(clock->parent(), &owner);

    EXPECT_FALSE(clock->isValid());
    clock->start();
    timer->setSingleShot(true);
    timer->start(5);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5);
    QSignalSpy spy(timer, &Timer::timeout);
    // Waiting runs the event loop, which a real timer needs in order to fire.
    EXPECT_TRUE(spy.wait(2000));
    EXPECT_FALSE(timer->isActive());
    // One millisecond below the interval, so a timeout that comes slightly early does not fail the
    // test.
    EXPECT_GE(clock->elapsed(), 4);
    // A negative limit never expires on a running clock.
    EXPECT_FALSE(clock->hasExpired(-1));
    EXPECT_FALSE(clock->hasExpired(1000000));
}

TEST_F(EngineSlot, installingAFakeEngineDeletesTheOneBefore)
{
    QObject owner;
    auto* real = new CountedRealEngine;
    TimerEngine::setTimerEngine(real);
    EXPECT_EQ(CountedRealEngine::alive, 1);
    // Deleting the old engine here would leave the slot pointing at the very object just
    // destroyed.
    TimerEngine::setTimerEngine(real); // the same one: nothing changes
    EXPECT_EQ(CountedRealEngine::alive, 1);
    Timer* realTimer = TimerEngine::createTimer(&owner);
    ASSERT_NE(qobject_cast<RealTimer*>(realTimer), nullptr);

    TimerEngine::setTimerEngine(new FakeTimerEngine);
    EXPECT_EQ(CountedRealEngine::alive, 0);
    EXPECT_NE(qobject_cast<FakeTimer*>(TimerEngine::createTimer(&owner)), nullptr);
    EXPECT_NE(qobject_cast<FakeElapsedTimer*>(TimerEngine::createElapsedTimer(&owner)), nullptr);

    // The real timer made before keeps working.
    realTimer->setSingleShot(true);
    realTimer->start(1);
    QSignalSpy spy(realTimer, &Timer::timeout);
    EXPECT_TRUE(spy.wait(2000));
}

TEST_F(EngineSlot, fakeTimersAreDetachedWhenTheirEngineIsReplaced)
{
    auto* first = new FakeTimerEngine;
    TimerEngine::setTimerEngine(first);
    auto owner = std::make_unique<QObject>();
    auto* oldTimer = qobject_cast<FakeTimer*>(TimerEngine::createTimer(owner.get()));
    auto* oldClock = qobject_cast<FakeElapsedTimer*>(TimerEngine::createElapsedTimer(owner.get()));
    ASSERT_TRUE(oldTimer && oldClock);
    oldTimer->start(10);
    oldClock->start();
    // Uses up half of the interval, so that the values frozen at the replacement, 5 left and 5
    // elapsed, differ from both a fresh and a finished timer.
    first->timeElapsed(5, 5);

    auto* second = new FakeTimerEngine;
    TimerEngine::setTimerEngine(second); // deletes `first`
    EXPECT_EQ(oldTimer->engine(), nullptr);
    EXPECT_EQ(oldClock->engine(), nullptr);

    auto* newTimer = qobject_cast<FakeTimer*>(TimerEngine::createTimer(owner.get()));
    ASSERT_NE(newTimer, nullptr);
    EXPECT_EQ(newTimer->engine(), second);
    newTimer->start(10);
    QSignalSpy oldSpy(oldTimer, &Timer::timeout);
    QSignalSpy newSpy(newTimer, &Timer::timeout);
    second->timeElapsed(20, 10);
    // The old timer had only 5 left, so it would have fired if the new engine stepped it.
    EXPECT_EQ(oldSpy.count(), 0);
    EXPECT_EQ(newSpy.count(), 2);
    EXPECT_EQ(oldTimer->remaining(), 5);
    EXPECT_EQ(oldClock->elapsed(), 5);
    // Detaching does not stop the timer: it stays active, but nothing advances it.
    EXPECT_TRUE(oldTimer->isActive());

    // Deleting the detached timers touches no engine.
    owner.reset();
    second->timeElapsed(10, 10);
}

TEST_F(EngineSlot, lazyInstallFromManyThreads)
{
    // Every thread creates timers at once while no engine is installed. An
    // unguarded install races on the engine slot (ThreadSanitizer reports it
    // in this test) and may delete an engine another thread is using.
    constexpr int threadCount = 8;
    std::atomic<int> ready{0};
    std::atomic<int> realTimers{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back(QThread::create([&] {
            // Each thread counts itself and spins until all eight have arrived, so that their
            // first factory calls overlap on the empty slot.
            ++ready;
            while (ready < threadCount) {
            }
            for (int n = 0; n < 200; ++n) {
                // Without a parent the timers belong to these pointers, and are made and destroyed
                // within the same thread.
                std::unique_ptr<Timer> timer(TimerEngine::createTimer(nullptr));
                std::unique_ptr<ElapsedTimer> clock(TimerEngine::createElapsedTimer(nullptr));
                if (qobject_cast<RealTimer*>(timer.get()) && qobject_cast<RealElapsedTimer*>(clock.get()))
                    ++realTimers;
            }
        }));
    }
    for (auto& thread : threads)
        thread->start();
    // The time limit turns a deadlock in the install into a failure instead of a hang.
    for (auto& thread : threads)
        EXPECT_TRUE(thread->wait(30000));
    // A pass counts only if both its timers are real, so the full total of 8 * 200 = 1600 means
    // that no thread got anything else.
    EXPECT_EQ(realTimers, threadCount * 200);
}
