/*
 * Drives a bandwidth limiter on a simulated clock and checks in which order and how far apart it
 * releases packets. The fixture keeps the id of each packet that comes out of sendPacket, so a
 * test adds packets, moves the clock with timeElapsed and compares ids. A release starts a pause
 * as long as the packet takes at the maximum rate, and queued packets wait for its end. The
 * limiter has to be started first, and after that an added packet sets the queue moving.
 */
#include <QSignalSpy>
#include <kelnetqt/BandwidthLimiter.h>

#include <gtest/gtest.h>
#include <limits>

#include "FakeTime.h"

using namespace kelnetqt;

namespace {

// A packet of size bytes (header and message), with the given stored
// priority; the priority part stays off unless asked for.
Packet packetOfSize(int size, quint8 priority = Header::Low, bool priorityPart = false)
{
    Header header;
    header.setPriority(Header::Priority(priority), priorityPart);
    // The 2 stands for the identifier bytes in front of the content. With the priority part off
    // the header is 1 byte, so a size of 100 gives 97 bytes of content; with it on, a size of 10
    // gives 6. Sizes too small for header and identifier give empty content and a packet larger
    // than asked for.
    const int content = size - header.size() - 2;
    return Packet(header, {Message(Identifier(1, 1), QByteArray(qMax(0, content), 'x'))});
}

struct BandwidthLimiterTest : ::testing::Test
{
    // Members are built in the order they are declared, so the fake engine is in place before the
    // limiter exists. Keep it first.
    FakeTimerEngine* engine = kelnettest::installFakeTimerEngine();
    BandwidthLimiter limiter;
    QList<quint64> released;

    void SetUp() override
    {
        QObject::connect(&limiter, &BandwidthLimiter::sendPacket,
                         [this](const Packet& packet) { released.append(packet.id()); });
    }
};

TEST_F(BandwidthLimiterTest, ReleasesByPriorityThenArrival)
{
    limiter.setMaxBandwidth(1000);
    limiter.start();
    // At 1000 bytes per second this packet causes a pause of 100 ms, which holds the next five in
    // the queue long enough to be ordered.
    const Packet first = packetOfSize(100);
    limiter.addPacket(first);
    EXPECT_EQ(released, QList<quint64>({first.id()})) << "no pause running: released at once";
    EXPECT_TRUE(limiter.isWaiting());

    const Packet lowA = packetOfSize(10, Header::Low);
    const Packet lowB = packetOfSize(10, Header::Low);
    const Packet high = packetOfSize(10, Header::High);
    const Packet urgent = packetOfSize(10, Header::Urgent, true);
    const Packet medium = packetOfSize(10, Header::Medium);
    for (const Packet& packet : {lowA, lowB, high, urgent, medium})
        limiter.addPacket(packet);
    ASSERT_EQ(limiter.packetsQueue().size(), 5);

    // The first pause ends at 100 ms and each 10-byte packet then takes 10 ms, so the last one
    // leaves at 140 ms, well within the 200.
    engine->timeElapsed(200, 1);
    EXPECT_EQ(released, QList<quint64>({first.id(), urgent.id(), high.id(), medium.id(), lowA.id(), lowB.id()}));
}

TEST_F(BandwidthLimiterTest, PauseLastsAsLongAsThePacketTakesAtTheMaximumRate)
{
    const struct
    {
        double bandwidth;
        int size;
        // Whole milliseconds, rounded down: 1999 bytes at 2000 bytes per second take 999.5 ms and
        // give 999.
        int pauseMs;
    } cases[] = {{BandwidthLimiter::DefaultBandwidth, 999, 0},
                 {BandwidthLimiter::DefaultBandwidth, 2500, 2},
                 {1000, 250, 250},
                 {2000, 1999, 999}};
    limiter.start();
    for (const auto& c : cases) {
        // Longer than the longest pause in the table, 999 ms, so the next packet is released at
        // once.
        engine->timeElapsed(1000, 1000); // any pause has ended
        released.clear();
        limiter.setMaxBandwidth(c.bandwidth);
        const Packet packet = packetOfSize(c.size);
        ASSERT_EQ(packet.size(), c.size);
        limiter.addPacket(packet);
        limiter.addPacket(packetOfSize(10));
        ASSERT_EQ(released.size(), 1);
        if (c.pauseMs > 0) {
            // Stops one millisecond short of the end: the second packet must still be waiting. A
            // pause of 0 ms has no such moment, hence the condition.
            engine->timeElapsed(c.pauseMs - 1, 1);
            EXPECT_EQ(released.size(), 1) << c.size << " bytes at " << c.bandwidth;
        }
        engine->timeElapsed(1, 1);
        EXPECT_EQ(released.size(), 2) << c.size << " bytes at " << c.bandwidth;
    }
}

TEST_F(BandwidthLimiterTest, ReleasesOnePacketPerPauseEvenOfZeroMilliseconds)
{
    limiter.start();
    for (int i = 0; i < 10; ++i)
        limiter.addPacket(packetOfSize(100));
    EXPECT_EQ(released.size(), 1);
    // Even a pause of 0 ms needs its timer to expire, so the nine packets left come out one per
    // step and never in a burst.
    for (int expiry = 1; expiry < 10; ++expiry) {
        engine->timeElapsed(1, 1);
        EXPECT_EQ(released.size(), expiry + 1);
    }
    // With the queue empty, the pause after the tenth packet runs out and the limiter stops
    // waiting.
    engine->timeElapsed(5, 1);
    EXPECT_EQ(released.size(), 10);
    EXPECT_FALSE(limiter.isWaiting());
}

TEST_F(BandwidthLimiterTest, PacketAddedWhileOneIsWrittenWaitsForThatPause)
{
    // The transport behind the link answers inside the write.
    limiter.setMaxBandwidth(1000);
    limiter.start();
    const Packet answer = packetOfSize(10);
    // Runs inside the release of the first packet, so addPacket is entered again before the outer
    // call returns. The id check keeps the answer's own release from adding it once more.
    QObject::connect(&limiter, &BandwidthLimiter::sendPacket, [&](const Packet& packet) {
        if (packet.id() != answer.id())
            limiter.addPacket(answer);
    });
    limiter.addPacket(packetOfSize(100));
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(limiter.packetsQueue().size(), 1);
    engine->timeElapsed(99, 1);
    EXPECT_EQ(released.size(), 1) << "the 100-byte packet takes 100 ms";
    engine->timeElapsed(1, 1);
    EXPECT_EQ(released, QList<quint64>({released.first(), answer.id()}));
}

TEST_F(BandwidthLimiterTest, PacketAlreadyQueuedIsIgnored)
{
    QSignalSpy runs(&limiter, &BandwidthLimiter::runRequested);
    const Packet packet = packetOfSize(10);
    // The limiter is not started, so nothing leaves and the queue size shows which packets were
    // accepted.
    limiter.addPacket(packet);
    limiter.addPacket(packet);
    limiter.addPacket(Packet(packet)); // a copy is the same packet
    EXPECT_EQ(limiter.packetsQueue().size(), 1);
    EXPECT_EQ(runs.size(), 1);

    limiter.addPacket(Packet(packet.header(), packet.messages())); // a new packet with the same content
    EXPECT_EQ(limiter.packetsQueue().size(), 2);
}

TEST_F(BandwidthLimiterTest, NothingLeavesBeforeStartAndQueuedPacketsWaitForTheNextAdd)
{
    const Packet low = packetOfSize(10, Header::Low);
    const Packet high = packetOfSize(10, Header::High);
    limiter.addPacket(low);
    limiter.addPacket(high);
    engine->timeElapsed(100, 10);
    EXPECT_TRUE(released.isEmpty());

    limiter.start();
    limiter.start();
    engine->timeElapsed(100, 10);
    EXPECT_TRUE(released.isEmpty()) << "start alone moves nothing";

    const Packet next = packetOfSize(10, Header::Low);
    // This add sets the whole queue moving: high overtakes low although it came later, and next
    // stays behind low, which has the same priority but arrived earlier.
    limiter.addPacket(next);
    engine->timeElapsed(10, 1);
    EXPECT_EQ(released, QList<quint64>({high.id(), low.id(), next.id()}));
}

// A rate so small that the pause would not fit an int holds the pause at
// the longest one instead of overflowing.
TEST_F(BandwidthLimiterTest, PauseAtATinyRateIsHeldAtTheLongest)
{
    // The using declaration makes a protected method callable from the test.
    struct Exposed : BandwidthLimiter
    {
        using BandwidthLimiter::calculatedDelay;
    };
    Exposed exposed;
    const Packet packet = packetOfSize(1000);
    // 1000 bytes at 1e-4 bytes per second would take 1e10 ms, while an int ends at 2147483647. At
    // the smallest rates the division itself overflows to infinity, which must be held too.
    for (double rate : {1e-4, 1e-9, 1e-300, std::numeric_limits<double>::denorm_min()}) {
        exposed.setMaxBandwidth(rate);
        EXPECT_EQ(exposed.calculatedDelay(packet), std::numeric_limits<int>::max()) << rate;
    }
    exposed.setMaxBandwidth(1.0);
    EXPECT_EQ(exposed.calculatedDelay(packet), 1000000);
    exposed.setMaxBandwidth(std::numeric_limits<double>::infinity());
    EXPECT_EQ(exposed.calculatedDelay(packet), 0);

    limiter.start();
    limiter.setMaxBandwidth(1e-300);
    limiter.addPacket(packet);
    limiter.addPacket(packetOfSize(10));
    EXPECT_EQ(released.size(), 1);
    EXPECT_TRUE(limiter.isWaiting());
    // A pause that had overflowed to a negative or short time would have let the second packet out
    // within these 100 seconds.
    engine->timeElapsed(100000, 100000);
    EXPECT_EQ(released.size(), 1);
}

TEST_F(BandwidthLimiterTest, NonPositiveRateIsIgnored)
{
    limiter.setMaxBandwidth(500);
    limiter.setMaxBandwidth(0);
    limiter.setMaxBandwidth(-3);
    EXPECT_EQ(limiter.maxBandwidth(), 500);
}

} // namespace
