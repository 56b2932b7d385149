/*
 * Checks the notification value and the centre on the test's own thread, with signal spies
 * recording what the centre emits. Time-outs and queued calls need a running event loop, which
 * only the waiting calls provide, so a check made before a wait sees the state before any expiry
 * or hand-over. Acknowledging works through direct calls and is checked without waiting.
 */
#include <notifications/NotificationCenter.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using korv::Notification;
using korv::NotificationCenter;
using korv::NotificationData;
using korv::Time;

namespace {
// By default the notification never expires and is recorded in the history. The title "first"
// gives the message "message first", so each notification's texts can be told apart.
QSharedPointer<Notification> note(const QString& title, const Time& timeout = Time(), bool history = true)
{
    return Notification::event(title, "message " + title, NotificationData::Caution, timeout, history);
}
} // namespace

TEST(NotificationData, ValueWithEquality)
{
    const QDateTime when(QDate(2026, 5, 1), QTime(10, 0, 0));
    const NotificationData a("Title", "Message", NotificationData::Error, when);
    EXPECT_EQ(a.title(), "Title");
    EXPECT_EQ(a.message(), "Message");
    EXPECT_EQ(a.level(), NotificationData::Error);
    // The number is checked as well as the name, so renumbering the levels fails here.
    EXPECT_EQ(int(a.level()), 4);
    EXPECT_EQ(a.dateTime(), when);
    EXPECT_TRUE(a == NotificationData("Title", "Message", NotificationData::Error, when));
    EXPECT_TRUE(a != NotificationData("Title", "Message", NotificationData::Critical, when));
    EXPECT_TRUE(a != NotificationData("Title", "Message", NotificationData::Error, when.addSecs(1)));
    EXPECT_EQ(NotificationData().level(), NotificationData::Information);

    // `event` reads the clock itself, so the exact time isn't known here; it is bracketed by one
    // reading before and one after.
    const QDateTime before = QDateTime::currentDateTime();
    const auto made = Notification::event("T", "M", NotificationData::Warning, Time(), true);
    EXPECT_EQ(made->data().title(), "T");
    EXPECT_EQ(made->data().level(), NotificationData::Warning);
    EXPECT_GE(made->data().dateTime(), before);
    EXPECT_LE(made->data().dateTime(), QDateTime::currentDateTime());
}

TEST(NotificationCenter, ShortTimeOutExpiresAndDefaultNeverDoes)
{
    NotificationCenter center;
    QSignalSpy added(&center, &NotificationCenter::notificationAdded);
    QSignalSpy removed(&center, &NotificationCenter::notificationRemoved);
    const auto lasting = note("lasting");
    const auto brief = note("brief", Time(50, korv::msec, true));
    // Timed from before the notification is added: a busy machine may take
    // a while between the two calls.
    QElapsedTimer clock;
    clock.start();
    center.add(lasting);
    center.add(brief);
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).value<Notification*>(), lasting.data());
    EXPECT_EQ(center.notifications(), QList<QSharedPointer<Notification>>({lasting, brief}));

    // Runs the event loop until the signal comes; 2000 ms is only the upper limit.
    ASSERT_TRUE(removed.wait(2000));
    // The time-out is 50 ms; the bound of 40 leaves 10 ms for timer inaccuracy and still catches a
    // removal that comes at once.
    EXPECT_GE(clock.elapsed(), 40);
    EXPECT_EQ(removed.at(0).at(0).value<Notification*>(), brief.data());
    EXPECT_EQ(center.notifications(), QList<QSharedPointer<Notification>>({lasting}));
    // The default time-out: still there well after.
    QTest::qWait(200);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(center.notifications().size(), 1);
    // History keeps both; expiring removes nothing from it.
    EXPECT_EQ(center.history().size(), 2);
}

TEST(NotificationCenter, AcknowledgingRemovesAtOnceAndActionsTrigger)
{
    NotificationCenter center;
    QSignalSpy removed(&center, &NotificationCenter::notificationRemoved);
    // Twenty seconds is far longer than the test takes, so a removal seen below comes from the
    // acknowledgement and not from the timer.
    const auto n = note("with actions", Time(20, korv::sec, true));
    auto* relocate = n->addAction("Relocate", "relocate");
    auto* trash = n->addAction("Remove", "trash");
    ASSERT_EQ(n->actions(), QList<korv::NotificationAction*>({relocate, trash}));
    EXPECT_EQ(relocate->title(), "Relocate");
    EXPECT_EQ(trash->identifier(), "trash");
    EXPECT_EQ(trash->parent(), n.data());

    // As a notifier would: the action acknowledges its notification.
    int relocated = 0;
    QObject::connect(relocate, &korv::NotificationAction::triggered, [&] { ++relocated; });
    // A raw pointer, because the action belongs to the notification: a shared pointer kept in this
    // connection would make the notification hold itself alive.
    QObject::connect(relocate, &korv::NotificationAction::triggered, n.data(), [raw = n.data()] { raw->setAcked(true); });
    center.add(n);
    // Becomes null if the notification is destroyed, which shows below whether it outlives its
    // removal from the centre.
    QPointer<Notification> watched = n.data();
    bool heldDuringRemoval = false;
    // Reads the title through the signal's pointer, so the notification has to be intact while
    // receivers run.
    QObject::connect(&center, &NotificationCenter::notificationRemoved, [&](Notification* gone) {
        heldDuringRemoval = gone->data().title() == "with actions";
    });

    // All of this runs inside the emit: the counter goes up, the notification is acknowledged and
    // the centre removes it, so the checks below need no wait.
    emit relocate->triggered();
    EXPECT_EQ(relocated, 1);
    EXPECT_TRUE(n->isAcked());
    ASSERT_EQ(removed.count(), 1);
    EXPECT_TRUE(heldDuringRemoval);
    EXPECT_TRUE(center.notifications().isEmpty());
    // Neither call emits: the first finds the flag already set, and the second only clears it. The
    // count of removals therefore stays at one.
    n->setAcked(true);
    n->setAcked(false);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(watched.isNull()) << "the caller's reference keeps it";

    // Acknowledged before it arrives: only history.
    QSignalSpy added(&center, &NotificationCenter::notificationAdded);
    const auto done = note("done already");
    done->setAcked(true);
    center.add(done);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(center.history().last().title(), "done already");
}

TEST(NotificationCenter, HistoryKeepsArrivalOrderAndHonoursTheFlag)
{
    NotificationCenter center;
    QSignalSpy toHistory(&center, &NotificationCenter::notificationAddedToHistory);
    const auto first = note("first");
    const auto hidden = note("not recorded", Time(), false);
    // Even a time-out of zero goes through a timer, so this one is live until the event loop runs.
    const auto second = note("second", Time(0, korv::sec, true));
    const auto third = note("third");
    for (const auto& n : {first, hidden, second, third})
        center.add(n);
    center.add(first); // already live: ignored
    center.add(QSharedPointer<Notification>());
    QStringList titles;
    for (const NotificationData& d : center.history())
        titles << d.title();
    EXPECT_EQ(titles, QStringList({"first", "second", "third"}));
    ASSERT_EQ(toHistory.count(), 3);
    EXPECT_EQ(toHistory.at(0).at(0).value<NotificationData>(), first->data());
    // All four are still live: no event loop has run yet, so "second" hasn't expired, and the
    // history flag of "not recorded" doesn't affect being live. The repeated and the null one
    // added nothing.
    EXPECT_EQ(center.notifications().size(), 4);
    // A zero time-out leaves at the next turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return center.notifications().size() == 3; }, 2000));
    EXPECT_FALSE(center.notifications().contains(second));
}

TEST(NotificationCenter, AddFromAWorkerThreadIsQueuedToTheCentresThread)
{
    NotificationCenter center;
    QThread* mine = QThread::currentThread();
    QThread* signalThread = nullptr;
    QThread* notificationThread = nullptr;
    QObject::connect(&center, &NotificationCenter::notificationAdded, [&](Notification* n) {
        signalThread = QThread::currentThread();
        notificationThread = n->thread();
    });
    // The notification is made inside the worker, so it belongs to that thread at first and `add`
    // has to move it.
    std::thread worker([&center] {
        const auto n = Notification::event("From worker", "Storage cleared", NotificationData::Information,
                                           Time(20, korv::sec, true), true);
        // Added before the hand-over, as the notification belongs to the centre's thread
        // afterwards.
        n->addAction("Open", "open");
        center.add(n);
    });
    // After the join the call is certain to be queued, yet it can't have run, since this thread
    // hasn't processed events. That makes the empty list below a firm result and not a matter of
    // timing.
    worker.join();
    EXPECT_TRUE(center.notifications().isEmpty()) << "added only once the centre's thread runs";
    EXPECT_TRUE(QTest::qWaitFor([&] { return center.notifications().size() == 1; }, 2000));
    EXPECT_EQ(signalThread, mine);
    EXPECT_EQ(notificationThread, mine);
    const auto n = center.notifications().first();
    // The action was made on the worker too; it is here because children move with their parent.
    EXPECT_EQ(n->actions().first()->thread(), mine);
    EXPECT_EQ(center.history().size(), 1);
    // Notification and centre now share this thread, so the removal happens within the call.
    n->setAcked(true);
    EXPECT_TRUE(center.notifications().isEmpty());
}
