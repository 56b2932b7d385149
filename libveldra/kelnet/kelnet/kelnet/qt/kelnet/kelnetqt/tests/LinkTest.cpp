/*
 * Drives a Link from both ends: raw bytes go in and packets come out through packetOutput, and
 * packets go in and framed bytes come out through sendBytes. The outgoing half follows one Link
 * while limiters are attached, detached, swapped and destroyed, and a running count of sendBytes
 * emissions shows which path each packet took. Because that count carries over from step to step,
 * the steps depend on their order.
 */
#include <QSignalSpy>
#include <kelnetqt/BandwidthLimiter.h>
#include <kelnetqt/Link.h>

#include <gtest/gtest.h>

#include "FakeTime.h"
#include "Frames.h"

using namespace kelnetqt;
using kelnettest::frameOf;

namespace {

Packet packetTo(const QList<quint8>& destinations)
{
    Header header;
    header.setSequence(12, true);
    header.setDestinations(destinations);
    return Packet(header, {Message(Identifier(1, 2), QByteArray("abc"))});
}

TEST(LinkTest, StampsItsFirstEndpointAsSourceOfReceivedPackets)
{
    const struct
    {
        QList<quint8> endpoints;
        quint8 source;
    } cases[] = {{{}, 0}, {{2, 3}, 2}};
    // With no endpoints the source stays 0; with {2, 3} it is 2, the first in the list.
    for (const auto& c : cases) {
        Link link;
        link.setEndpoints(c.endpoints);
        QList<Packet> out;
        QObject::connect(&link, &Link::packetOutput, [&out](const Packet& packet) { out.append(packet); });
        // Two frames, the second in pieces.
        const QByteArray bytes = frameOf({packetTo({}), packetTo({})});
        // Holds back the last three bytes of the second frame, so the link must keep the partial
        // frame between calls to deliver two packets.
        link.bytesReceived(bytes.left(bytes.size() - 3));
        link.bytesReceived(bytes.right(3));
        ASSERT_EQ(out.size(), 2);
        for (const Packet& packet : out) {
            EXPECT_EQ(packet.header().source(), c.source);
            // Holds even when the source was stamped as 2, because packet equality ignores the
            // source.
            EXPECT_EQ(packet, packetTo({}));
        }
    }
}

TEST(LinkTest, FramesOutgoingPacketsDirectlyOrThroughItsLimiter)
{
    // Set up before the limiter is made, so that the pause below ends through timeElapsed rather
    // than by real waiting.
    auto* engine = kelnettest::installFakeTimerEngine();
    Link link;
    QSignalSpy bytes(&link, &Link::sendBytes);
    const Packet packet = packetTo({2});

    link.packetInput(packet);
    ASSERT_EQ(bytes.size(), 1);
    EXPECT_EQ(bytes.first().at(0).toByteArray(), frameOf(packet));

    {
        BandwidthLimiter limiter;
        limiter.start();
        link.setBandwidthLimiter(&limiter);
        EXPECT_EQ(link.bandwidthLimiter(), &limiter);
        link.packetInput(packet);
        EXPECT_EQ(bytes.size(), 2) << "released by the limiter within addPacket";
        link.packetInput(packetTo({3}));
        EXPECT_EQ(bytes.size(), 2) << "held back until the pause ends";
        EXPECT_EQ(limiter.packetsQueue().size(), 1);
        engine->timeElapsed(1, 1);
        EXPECT_EQ(bytes.size(), 3);

        link.setBandwidthLimiter(nullptr);
        EXPECT_EQ(link.bandwidthLimiter(), nullptr);
        link.packetInput(packet);
        EXPECT_EQ(bytes.size(), 4) << "straight to the framer again";
        EXPECT_TRUE(limiter.packetsQueue().isEmpty());

        // A limiter that is swapped out no longer reaches the framer.
        link.setBandwidthLimiter(&limiter);
        BandwidthLimiter other;
        link.setBandwidthLimiter(&other);
        // Feeds the detached limiter directly; if its output were still connected to the link, the
        // count would rise above 4.
        limiter.addPacket(packetTo({4}));
        limiter.sendNext();
        EXPECT_EQ(bytes.size(), 4);
        // Attached again so that the limiter destroyed at the end of this block is the one the
        // link is using. The other limiter, declared later, is destroyed first.
        link.setBandwidthLimiter(&limiter);
    }
    // The limiter is gone: the link frames directly rather than calling it.
    EXPECT_EQ(link.bandwidthLimiter(), nullptr);
    link.packetInput(packet);
    EXPECT_EQ(bytes.size(), 5);
    EXPECT_EQ(bytes.last().at(0).toByteArray(), frameOf(packet));
}

} // namespace
