/*
 * Drives fake timers by hand and checks when their timeouts come, how much time they have left and
 * what fake elapsed timers read. The fixture puts a fake engine into TimerEngine's slot, so the
 * ordinary factory calls hand out fakes, which a single owner object holds as their parent. Time
 * stands still until a test advances the engine, and the step size decides how finely timeouts are
 * resolved.
 */
#include <kelutilsqt/FakeTimerEngine.h>

#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace kelnetqt;

namespace {

// Installs a fresh fake engine for each test and empties the slot after.
class FakeTimers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slot owns the engine and deletes it when another one is installed, so the fixture
        // keeps only a plain pointer and never deletes it.
        engine = new FakeTimerEngine;
        TimerEngine::setTimerEngine(engine);
    }
    void TearDown() override
    {
        // The timers go first, while the engine that steps them is still alive.
        owner.reset();
        TimerEngine::setTimerEngine(nullptr);
    }

    FakeTimer* makeTimer()
    {
        // The cast also checks that the factory used the fake engine: a real timer would give null
        // here.
        auto* timer = qobject_cast<FakeTimer*>(TimerEngine::createTimer(owner.get()));
        EXPECT_NE(timer, nullptr);
        return timer;
    }
    FakeElapsedTimer* makeElapsedTimer()
    {
        auto* timer = qobject_cast<FakeElapsedTimer*>(TimerEngine::createElapsedTimer(owner.get()));
        EXPECT_NE(timer, nullptr);
        return timer;
    }

    FakeTimerEngine* engine = nullptr;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

// Records at which engine time each timeout came.
QList<int> timeoutTimes(FakeTimer* timer, FakeTimerEngine* engine, int duration, int step)
{
    QList<int> times;
    const auto connection = QObject::connect(timer, &Timer::timeout, [&] { times.append(engine->currentTime()); });
    engine->timeElapsed(duration, step);
    // The lambda holds references to locals of this function, so a timeout after the return would
    // write into a dead list.
    QObject::disconnect(connection);
    return times;
}

} // namespace

TEST_F(FakeTimers, repeatingTimerFiresOncePerInterval)
{
    FakeTimer* timer = makeTimer();
    timer->start(100);
    // The engine adds the step to its time after stepping the timers: a
    // timeout in the step ending at 100 is seen at time 90.
    EXPECT_EQ(timeoutTimes(timer, engine, 250, 10), (QList<int>{90, 190}));
    // The second timeout, in the step ending at 200, rearmed the timer for 300, which leaves 50 at
    // 250.
    EXPECT_EQ(timer->remaining(), 50);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(engine->currentTime(), 250);
}

TEST_F(FakeTimers, oneLongStepFiresOnceThenCatchesUp)
{
    FakeTimer* timer = makeTimer();
    timer->start(100);
    QSignalSpy spy(timer, &Timer::timeout);
    // A step fires a timer at most once, however many intervals it covers: 100 - 250 gives -150,
    // and the one rearming adds 100, hence -50.
    engine->timeElapsed(250, 250);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(timer->remaining(), -50);
    // It is behind: the next small steps fire until it has caught up.
    engine->timeElapsed(1, 1);
    // -50 - 1 is -51, so the timer fires and rearms to 49. The next step only brings it to 48,
    // which fires nothing.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(timer->remaining(), 49);
    engine->timeElapsed(1, 1);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(FakeTimers, singleShotFiresOnceAndStops)
{
    FakeTimer* timer = makeTimer();
    timer->setSingleShot(true);
    timer->start(100);
    QSignalSpy spy(timer, &Timer::timeout);
    // Long enough for three timeouts if the timer repeated.
    engine->timeElapsed(300, 10);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
}

TEST_F(FakeTimers, setIntervalDoesNotRestartButStartDoes)
{
    FakeTimer* timer = makeTimer();
    timer->start(100);
    engine->timeElapsed(30, 10);
    timer->setInterval(50);
    EXPECT_EQ(timer->interval(), 50);
    // The running countdown keeps its old length, 100 - 30, although the interval already reads
    // 50. Starting from time 30, it runs out in the step from 90 to 100.
    EXPECT_EQ(timer->remaining(), 70);
    EXPECT_EQ(timeoutTimes(timer, engine, 70, 10), (QList<int>{90}));

    timer->start(50);
    EXPECT_EQ(timer->remaining(), 50);

    FakeTimer* idle = makeTimer();
    idle->setInterval(10);
    EXPECT_FALSE(idle->isActive());
    QSignalSpy idleSpy(idle, &Timer::timeout);
    engine->timeElapsed(100, 10);
    EXPECT_EQ(idleSpy.count(), 0);

    timer->stop();
    QSignalSpy stoppedSpy(timer, &Timer::timeout);
    engine->timeElapsed(100, 10);
    EXPECT_EQ(stoppedSpy.count(), 0);
}

TEST_F(FakeTimers, elapsedTimerBoundaries)
{
    FakeElapsedTimer* clock = makeElapsedTimer();
    EXPECT_FALSE(clock->isValid());
    EXPECT_EQ(clock->elapsed(), 0);
    // An elapsed timer that was never started counts as expired although it reads 0.
    EXPECT_TRUE(clock->hasExpired(1000));
    engine->timeElapsed(500, 100); // not counted while invalid
    EXPECT_EQ(clock->elapsed(), 0);

    clock->start();
    engine->timeElapsed(1000, 100);
    EXPECT_EQ(clock->elapsed(), 1000);
    EXPECT_EQ(clock->nsecsElapsed(), 1000000000LL);
    // The limit is inclusive: exactly 1000 elapsed has expired 1000 but not 1001.
    EXPECT_TRUE(clock->hasExpired(1000));
    EXPECT_FALSE(clock->hasExpired(1001));

    EXPECT_EQ(clock->restart(), 1000);
    EXPECT_EQ(clock->elapsed(), 0);
    engine->timeElapsed(20, 20);

    clock->invalidate();
    EXPECT_FALSE(clock->isValid());
    // Invalidating freezes the reading at 20 instead of clearing it, while hasExpired goes back to
    // true even for a far larger limit.
    EXPECT_EQ(clock->elapsed(), 20);
    EXPECT_TRUE(clock->hasExpired(1000000));
    engine->timeElapsed(20, 20);
    EXPECT_EQ(clock->elapsed(), 20);
}

TEST_F(FakeTimers, setCurrentTimeMovesOnlyForward)
{
    FakeElapsedTimer* clock = makeElapsedTimer();
    clock->start();
    FakeTimer* ticker = makeTimer();
    ticker->start(100);
    QSignalSpy spy(ticker, &Timer::timeout);

    engine->setCurrentTime(500, 100);
    EXPECT_EQ(engine->currentTime(), 500);
    EXPECT_EQ(spy.count(), 5); // five steps of 100
    EXPECT_EQ(clock->elapsed(), 500);

    // A target behind the current time is ignored, so neither the engine nor the clock runs
    // backwards.
    engine->setCurrentTime(200, 100);
    EXPECT_EQ(engine->currentTime(), 500);
    EXPECT_EQ(clock->elapsed(), 500);

    engine->timeElapsed(0, 10);
    engine->timeElapsed(-5, 10);
    EXPECT_EQ(engine->currentTime(), 500);
}

TEST_F(FakeTimers, stepOfZeroOrLessIsRefused)
{
    FakeTimer* timer = makeTimer();
    timer->start(10);
    QSignalSpy spy(timer, &Timer::timeout);
    // Adding a step of 0 or less would never reach the target, so both calls have to return
    // without moving time or touching a timer.
    for (int step : {0, -1}) {
        engine->timeElapsed(100, step);
        engine->setCurrentTime(100, step);
    }
    EXPECT_EQ(engine->currentTime(), 0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(timer->remaining(), 10);
}

TEST_F(FakeTimers, pendingEventsAreDeliveredBetweenSteps)
{
    FakeTimer* timer = makeTimer();
    timer->start(10);
    QObject receiver;
    QList<int> deliveredAt;
    // A queued connection: the slot runs only when events are processed.
    QObject::connect(
        timer, &Timer::timeout, &receiver, [&] { deliveredAt.append(engine->currentTime()); },
        Qt::QueuedConnection);
    // Events are processed after the step has been added to the time, so the queued slot sees 10,
    // 20 and 30 where a direct one would see 0, 10 and 20.
    engine->timeElapsed(30, 10);
    EXPECT_EQ(deliveredAt, (QList<int>{10, 20, 30}));
}

TEST_F(FakeTimers, timersMadeOrDeletedInsideATimeoutAreSafe)
{
    FakeTimer* first = makeTimer();
    FakeTimer* second = makeTimer();
    first->start(10);
    second->start(10);
    FakeTimer* made = nullptr;
    // Changes the engine's set of timers while the engine is stepping them: one is deleted and
    // another is added in the same timeout.
    QObject::connect(first, &Timer::timeout, [&] {
        if (second) {
            delete second;
            second = nullptr;
            made = makeTimer();
            made->start(5);
        }
    });
    QSignalSpy firstSpy(first, &Timer::timeout);
    engine->timeElapsed(10, 10);
    EXPECT_EQ(firstSpy.count(), 1);
    ASSERT_NE(made, nullptr);
    // Made during the step: not stepped until the next one.
    EXPECT_EQ(made->remaining(), 5);
    engine->timeElapsed(5, 5);
    EXPECT_EQ(made->remaining(), 5); // fired and rearmed
}
