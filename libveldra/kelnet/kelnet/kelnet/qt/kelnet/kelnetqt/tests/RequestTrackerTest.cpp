/*
 * Drives a request tracker through a fake clock and checks when it sends, retries, fails and
 * finishes packets. The fixture installs the fake timer engine, builds the tracker and notes every
 * emitted packet together with the tracker's time, so a test adds packets, moves the clock with
 * advance and reads the two lists. Outcomes are read from the watchers, which a test's own packet
 * shares with the copy the tracker works on. Packets that cannot be tracked leave at once; a
 * tracked one needs start to have been called first.
 */
#include <QPointer>
#include <kelnetqt/Request.h>
#include <kelnetqt/RequestTracker.h>

#include <gtest/gtest.h>

#include "FakeTime.h"

using namespace kelnetqt;

namespace {

// Also the tolerance of the timing checks: something that falls due between two runs is handled up
// to this much later.
constexpr int RunPeriodMs = 10;

// Builds a packet the tracker will wait on: the sequence part is switched on and the tracking part
// asks for an acknowledgement. The priority is stored, but its part stays off. With messages = 2
// the identifiers are (3, 1) and (3, 2), with one content byte each, 0 and 1.
Packet trackedPacket(quint16 sequence, int validityMs, quint8 priority = Header::Low, int messages = 1)
{
    Header header;
    header.setSequence(sequence, true);
    header.setTracking(Tracking(validityMs, true));
    header.setPriority(Header::Priority(priority), false);
    QList<Message> list;
    for (int i = 0; i < messages; ++i)
        list.append(Message(Identifier(3, quint8(i + 1)), QByteArray(1, char(i))));
    return Packet(header, list);
}

// Collects one watcher per message, in message order. The pointers are shared, so they can be
// taken before or after addPacket and still show the outcome.
QList<MessageWatcher::Ptr> watchersOf(const Packet& packet)
{
    QList<MessageWatcher::Ptr> watchers;
    for (const Message& message : packet.messages())
        watchers.append(message.watcher());
    return watchers;
}

struct RequestTrackerTest : ::testing::Test
{
    // Has to stay above the tracker: members are initialised in the order of their declaration, so
    // the fake engine is in place before the tracker is constructed.
    FakeTimerEngine* engine = kelnettest::installFakeTimerEngine();
    RequestTracker tracker;
    QList<Packet> sent;
    // Runs parallel to sent: entry i is the tracker's time when sent[i] was emitted. A test that
    // clears one and goes on comparing the two must clear both.
    QList<qint64> sentAtMs;

    void SetUp() override
    {
        // Connected before any listener a test adds, so a packet is recorded here before such a
        // listener can acknowledge it and so change the tracker during the same emission.
        QObject::connect(&tracker, &RequestTracker::sendPacket, [this](const Packet& packet) {
            sent.append(packet);
            sentAtMs.append(tracker.currentTimeMs());
        });
    }

    void advance(int ms) { engine->timeElapsed(ms, 1); }
};

TEST_F(RequestTrackerTest, PacketWithoutAcknowledgementIsSentAndSucceedsAtOnce)
{
    // Ack required but no sequence part: nothing could name it.
    Packet noSequence = trackedPacket(1, 1000, Header::Low, 2);
    // The tracking part still asks for an acknowledgement; taking away the sequence is enough to
    // make the packet count as untracked.
    noSequence.editHeader().unsetSequence();
    Header plain;
    plain.setSequence(2, true);
    const Packet untracked(plain, {Message(Identifier(3, 1), "x")});

    for (const Packet& packet : {noSequence, untracked}) {
        tracker.addPacket(packet);
        EXPECT_EQ(sent.last().id(), packet.id());
        // The watchers are already finished when addPacket returns, with no run and no start
        // needed.
        for (const MessageWatcher::Ptr& watcher : watchersOf(packet))
            EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    }
    EXPECT_EQ(sent.size(), 2) << "before start, too";
    EXPECT_TRUE(tracker.pendingRequests().isEmpty());
}

TEST_F(RequestTrackerTest, TrackedPacketWaitsForTheFirstRunAfterStart)
{
    const Packet packet = trackedPacket(1, Tracking::ValidForever);
    tracker.addPacket(packet);
    // Ten run periods pass without effect, because the fake time alone does not set off runs
    // before start.
    advance(100);
    EXPECT_TRUE(sent.isEmpty()) << "not started";

    tracker.start(RunPeriodMs);
    EXPECT_TRUE(sent.isEmpty()) << "start itself sends nothing";
    // One period is enough for the waiting packet, and too short for a retry, so exactly one send
    // is expected.
    advance(RunPeriodMs);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().id(), packet.id());

    // Once started, a tracked packet leaves within addPacket.
    tracker.addPacket(trackedPacket(2, Tracking::ValidForever));
    EXPECT_EQ(sent.size(), 2);
}

// Checks both the distance between two sends and their total, since either check alone would let a
// wrong schedule through.
TEST_F(RequestTrackerTest, RetriesAtTheIntervalOfTheStoredPriority)
{
    const struct
    {
        quint8 priority;
        qint64 intervalMs;
    } cases[] = {{Header::Low, 1000}, {Header::Medium, 500}, {Header::High, 250}, {Header::Urgent, 250}, {9, 1000}};
    // The clock is not reset between the cases; each one measures gaps between its own sends, so
    // its starting time does not matter.
    tracker.start(RunPeriodMs);
    for (const auto& c : cases) {
        sent.clear();
        sentAtMs.clear();
        // The priority part is off: the stored value decides.
        const Packet packet = trackedPacket(c.priority, Tracking::ValidForever, c.priority);
        tracker.addPacket(packet);
        // The extra period leaves room for a retry due at 4000 ms that is handled by a later run.
        advance(4000 + RunPeriodMs);
        // The priority doubles as the sequence number, so this names the packet just added. It
        // also ends its retries, which would otherwise be counted in the next case.
        ASSERT_TRUE(tracker.ackPacket(Ack(c.priority, 0)));

        ASSERT_GE(sent.size(), 2);
        // The first send is not a retry, hence the minus one: 4000 / 250 gives 16 retries. This
        // also rules out drift, as gaps of 259 ms would pass the check below but fit only 15
        // retries into the 4010 ms.
        EXPECT_EQ(sentAtMs.size() - 1, 4000 / c.intervalMs) << "priority " << int(c.priority);
        for (int i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].id(), packet.id()) << "a retry is the same packet";
            const qint64 gap = sentAtMs[i] - sentAtMs[i - 1];
            EXPECT_GE(gap, c.intervalMs) << "priority " << int(c.priority);
            EXPECT_LT(gap, c.intervalMs + RunPeriodMs) << "priority " << int(c.priority);
        }
    }
}

// Follows one request past its end: two messages, valid for 1500 ms, with retries 1000 ms apart. A
// retry would next be due at 2000 ms, which is after the expiry, so it must not happen.
TEST_F(RequestTrackerTest, UnacknowledgedRequestFailsOnTheFirstRunAfterItExpires)
{
    tracker.start(RunPeriodMs);
    const Packet packet = trackedPacket(5, 1500, Header::Low, 2);
    qint64 failedAtMs = -1;
    int failures = 0;
    for (const MessageWatcher::Ptr& watcher : watchersOf(packet)) {
        // Connected before the packet is added, so no failure can be missed. Both watchers share
        // the counter, which is how the test sees that each message reports once.
        QObject::connect(watcher.data(), &MessageWatcher::failure, [&] {
            ++failures;
            failedAtMs = tracker.currentTimeMs();
        });
    }
    // A QPointer turns null when its object is destroyed, so the test can ask about the request
    // after the tracker has deleted it, which a plain pointer would not allow.
    QPointer<Request> request;
    tracker.addPacket(packet);
    request = tracker.pendingRequests().value(Request::calculateKey(packet));
    ASSERT_FALSE(request.isNull());
    // The packet is added at time 0, so the expiry equals the validity.
    EXPECT_EQ(request->expirationTimeMs(), 1500);

    // Stops exactly at the expiry time. The request still counts as valid there; it fails on the
    // next run, at 1510 ms at the latest.
    advance(1500);
    EXPECT_EQ(failures, 0);
    advance(2000);
    EXPECT_EQ(failures, 2) << "every message of the packet fails";
    EXPECT_GT(failedAtMs, 1500);
    EXPECT_LE(failedAtMs, 1500 + RunPeriodMs);
    EXPECT_EQ(sentAtMs.size(), 2) << "sent at 0 and after 1000 ms, never after expiry";
    EXPECT_TRUE(request.isNull()) << "the expired request is deleted";
    // An acknowledgement that comes too late finds no request and reports false.
    EXPECT_FALSE(tracker.ackPacket(Ack(5, 0)));
}

TEST_F(RequestTrackerTest, ValidForeverRequestIsRetriedUntilAcknowledged)
{
    tracker.start(RunPeriodMs);
    // A validity of -5 has to behave like ValidForever, not like a request that expired before it
    // was added.
    for (int validity : {Tracking::ValidForever, -5}) {
        sent.clear();
        // The sequence differs per case, for instance 95 for -5, and the acknowledgement below has
        // to use the same expression to find the request.
        const Packet packet = trackedPacket(quint16(100 + validity), validity, Header::High);
        const MessageWatcher::Ptr watcher = watchersOf(packet).first();
        tracker.addPacket(packet);
        advance(10000);
        EXPECT_FALSE(watcher->isFinished());
        // High priority retries every 250 ms, so 10000 ms hold about 40 retries besides the first
        // send; the bound leaves slack for run timing.
        EXPECT_GE(sent.size(), 40);
        EXPECT_TRUE(tracker.ackPacket(Ack(quint16(100 + validity), 0)));
        EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    }
}

// Two packets share sequence 7 but not their source, so they must be kept apart in the table and
// acknowledged one by one.
TEST_F(RequestTrackerTest, AcknowledgementNamesSequenceAndOriginalSource)
{
    tracker.start(RunPeriodMs);
    Packet packet = trackedPacket(7, 1000, Header::Low, 3);
    packet.editHeader().setRouting(Routing(4, 9), false); // the source counts even when the part is off
    Packet other = trackedPacket(7, 1000);
    // The source sits above the 16 bits of the sequence: (4 << 16) | 7 is 0x040007. The other
    // packet has no routing source set and gets the key 7.
    EXPECT_EQ(Request::calculateKey(packet), 0x040007u);
    tracker.addPacket(packet);
    tracker.addPacket(other);
    EXPECT_EQ(tracker.pendingRequests().size(), 2);

    // The sequence matches but no pending request has source 5, so nothing may be finished.
    EXPECT_FALSE(tracker.ackPacket(Ack(7, 5)));
    EXPECT_TRUE(tracker.ackPacket(Ack(7, 4)));
    // A single acknowledgement covers the whole packet, so its three messages succeed together.
    for (const MessageWatcher::Ptr& watcher : watchersOf(packet))
        EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    EXPECT_FALSE(tracker.ackPacket(Ack(7, 4))) << "already acknowledged";
    EXPECT_FALSE(watchersOf(other).first()->isFinished());

    // One header is reused for three answers. The second carries a matching acknowledgement with
    // its part off and must leave the request pending, or the third could not succeed.
    Header answer;
    EXPECT_FALSE(tracker.checkForAck(Packet(answer, {}))) << "no acknowledgement part";
    answer.setAck(Ack(7, 0), false);
    EXPECT_FALSE(tracker.checkForAck(Packet(answer, {}))) << "acknowledgement part switched off";
    answer.setAck(Ack(7, 0), true);
    EXPECT_TRUE(tracker.checkForAck(Packet(answer, {})));
    EXPECT_TRUE(tracker.pendingRequests().isEmpty());
}

// Both packets have sequence 3 and no source, so they compete for the same key. The newer one
// takes the place and the older one must fail at once, without waiting for a run.
TEST_F(RequestTrackerTest, ReplacedRequestFailsAndIsDeleted)
{
    tracker.start(RunPeriodMs);
    const Packet first = trackedPacket(3, Tracking::ValidForever);
    const Packet second = trackedPacket(3, Tracking::ValidForever);
    tracker.addPacket(first);
    // With source 0 the key is just the sequence number, so 3 can be looked up directly.
    QPointer<Request> replaced = tracker.pendingRequests().value(3);
    tracker.addPacket(second);

    const MessageWatcher::Ptr firstWatcher = watchersOf(first).first();
    EXPECT_TRUE(firstWatcher->isFinished());
    EXPECT_FALSE(firstWatcher->isSuccess());
    // The old request is gone as soon as addPacket returns, so a raw pointer taken from
    // pendingRequests must not be kept across that call.
    EXPECT_TRUE(replaced.isNull());
    ASSERT_EQ(tracker.pendingRequests().size(), 1);
    // The key is the same for both, so the packet id has to tell which of them is stored now.
    EXPECT_EQ(tracker.pendingRequests().value(3)->packet().id(), second.id());

    // The same packet tracked anew is not a failure of itself.
    tracker.addPacket(second);
    EXPECT_FALSE(watchersOf(second).first()->isFinished());
    EXPECT_TRUE(tracker.ackPacket(Ack(3, 0)));
    EXPECT_TRUE(watchersOf(second).first()->isSuccess());
}

// Changes the table in both ways while a run walks it: requests vanish through acknowledgements
// and new ones arrive from a success handler.
TEST_F(RequestTrackerTest, AcknowledgementsAndSendsDuringTheWalkKeepItSound)
{
    // A peer on a direct loopback acknowledges the first twenty packets inside
    // their sends, and the first acknowledgement makes its sender queue enough
    // further requests to make the table grow. The first twenty are queued
    // before start, so one run walks all of them.
    constexpr quint16 FollowUp = 1000;
    QList<quint64> seenAfterAck;
    QObject::connect(&tracker, &RequestTracker::sendPacket, [&](const Packet& packet) {
        if (packet.header().sequence() < FollowUp)
            tracker.ackPacket(Ack(packet.header().sequence(), 0));
        // The acknowledgement above has deleted the request, yet the emitted reference must still
        // be readable here. Reading the id touches the packet after that point.
        seenAfterAck.append(packet.id()); // the packet outlives its request
    });
    QList<Packet> packets;
    for (quint16 sequence = 1; sequence <= 20; ++sequence) {
        packets.append(trackedPacket(sequence, Tracking::ValidForever));
        tracker.addPacket(packets.last());
    }
    // Runs inside the acknowledgement, which runs inside the send of the first packet. The tracker
    // has started by then, so each of the 200 is also sent from within its addPacket, nested in
    // the walk.
    QObject::connect(watchersOf(packets.first()).first().data(), &MessageWatcher::success, [this] {
        for (quint16 sequence = FollowUp; sequence < FollowUp + 200; ++sequence)
            tracker.addPacket(trackedPacket(sequence, Tracking::ValidForever));
    });
    EXPECT_EQ(tracker.pendingRequests().size(), 20);

    tracker.start(RunPeriodMs);
    advance(RunPeriodMs);
    // 20 queued packets plus 200 follow-ups. One period is far below the 1000 ms retry interval,
    // so a higher number would mean the walk visited a request twice.
    EXPECT_EQ(sent.size(), 220) << "each packet sent once";
    EXPECT_EQ(seenAfterAck.size(), 220);
    // The 20 acknowledged requests are gone and the 200 follow-ups remain.
    EXPECT_EQ(tracker.pendingRequests().size(), 200);
    for (const Packet& packet : packets)
        EXPECT_TRUE(watchersOf(packet).first()->isSuccess());
}

// Makes failure handlers replace and acknowledge other requests of the same run. Replacing one
// that is still pending fails it too, so handlers can nest inside each other.
TEST_F(RequestTrackerTest, WatcherThatSendsWhileRequestsExpireKeepsTheWalkSound)
{
    tracker.start(RunPeriodMs);
    QList<Packet> packets;
    for (quint16 sequence = 1; sequence <= 10; ++sequence) {
        const Packet packet = trackedPacket(sequence, 100);
        packets.append(packet);
        // Each failure re-sends the next packet under the same key with a new
        // packet, and acknowledges another pending one.
        QObject::connect(watchersOf(packet).first().data(), &MessageWatcher::failure, [this, sequence] {
            tracker.addPacket(trackedPacket(sequence % 10 + 1, Tracking::ValidForever));
            tracker.ackPacket(Ack(quint16((sequence + 4) % 10 + 1), 0));
        });
        tracker.addPacket(packet);
    }
    // Well past the expiry at 100 ms and still short of the first retry at 1000 ms.
    advance(300);
    for (const Packet& packet : packets)
        EXPECT_TRUE(watchersOf(packet).first()->isFinished());
    // Every packet here uses one of ten keys, so the table cannot hold more, however the handlers
    // nest.
    EXPECT_LE(tracker.pendingRequests().size(), 10);
}

} // namespace
