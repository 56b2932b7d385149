/*
 * Checks the fake mapping back end from both ends of the connection: the text of its one message,
 * and its WebSocket server as seen by a Python script, by plain QWebSocket clients and by the
 * engine's own MaplabCom client. Server and Qt clients live in the test's thread, so a message
 * moves only while events are being processed, which waitUntil does until a condition holds or its
 * time is up. Servers are mostly opened on port 0, which lets the system pick a free port; the
 * tests then read the real one from serverPort(), where 0 means that the server is not listening.
 */
#include <viomappingfakes/TestMaplabComServerMsg.h>
#include <viomappingfakes/TestWebSocketsServer.h>

#include <viomapping/MaplabCom.h>

#include <veldratest/LogCapture.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>

using korv::MaplabCom;
using korv::TestMaplabComServerMsg;
using korv::TestWebSocketsServer;

namespace {

// Runs the event loop in slices of up to 10 ms until the condition holds or the time is up. The
// condition is tested before the first slice, so one that already holds returns at once, and again
// at the end, so a change made by the last slice still counts.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(TestMaplabComServerMsg, SendVersionsMessage)
{
    const TestMaplabComServerMsg message(QVersionNumber(1, 0, 0), QVersionNumber(2, 3));
    const QString text = message.sendServerVersion();
    // The whole text is compared, key order included. QJsonObject keeps its keys sorted, which is
    // why args comes before cmd and version.
    EXPECT_EQ(text, QStringLiteral(R"({"args":{"backend_runtime":"4.19.104-microsoft-standard",)"
                                   R"("engine_version":"2.3","mapcom_version":"1.0.0"},)"
                                   R"("cmd":"SendVersions","version":"1.0.0"})"));
    // The engine's own reader takes it as the versions it carries.
    korv::MaplabComMsg reader(false);
    // The spy has to exist before the parse, because the signal is expected within
    // parseIncomingMessage and is counted without running the event loop.
    QSignalSpy versions(&reader, &korv::MaplabComMsg::versionReceived);
    EXPECT_TRUE(reader.parseIncomingMessage(text));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions.at(0).at(0).value<QVersionNumber>(), QVersionNumber(1, 0, 0));
    EXPECT_EQ(versions.at(0).at(1).value<QVersionNumber>(), QVersionNumber(2, 3));
    EXPECT_EQ(versions.at(0).at(2).toString(), QStringLiteral("4.19.104-microsoft-standard"));
}

TEST(TestWebSocketsServer, PythonClientGetsOneSendVersionsPerMessage)
{
    // An empty interpreter path fails the test instead of skipping it, so a machine without the
    // Python module is noticed.
    ASSERT_STRNE(VIOMAPPINGFAKES_WEBSOCKETS_PYTHON, "") << "no Python with websockets (install python3-websockets)";
    TestWebSocketsServer server(0, QVersionNumber(1, 0, 0), QVersionNumber(4, 2), nullptr);
    ASSERT_NE(server.serverPort(), 0);
    // Three different commands and one text that is not JSON: the server is expected to answer
    // each of them alike, whatever it says.
    const QStringList texts{QStringLiteral(R"({"version":"1.0.0","cmd":"GetVersions","args":{}})"),
                            QStringLiteral(R"({"version":"1.0.0","cmd":"SingleFlightMapping","args":{}})"),
                            QStringLiteral(R"({"version":"1.0.0","cmd":"AbortMapping","args":{}})"),
                            QStringLiteral("not json at all")};
    QProcess python;
    // Started without blocking, because the server answers from this thread's event loop. Waiting
    // with waitForFinished or execute would stop the server while the script waits for its
    // answers.
    python.start(QStringLiteral(VIOMAPPINGFAKES_WEBSOCKETS_PYTHON),
                 QStringList{QStringLiteral(VIOMAPPINGFAKES_CLIENT_SCRIPT), QString::number(server.serverPort())}
                     + texts);
    ASSERT_TRUE(waitUntil([&] { return python.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The script's output is read as one answer per line; skipping empty parts keeps the final
    // line break from counting as an answer.
    const QStringList answers =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(answers.size(), texts.size()) << qPrintable(answers.join(QLatin1Char('\n')));
    const QString expected = TestMaplabComServerMsg(QVersionNumber(1, 0, 0), QVersionNumber(4, 2)).sendServerVersion();
    for (const QString& answer : answers) {
        EXPECT_EQ(answer, expected);
        const QJsonObject object = QJsonDocument::fromJson(answer.toUtf8()).object();
        EXPECT_EQ(object.value(QStringLiteral("cmd")).toString(), QStringLiteral("SendVersions"));
        EXPECT_EQ(object.value(QStringLiteral("args")).toObject().value(QStringLiteral("backend_runtime")).toString(),
                  QStringLiteral("4.19.104-microsoft-standard"));
    }
}

struct AgreementCase
{
    const char* name;
    QVersionNumber protocol;
    // Whether the client is expected to complete the handshake with a server that reports this
    // protocol version.
    bool agrees;
};

class EngineClient : public ::testing::TestWithParam<AgreementCase>
{
};

TEST_P(EngineClient, AgreesVersionsOnlyWithProtocol100)
{
    const AgreementCase& c = GetParam();
    // The engine version is the same in all cases, so the outcome depends on the protocol version
    // alone.
    TestWebSocketsServer server(0, c.protocol, QVersionNumber(7, 1), nullptr);
    ASSERT_NE(server.serverPort(), 0);
    MaplabCom client(false);
    QSignalSpy handshake(&client, &MaplabCom::hanshakeComplete);
    QSignalSpy errors(&client, &MaplabCom::communicationError);
    client.connectToDocker(QStringLiteral("127.0.0.1"), server.serverPort());
    // Waiting for either signal lets a refusal end the wait at once, rather than after the full 10
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return !handshake.isEmpty() || !errors.isEmpty(); }));
    if (c.agrees) {
        ASSERT_EQ(handshake.size(), 1);
        EXPECT_EQ(handshake.at(0).at(0).toString(), QStringLiteral("4.19.104-microsoft-standard"));
        EXPECT_TRUE(errors.isEmpty());
    } else {
        EXPECT_TRUE(handshake.isEmpty());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.at(0).at(0).value<korv::MaplabComError>(), korv::MaplabComError(1)) << "the version error";
    }
}

// The protocol10 case is there because QVersionNumber does not treat 1.0 and 1.0.0 as equal: when
// the leading segments match, the shorter one is the lesser.
INSTANTIATE_TEST_SUITE_P(TestWebSocketsServer, EngineClient,
                         ::testing::Values(AgreementCase{"protocol100", QVersionNumber(1, 0, 0), true},
                                           AgreementCase{"protocol10", QVersionNumber(1, 0), false},
                                           AgreementCase{"protocol200", QVersionNumber(2, 0, 0), false},
                                           AgreementCase{"protocol101", QVersionNumber(1, 0, 1), false}),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

TEST(TestWebSocketsServer, LoopbackOnlyAndASecondServerOnTheSamePortStaysSilent)
{
    // The test counts the server's debug line about listening, so that logging category has to be
    // switched on before the first server is made.
    QLoggingCategory::setFilterRules(QStringLiteral("viomappingfakes.default.debug=true"));
    veldratest::LogCapture log;
    TestWebSocketsServer first(0, QVersionNumber(1, 0, 0), QVersionNumber(1), nullptr);
    const ushort port = first.serverPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(log.find(QtDebugMsg, QStringLiteral("Test server listening on port")).size(), 1);

    // The port is already held by the first server, so this one cannot listen. It reports port 0,
    // and the count of log lines stays at 1.
    TestWebSocketsServer second(port, QVersionNumber(1, 0, 0), QVersionNumber(1), nullptr);
    EXPECT_EQ(second.serverPort(), 0);
    EXPECT_EQ(log.find(QtDebugMsg, QStringLiteral("Test server listening on port")).size(), 1);
    // Filter rules apply to the whole process, so they are cleared once the counting is done.
    QLoggingCategory::setFilterRules(QString());

    // Nothing answers on this machine's other addresses.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket probe;
        probe.connectToHost(address, port);
        // waitForConnected does its own waiting, so no event loop is needed here. An address that
        // never replies costs up to 2 seconds.
        EXPECT_FALSE(probe.waitForConnected(2000)) << qPrintable(address.toString());
    }

    // Reached on 127.0.0.1, a client sees its socket dropped and deleted by the
    // server when it leaves, and the server keeps answering the others.
    QWebSocket client;
    QSignalSpy answers(&client, &QWebSocket::textMessageReceived);
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.sendTextMessage(QStringLiteral("hello"));
    client.sendTextMessage(QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.at(0).at(0).toString(), answers.at(1).at(0).toString());
    client.close();
    // close() only begins the closing handshake; events have to run for the server to see it and
    // for the client to become unconnected.
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));

    QWebSocket other;
    QSignalSpy otherAnswers(&other, &QWebSocket::textMessageReceived);
    other.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return other.state() == QAbstractSocket::ConnectedState; }));
    other.sendTextMessage(QStringLiteral("x"));
    EXPECT_TRUE(waitUntil([&] { return otherAnswers.size() == 1; }));
}

} // namespace
