/*
 * Sends requests between two whole stacks, an app and a drone, joined by a direct loopback. Both
 * sides have a family of the same id, and the drone's handler counts the pings it gets and answers
 * the chosen copy with a pong that acknowledges the request. A test sets answerFromCopy before it
 * sends, because the first exchange runs inside the send itself. Retries and expiry then happen as
 * advance moves the clock.
 */
#include <QSignalSpy>
#include <kelnetqt/Request.h>

#include <gtest/gtest.h>

#include "TestFamily.h"
#include "TwoStacks.h"

using namespace kelnetqt;
using kelnettest::Stack;
using kelnettest::TestFamily;
using kelnettest::TwoStacks;

namespace {

constexpr quint8 FamilyId = 40;
constexpr quint8 PingId = 1;
constexpr quint8 PongId = 2;

struct EndToEndTest : ::testing::Test
{
    TwoStacks stacks;
    TestFamily app{FamilyId};
    TestFamily drone{FamilyId};
    int answerFromCopy = 1; // the drone answers this copy of each request (0: never)
    int copiesSeen = 0;

    void SetUp() override
    {
        stacks.app.dispatcher.addFamily(&app);
        stacks.drone.dispatcher.addFamily(&drone);
        drone.onReceive = [this](const Message& message, const Header& header) {
            // Counts nothing but pings, so other messages do not shift the copy number.
            if (message.identifier().message() != PingId)
                return;
            // The count goes up before the comparison, so the first ping is copy 1 and a setting
            // of 0 never matches. With 2 the first ping stays unanswered and its retry gets the
            // pong.
            if (++copiesSeen == answerFromCopy)
                drone.send(PongId, "pong:" + message.content(), Stack::PlainHeaderId, TwoStacks::replyTo(header));
        };
    }
};

TEST_F(EndToEndTest, AnsweredRequestSucceeds)
{
    // The whole round trip runs inside the send: the loopback is direct.
    const MessageWatcher::Ptr watcher = app.send(PingId, "hello", Stack::TrackedHeaderId);
    EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    // Created after the request has already succeeded, so these catch a second success or a late
    // failure and should stay empty.
    QSignalSpy laterSuccess(watcher.data(), &MessageWatcher::success);
    QSignalSpy laterFailure(watcher.data(), &MessageWatcher::failure);
    EXPECT_TRUE(stacks.app.tracker.pendingRequests().isEmpty());

    ASSERT_EQ(drone.received.size(), 1);
    const Header& request = drone.received.first().header;
    EXPECT_EQ(request.source(), TwoStacks::AppEndpoint) << "stamped by the drone's link";
    EXPECT_TRUE(request.hasSequence());
    EXPECT_EQ(drone.received.first().message.content(), "hello");

    ASSERT_EQ(app.received.size(), 1);
    const Header& answer = app.received.first().header;
    EXPECT_EQ(answer.source(), TwoStacks::DroneEndpoint);
    EXPECT_TRUE(answer.hasAck());
    // The tracker matches an answer to its request by this number, which the drone copied from the
    // request's header.
    EXPECT_EQ(answer.ack().originalSequence(), request.sequence());
    EXPECT_EQ(app.received.first().message.content(), "pong:hello");

    stacks.advance(5000, 10);
    EXPECT_TRUE(laterSuccess.isEmpty() && laterFailure.isEmpty());
    EXPECT_EQ(drone.received.size(), 1) << "no retry after the acknowledgement";
}

TEST_F(EndToEndTest, RequestAnsweredOnlyAfterARetrySucceeds)
{
    answerFromCopy = 2;
    const MessageWatcher::Ptr watcher = app.send(PingId, "again", Stack::TrackedHeaderId);
    EXPECT_FALSE(watcher->isFinished());
    // The tracker looks at its requests once per run period, so two periods on top of the interval
    // make sure the run that retries is included.
    stacks.advance(RequestTracker::LowPriorityRetryIntervalMs + 2 * Stack::RunPeriodMs);
    EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    ASSERT_EQ(drone.received.size(), 2);
    EXPECT_EQ(drone.received[0].header.sequence(), drone.received[1].header.sequence()) << "a retry is the same packet";
    EXPECT_EQ(stacks.appToDrone[0], stacks.appToDrone[1]);
}

TEST_F(EndToEndTest, UnansweredRequestFailsAtExpiry)
{
    answerFromCopy = 0;
    const MessageWatcher::Ptr watcher = app.send(PingId, "anyone?", Stack::TrackedHeaderId);
    QSignalSpy failure(watcher.data(), &MessageWatcher::failure);

    // When the validity time is just reached the request has not failed yet; the failure comes
    // with one of the next runs.
    stacks.advance(Stack::ValidityMs);
    EXPECT_TRUE(failure.isEmpty());
    stacks.advance(2 * Stack::RunPeriodMs);
    EXPECT_EQ(failure.size(), 1);
    EXPECT_FALSE(watcher->isSuccess());
    EXPECT_EQ(drone.received.size(), 2) << "sent at once and retried after a second";

    // Once expired, the request is neither retried nor reported as failed again.
    stacks.advance(5000, 10);
    EXPECT_EQ(drone.received.size(), 2);
    EXPECT_EQ(failure.size(), 1);
}

TEST_F(EndToEndTest, UntrackedMessageSucceedsOnceHandedOn)
{
    // The plain header asks for no acknowledgement, so handing the packet on already counts as
    // success.
    const MessageWatcher::Ptr watcher = drone.send(PongId, "telemetry", Stack::PlainHeaderId);
    EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess());
    ASSERT_EQ(app.received.size(), 1);
    EXPECT_EQ(app.received.first().message.content(), "telemetry");
    EXPECT_EQ(app.received.first().header.source(), TwoStacks::DroneEndpoint);
}

} // namespace
