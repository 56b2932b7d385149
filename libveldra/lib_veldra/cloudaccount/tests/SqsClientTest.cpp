// The queue client itself (internal to the library, compiled in here): the
// transfer time-out and the exactly-once handler.

#include "CloudTestSupport.h"

#include "cloudaccount/SqsClient_p.h"

#include <coretools/ReplyGuard.h>
#include <peers/PythonPeer.h>

#include <QTest>

using namespace korv;

namespace {

constexpr const char* keyId = "AKIAIOSFODNN7EXAMPLE";
constexpr const char* secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

} // namespace

TEST(SqsClient, ATimedOutTransferEndsEachMessageOnce)
{
    korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/sqs_stub.py"),
                                   {"--key-id", keyId, "--secret", secret});
    ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    // Well below the stub's 5 s stall, and long enough for a busy machine to
    // answer the other message in time.
    ReplyGuard::setTimeLimitsForTesting(2000, 0);
    SqsClient client(SqsCredentials{keyId, secret}, SqsClientConfiguration());
    const QString queue = peer.url("/123456789012/flights").toString();

    QList<SqsSendMessageOutcome> stalled;
    QList<SqsSendMessageOutcome> answered;
    client.sendMessage(queue, "stall", {}, [&](const SqsSendMessageOutcome& o) { stalled.append(o); });
    client.sendMessage(queue, "fine", {}, [&](const SqsSendMessageOutcome& o) { answered.append(o); });
    QElapsedTimer clock;
    clock.start();
    while ((stalled.isEmpty() || answered.isEmpty()) && clock.elapsed() < 10000)
        QTest::qWait(20);
    QTest::qWait(500);
    ASSERT_EQ(stalled.size(), 1);
    EXPECT_FALSE(stalled.at(0).success);
    EXPECT_FALSE(stalled.at(0).errorMessage.isEmpty());
    ASSERT_EQ(answered.size(), 1);
    EXPECT_TRUE(answered.at(0).success);
    EXPECT_FALSE(answered.at(0).messageId.isEmpty());
    ReplyGuard::setTimeLimitsForTesting(0, 0);
}

TEST(SqsClient, AClientGoneBeforeTheAnswerCallsNoHandler)
{
    korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/sqs_stub.py"),
                                   {"--key-id", keyId, "--secret", secret});
    ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    int calls = 0;
    {
        SqsClient client(SqsCredentials{keyId, secret}, SqsClientConfiguration());
        client.sendMessage(peer.url("/1/q").toString(), "slow", {}, [&](const SqsSendMessageOutcome&) { ++calls; });
        QTest::qWait(100);
    }
    QTest::qWait(800);
    EXPECT_EQ(calls, 0);
}

TEST(SqsClient, FormBodyEncodesEveryParameter)
{
    const QByteArray form = SqsClient::sendMessageBody(
        "http://h/1/q", "a b+c&d=é", {{"n", SqsMessageAttributeValue{"String", "1.0"}}});
    EXPECT_EQ(form, "Action=SendMessage&Version=2012-11-05&QueueUrl=http%3A%2F%2Fh%2F1%2Fq"
                    "&MessageBody=a%20b%2Bc%26d%3D%C3%A9&MessageAttribute.1.Name=n"
                    "&MessageAttribute.1.Value.DataType=String&MessageAttribute.1.Value.StringValue=1.0");
}
