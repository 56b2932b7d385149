/*
 * Runs the timed updater in real time and checks the exact sequence of its signals. A recorder
 * connected before send appends each signal to one list, and the tests then compare counts,
 * positions and neighbours in that list. The first test covers the idle state, the second a full
 * walk with a cancel in the middle, and the third a restart. The event loop must be turned while
 * waiting, or the timer never fires.
 */
#include <lumerisfakes/TestFirmwareUpdater.h>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using korv::IFirmwareUpdater;
using korv::TestFirmwareUpdater;

namespace {

/// One signal of the walk.
struct Event
{
    enum Kind { Started, Message, Progress, Finished };

    // Fills in only the kind and text; the numbers and the success flag keep their defaults until
    // the caller sets them.
    static Event of(Kind kind, const QString& text = QString())
    {
        Event event;
        event.kind = kind;
        event.text = text;
        return event;
    }

    Kind kind = Started;
    QString text;
    int step = 0;
    int totalSteps = 0;
    qulonglong progress = 0;
    qulonglong total = 0;
    bool success = false;
};

/// Every signal of the updater, in order, while it lives.
class Walk
{
public:
    // Connect before calling send, or started is missed. Recorder and updater share a thread, so
    // each slot runs inside the emit and the list keeps the order of emission.
    explicit Walk(TestFirmwareUpdater& updater)
    {
        QObject::connect(&updater, &IFirmwareUpdater::started, &m_context, [this] { events.append(Event::of(Event::Started)); });
        QObject::connect(&updater, &IFirmwareUpdater::message, &m_context,
                         [this](const QString& text) { events.append(Event::of(Event::Message, text)); });
        QObject::connect(&updater, &IFirmwareUpdater::progress, &m_context,
                         [this](int step, int totalSteps, const QString& topic, qulonglong progress, qulonglong total) {
                             Event event = Event::of(Event::Progress, topic);
                             event.step = step;
                             event.totalSteps = totalSteps;
                             event.progress = progress;
                             event.total = total;
                             events.append(event);
                         });
        QObject::connect(&updater, &IFirmwareUpdater::finished, &m_context, [this](bool success) {
            Event event = Event::of(Event::Finished);
            event.success = success;
            events.append(event);
        });
    }

    int count(Event::Kind kind) const
    {
        return int(std::count_if(events.cbegin(), events.cend(), [kind](const Event& e) { return e.kind == kind; }));
    }
    QList<Event> of(Event::Kind kind) const
    {
        QList<Event> found;
        for (const Event& e : events)
            if (e.kind == kind)
                found.append(e);
        return found;
    }

    /// Turns the event loop until `finished` or the time-out (the walk takes
    /// 6.6 s on an idle machine).
    bool waitForFinished(int milliseconds = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        // Looks at the list every 20 ms. A finished recorded earlier counts as well, so the call
        // then returns at once; after the time-out it returns false.
        while (count(Event::Finished) == 0 && clock.elapsed() < milliseconds)
            QTest::qWait(20);
        return count(Event::Finished) > 0;
    }

    QList<Event> events;

private:
    // The receiver of all the connections. Declared after the list, it is destroyed first, so the
    // slots are disconnected before the list they append to goes away.
    QObject m_context;
};

TEST(TestFirmwareUpdater, FreshUpdaterIsIdleWithoutTargetOrManager)
{
    QObject owner;
    // Declared after its parent and so destroyed before it, which keeps the parent from deleting
    // an object on the stack.
    TestFirmwareUpdater updater(&owner);
    EXPECT_EQ(updater.parent(), &owner);
    EXPECT_FALSE(updater.isRunning());
    EXPECT_EQ(updater.updateManager(), nullptr);
    EXPECT_TRUE(updater.targetAddress().isNull());
    EXPECT_EQ(updater.targetPort(), 0);
}

TEST(TestFirmwareUpdater, OneWalkGivesTenMessagesAnd659ProgressSignalsAndEndsInSuccess)
{
    TestFirmwareUpdater updater;
    Walk walk(updater);
    EXPECT_TRUE(updater.send(QStringLiteral("/no/such/firmware.bin"))) << "the file is never opened";
    EXPECT_TRUE(updater.isRunning());
    // Asserted, since first and last need a list that is not empty.
    ASSERT_EQ(walk.events.size(), 1);
    EXPECT_EQ(walk.events.first().kind, Event::Started) << "started comes within send, before any progress";

    // A cancel during the walk is answered true and stops nothing.
    while (walk.count(Event::Progress) < 5)
        QTest::qWait(5);
    // Called after five progress signals, in the middle of step 0, so that a cancel that did stop
    // the timer would make the wait below time out.
    EXPECT_TRUE(updater.cancel());
    EXPECT_TRUE(updater.isRunning());

    ASSERT_TRUE(walk.waitForFinished());
    EXPECT_FALSE(updater.isRunning());
    EXPECT_EQ(walk.count(Event::Started), 1);
    EXPECT_EQ(walk.count(Event::Message), 10);
    // The steps last 10, 20 and so on up to 110 ticks, 10 × 66 = 660 together, and the final tick
    // emits finished in place of a progress.
    EXPECT_EQ(walk.count(Event::Progress), 659);
    EXPECT_EQ(walk.count(Event::Finished), 1);
    EXPECT_EQ(walk.events.last().kind, Event::Finished);
    EXPECT_TRUE(walk.events.last().success);

    QStringList messages;
    for (const Event& e : walk.of(Event::Message))
        messages.append(e.text);
    QStringList expected;
    for (int step = 1; step <= 10; ++step)
        expected.append(QStringLiteral("Starting step %1").arg(step));
    EXPECT_EQ(messages, expected);

    const QList<Event> progress = walk.of(Event::Progress);
    ASSERT_EQ(progress.size(), 659);
    struct Expected
    {
        // A position among the progress signals alone, not in the full list of events.
        int index;
        int step;
        qulonglong progress;
        qulonglong total;
    };
    // First tick; the tick that ends step 0 (reported as step 1 at 0 of the
    // old length); the next tick; the last one.
    for (const Expected& x : {Expected{0, 0, 1, 10}, Expected{9, 1, 0, 10}, Expected{10, 1, 1, 20},
                              Expected{29, 2, 0, 20}, Expected{658, 10, 109, 110}}) {
        // Step 0 fills indexes 0 to 9 and the 20 ticks of step 1 fill 10 to 29. Index 29 is
        // therefore the tick that ends step 1, reported as step 2 at 0 of 20.
        const Event& e = progress.at(x.index);
        EXPECT_EQ(e.step, x.step) << x.index;
        EXPECT_EQ(e.totalSteps, 10) << x.index;
        EXPECT_EQ(e.progress, x.progress) << x.index;
        EXPECT_EQ(e.total, x.total) << x.index;
        EXPECT_EQ(e.text, QStringLiteral("Flashing step %1").arg(x.step)) << x.index;
    }

    // Each message comes right before the first progress of its step.
    for (qsizetype i = 0; i < walk.events.size(); ++i) {
        if (walk.events[i].kind != Event::Message)
            continue;
        // A message with nothing after it fails here, before the next event is read.
        ASSERT_LT(i + 1, walk.events.size());
        const Event& next = walk.events[i + 1];
        EXPECT_EQ(next.kind, Event::Progress);
        EXPECT_EQ(next.progress, 0u);
        EXPECT_EQ(QStringLiteral("Starting step %1").arg(next.step), walk.events[i].text);
    }
}

TEST(TestFirmwareUpdater, SecondSendRestartsTheWalk)
{
    TestFirmwareUpdater updater;
    Walk walk(updater);
    updater.send(QStringLiteral("a.bin"));
    // The first message marks the end of step 0, so a walk that merely went on would report step 1
    // and not pass for a restarted one.
    while (walk.count(Event::Message) < 1)
        QTest::qWait(5);
    // The number of events so far is also the index at which the second started will be stored.
    const qsizetype restartAt = walk.events.size();
    EXPECT_TRUE(updater.send(QStringLiteral("b.bin")));
    ASSERT_EQ(walk.events.size(), restartAt + 1);
    EXPECT_EQ(walk.events.last().kind, Event::Started);
    ASSERT_TRUE(walk.waitForFinished());
    EXPECT_EQ(walk.count(Event::Started), 2);
    // The abandoned walk must not deliver a finished of its own.
    EXPECT_EQ(walk.count(Event::Finished), 1);
    ASSERT_GT(walk.events.size(), restartAt + 1);
    // The first event after the second started: tick 1 of step 0 shows that both the step and the
    // tick count were reset.
    const Event& first = walk.events.at(restartAt + 1);
    EXPECT_EQ(first.kind, Event::Progress);
    EXPECT_EQ(first.step, 0) << "the walk starts over at step 0";
    EXPECT_EQ(first.progress, 1u);
    // The new walk has to give its full 659 progress signals; ticks spent before the restart do
    // not shorten it.
    const QList<Event> afterRestart = walk.events.mid(restartAt + 1);
    EXPECT_EQ(std::count_if(afterRestart.cbegin(), afterRestart.cend(),
                            [](const Event& e) { return e.kind == Event::Progress; }),
              659);
}

} // namespace
