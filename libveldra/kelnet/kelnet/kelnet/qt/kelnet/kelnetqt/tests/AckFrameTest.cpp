// An acknowledgement that travels as a frame holding only a header completes
// its request on the way bytes → link → router → global dispatcher → tracker,
// also when a stray separator sits inside that header.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Frames.h"
#include "TestFamily.h"
#include "TwoStacks.h"

using namespace kelnetqt;
using kelnettest::Stack;
using kelnettest::TestFamily;
using kelnettest::TwoStacks;

namespace {

constexpr quint8 AckFamilyId = 41;
constexpr quint8 AckRequestId = 3;

// The frame of a packet holding only an acknowledgement of (sequence, source).
QByteArray ackFrame(quint16 sequence, quint8 source)
{
    Header header;
    header.setAck(Ack(sequence, source));
    return kelnettest::frameOf(Packet(header, {}));
}

struct AckFrameTest : ::testing::TestWithParam<bool>
{
    TwoStacks stacks;
    TestFamily app{AckFamilyId};

    void SetUp() override
    {
        stacks.app.dispatcher.addFamily(&app);
        // The drone side has no family: nothing answers on its own.
    }
};

TEST_P(AckFrameTest, HeaderOnlyAcknowledgementCompletesTheRequest)
{
    const bool straySeparator = GetParam();
    const MessageWatcher::Ptr watcher = app.send(AckRequestId, "please", Stack::TrackedHeaderId);
    ASSERT_FALSE(watcher->isFinished());
    ASSERT_EQ(stacks.app.tracker.pendingRequests().size(), 1);
    ASSERT_EQ(stacks.appToDrone.size(), 1);
    QSignalSpy success(watcher.data(), &MessageWatcher::success);

    // The request as the drone would have read it.
    const kelnettest::Deframed sent = kelnettest::deframe(stacks.appToDrone.first());
    ASSERT_EQ(sent.packets.size(), 1);
    const Header& request = sent.packets.first().header();
    ASSERT_TRUE(request.hasSequence());

    QByteArray frame = ackFrame(request.sequence(), request.routing().source());
    if (straySeparator)
        frame.insert(2, char(Wrapper::DelimiterByte)); // right after the format byte
    stacks.app.link.bytesReceived(frame);

    EXPECT_EQ(success.count(), 1);
    EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    EXPECT_TRUE(stacks.app.tracker.pendingRequests().isEmpty());
    EXPECT_TRUE(app.received.isEmpty()) << "the acknowledgement carries no message";
}

INSTANTIATE_TEST_SUITE_P(Frames, AckFrameTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "WithStraySeparator" : "Plain");
    });

} // namespace
