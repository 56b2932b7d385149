/*
 * Drives a MaplabCom websocket client against a MaplabBackend, or against a port where no back end
 * answers, and checks what the client signals, logs and sends. Signal spies and a log capture are
 * set up before connectToDocker is called, so that nothing emitted during the connection is lost.
 * The client works through the event loop, so the tests wait with spies or qWaitFor, which keep
 * that loop running. What reached the server is read back from the back end itself and compared
 * with what the client was asked to send.
 */
#include <viomapping/MaplabCom.h>

#include <mappingfixtures/MaplabBackend.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;
using korv::testing::MaplabBackend;

namespace {

const QString s_localhost = QStringLiteral("localhost");

// Shortens the client's retry wait for one test.
struct RetryDelay
{
    // The delay is a static setting shared by every client in the process, so it must be undone
    // before the next test. Passing 0 brings back the normal wait, on which RetriesTwoSecondsApart
    // relies.
    explicit RetryDelay(int ms) { MaplabCom::setRetryDelayForTesting(ms); }
    ~RetryDelay() { MaplabCom::setRetryDelayForTesting(0); }
};

// True only when the file opened and took every byte. The file closes when the function returns,
// so a reader started afterwards finds the whole content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The smallest VIO folder the back end accepts: one frame and two inertial lines.
void writeInputs(const QDir& folder)
{
    // Fatal assertions need a function that returns void. A failure here leaves only this helper,
    // and the calling test goes on with the failure recorded.
    ASSERT_TRUE(folder.mkpath(QStringLiteral("camera")));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("camera0.csv")), "100000.png\n"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("camera/100000.png")), "png"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("imu0.csv")), "1,0,0,0,0,0,9.8\n2,0,0,0,0,0,9.8\n"));
}

// Builds a mapping request from fixed values, so that only the flight identifier varies. The paths
// are plain text under a workspace name of 32 hexadecimal digits, and the empty QString means that
// no calibration file is passed.
QString request(MaplabComMsg& msg, const QString& flightId)
{
    const QString w = QStringLiteral("/workspace_0123456789abcdef0123456789abcdef");
    return msg.singleFlightMappingMsg(flightId, w + QStringLiteral("/camera"), w + QStringLiteral("/camera0.csv"),
                                      w + QStringLiteral("/imu0.csv"), QString(), w, DroneSpecType::Tarvo2,
                                      Time(1.5, sec, true), Time(9, sec, true), 5, 3, false);
}

int countLines(const veldratest::LogCapture& log, const QString& prefix)
{
    return log.find(QtDebugMsg, prefix).size();
}

} // namespace

TEST(MaplabCom, HandshakesOnceAndSendsWhatPythonWouldWrite)
{
    QTemporaryDir vio;
    MaplabBackend backend(vio.path());
    ASSERT_TRUE(backend.start()) << qPrintable(backend.errorString());

    // Held by pointer because the test destroys the client halfway, while the back end and the
    // local variables still exist to observe it.
    auto client = std::make_unique<MaplabCom>(false);
    QSignalSpy connected(client.get(), &MaplabCom::connected);
    QSignalSpy handshake(client.get(), &MaplabCom::hanshakeComplete);
    QSignalSpy versions(client->maplabComMsg(), &MaplabComMsg::versionReceived);
    QSignalSpy errors(client.get(), &MaplabCom::communicationError);

    // Asked from a worker thread: the connection starts on the client's thread.
    std::unique_ptr<QThread> asker(
        QThread::create([&client, &backend] { client->connectToDocker(s_localhost, backend.port()); }));
    asker->start();
    // The thread ends as soon as the call returns. Joining it here keeps the captured references
    // valid and leaves the rest of the work to this thread's event loop.
    ASSERT_TRUE(asker->wait(5000));

    ASSERT_TRUE(handshake.wait(10000));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(handshake.first().first().toString(), QStringLiteral("python-test-backend"));

    // A second answer does not complete the handshake again.
    client->sendMessage(MaplabComMsg::getServerVersionsMsg());
    // Two answers are expected: one to the question the client asks by itself after connecting,
    // one to the question sent just above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return versions.count() == 2; }, 10000));
    // A repeated signal would need the event loop to arrive, so the loop runs a little longer
    // before the count is taken as final.
    QTest::qWait(50);
    EXPECT_EQ(handshake.count(), 1);

    // Texts that need escaping, as Python's json module writes them.
    const QString awkward = QString::fromUtf8("vol \"A\" \\ b/c \xc3\xa9\xe2\x82\xac \t\n\x01 \xf0\x9f\x9a\x81");
    client->sendMessage(request(*client->maplabComMsg(), awkward));
    client->sendMessage(client->maplabComMsg()->abortMappingMsg());
    QList<QJsonObject> received;
    // The lambda stores each poll in the outer list, so the messages that satisfied the condition
    // are the ones checked below. Four are due: two version questions, the request and the abort.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (received = backend.messages(50)).size() == 4; }, 10000));
    const QStringList commands{QStringLiteral("GetVersions"), QStringLiteral("GetVersions"),
                               QStringLiteral("SingleFlightMapping"), QStringLiteral("AbortMapping")};
    for (int i = 0; i < received.size(); ++i) {
        const QJsonObject& message = received[i];
        // Comparing the raw text with Python's own rendering covers spacing, key order and
        // escapes, which a comparison of parsed objects would not notice.
        EXPECT_EQ(message.value(QStringLiteral("text")).toString(), message.value(QStringLiteral("canonical")).toString());
        EXPECT_EQ(message.value(QStringLiteral("parsed")).toObject().value(QStringLiteral("cmd")).toString(), commands[i]);
    }
    // The identifier must also survive the round trip. Its last character lies outside the basic
    // plane and takes two UTF-16 units in a QString, so it tests surrogate pairs as well.
    EXPECT_EQ(received[2].value(QStringLiteral("parsed")).toObject().value(QStringLiteral("args")).toObject()
                  .value(QStringLiteral("flight_uuid")).toString(),
              awkward);
    EXPECT_TRUE(errors.isEmpty());

    // Destroying a connected client says so before the socket closes with 1000.
    QSignalSpy disconnected(client.get(), &MaplabCom::disconnected);
    bool stillConnectedAtSignal = false;
    // A unique_ptr is already null while reset() deletes its object, so the handler needs this
    // separate pointer to question the client during its destruction.
    MaplabCom* raw = client.get();
    QObject::connect(raw, &MaplabCom::disconnected, [&] { stillConnectedAtSignal = raw->isConnected(); });
    client.reset();
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_TRUE(stillConnectedAtSignal);
    int code = -1;
    // The value -1 means that the server has seen no close yet. 1000 is the websocket code for a
    // normal closure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (code = backend.closeCode(50)) != -1; }, 10000));
    EXPECT_EQ(code, 1000);
}

TEST(MaplabCom, WithNoServerGivesUpAfterTheEleventhAttempt)
{
    // Declared before the client so that it is destroyed after it. Ten waits of 20 ms take about
    // 0.2 s instead of 20 s.
    const RetryDelay delay(20);
    veldratest::LogCapture log;
    MaplabCom client(true);
    QSignalSpy disconnected(&client, &MaplabCom::disconnected);
    QSignalSpy connected(&client, &MaplabCom::connected);
    client.connectToDocker(QStringLiteral("127.0.0.1"), MaplabBackend::freePort());
    ASSERT_TRUE(disconnected.wait(20000));
    // Five times the retry delay, long enough for a twelfth attempt or a second disconnected
    // signal to show up.
    QTest::qWait(100);
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_TRUE(connected.isEmpty());
    // The first attempt plus ten retries makes eleven.
    EXPECT_EQ(countLines(log, QStringLiteral("Websockets server trying to connect at ws://127.0.0.1:")), 11);
    QStringList failures;
    for (const auto& entry : log.find(QtDebugMsg, QStringLiteral("Websocket connection ")))
        failures.append(entry.text);
    // Failures 1 to 10 carry their number because a retry follows each. The eleventh is final and
    // is logged without a count.
    QStringList expected;
    for (int i = 1; i <= 10; ++i)
        expected.append(QStringLiteral("Websocket connection %1/10 to mapping container failed").arg(i));
    expected.append(QStringLiteral("Websocket connection to mapping container failed"));
    EXPECT_EQ(failures, expected);
    // The wording stays the same under the shortened delay, so it can be matched as constant text.
    EXPECT_EQ(countLines(log, QStringLiteral("Retrying in 2s")), 10);
    for (const auto& entry : log.find(QtDebugMsg, QStringLiteral("Websocket")))
        EXPECT_EQ(entry.category, QStringLiteral("viomapping.docker"));
}

TEST(MaplabCom, RetriesTwoSecondsApart)
{
    // The port is held for the whole 20 s by a server that drops each
    // connection at once, so no other program's server can take it meanwhile
    // and answer a retry.
    QTcpServer dropper;
    ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost));
    QObject::connect(&dropper, &QTcpServer::newConnection, &dropper, [&dropper] {
        // One signal may announce several pending sockets, so the queue is emptied each time.
        // Aborting before the websocket upgrade makes the attempt count as a failed connection.
        while (QTcpSocket* socket = dropper.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    MaplabCom client(false);
    QSignalSpy disconnected(&client, &MaplabCom::disconnected);
    QElapsedTimer clock;
    clock.start();
    client.connectToDocker(QStringLiteral("127.0.0.1"), dropper.serverPort());
    ASSERT_TRUE(disconnected.wait(60000));
    // Ten waits of 2000 ms (coarse timers may fire up to 5 % early).
    EXPECT_GE(clock.elapsed(), 19000);
    // Twice the nominal 20 s: wide enough for a busy machine, yet it catches waits that grow from
    // one retry to the next.
    EXPECT_LT(clock.elapsed(), 40000);
}

TEST(MaplabCom, AServerStartedDuringTheRetriesIsConnectedAndAskedAtOnce)
{
    const RetryDelay delay(200);
    veldratest::LogCapture log;
    QTemporaryDir vio;
    // The port is chosen before the server runs, so the client can try it first and find nobody
    // there.
    const quint16 port = MaplabBackend::freePort();
    MaplabBackend backend(vio.path(), QStringLiteral("normal"), {}, port);

    MaplabCom client(true);
    QSignalSpy connected(&client, &MaplabCom::connected);
    QSignalSpy handshake(&client, &MaplabCom::hanshakeComplete);
    QSignalSpy disconnected(&client, &MaplabCom::disconnected);
    client.connectToDocker(s_localhost, port);
    // Waiting for the second failure places the start of the server among the retries. Nine waits
    // of 200 ms, about 1.8 s, are then still to come.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countLines(log, QStringLiteral("Websocket connection 2/10")) == 1; }, 10000));
    ASSERT_TRUE(backend.start()) << qPrintable(backend.errorString());
    ASSERT_TRUE(handshake.wait(10000));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(disconnected.isEmpty());
    const QList<QJsonObject> received = backend.messages();
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.first().value(QStringLiteral("text")).toString(), MaplabComMsg::getServerVersionsMsg());

    // The server goes away: an established connection ends without retries.
    backend.stop();
    ASSERT_TRUE(disconnected.wait(10000));
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(countLines(log, QStringLiteral("Websocket disconnected from mapping container")), 1);

    // The failure count started again from 0 after the success.
    const int before = countLines(log, QStringLiteral("Websocket connection 1/10"));
    client.connectToDocker(s_localhost, port);
    // The attempts before the success had already reached 2/10. A new line numbered 1/10, on top
    // of those counted in `before`, shows that counting began afresh.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countLines(log, QStringLiteral("Websocket connection 1/10")) == before + 1; }, 10000));
}

TEST(MaplabCom, ReportsVersionAndParsingErrorsAndStaysConnected)
{
    {
        // This case ends at the version answer and maps nothing, so any existing folder will do
        // for the back end.
        MaplabBackend backend(QDir::tempPath(), QStringLiteral("normal"), {QStringLiteral("--protocol-version"), QStringLiteral("1.0")});
        ASSERT_TRUE(backend.start()) << qPrintable(backend.errorString());
        MaplabCom client(false);
        QSignalSpy errors(&client, &MaplabCom::communicationError);
        QSignalSpy handshake(&client, &MaplabCom::hanshakeComplete);
        client.connectToDocker(s_localhost, backend.port());
        ASSERT_TRUE(errors.wait(10000));
        EXPECT_EQ(errors.first().at(0).value<MaplabComError>(), VersionError);
        // "1.0" does not pass for "1.0.0": the server's version has to match in full, not just in
        // its leading parts.
        EXPECT_EQ(errors.first().at(1).toString(),
                  QStringLiteral("Server communication protol: 1.0.\nClient communication protocol verison: 1.0.0."));
        // The error takes the place of the handshake signal, but the client does not hang up by
        // itself. Ending the connection is left to its owner.
        EXPECT_TRUE(handshake.isEmpty());
        EXPECT_TRUE(client.isConnected());
    }
    {
        QTemporaryDir vio;
        writeInputs(QDir(vio.path()));
        MaplabBackend backend(vio.path(), QStringLiteral("malformed"));
        ASSERT_TRUE(backend.start()) << qPrintable(backend.errorString());
        veldratest::LogCapture log;
        MaplabCom client(false);
        QSignalSpy errors(&client, &MaplabCom::communicationError);
        QSignalSpy handshake(&client, &MaplabCom::hanshakeComplete);
        client.connectToDocker(s_localhost, backend.port());
        ASSERT_TRUE(handshake.wait(10000));
        // Sent only after the handshake, so the error that follows belongs to the answer to this
        // request and not to the version exchange.
        client.sendMessage(request(*client.maplabComMsg(), QStringLiteral("flight")));
        ASSERT_TRUE(errors.wait(20000));
        EXPECT_EQ(errors.first().at(0).value<MaplabComError>(), ParsingError);
        EXPECT_EQ(errors.first().at(1).toString(), QStringLiteral("MapComMsg received null message from server."));
        EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Error while parsing incoming server message.")).size(), 1);
        EXPECT_TRUE(client.isConnected());
    }
}
