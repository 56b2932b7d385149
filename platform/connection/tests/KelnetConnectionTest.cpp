// The drone connection's protocol stack against the scripted drone's stack,
// joined by a byte pipe: the service clients reach the remote endpoints, and
// the handshaker's outcome becomes the connection's. Then the handshake over
// real UDP on 127.0.0.1 against the fake drone.

#include <connection/KelnetConnection.h>
#include <connection/KelnetHandshaker.h>
#include <identityclient/IdentificationClient.h>
#include <scripteddrone/FakeDrone.h>
#include <scripteddrone/ScriptedDrone.h>
#include <scripteddrone/UdpPipe.h>
#include <wirecheck/ProtocolCheck.h>

#include <DroneTestSupport.h>
#include <TwoStacks.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace korv;

namespace {

constexpr quint8 Local = 4;
constexpr quint8 Logger = 6;
constexpr quint8 Avionics = 2;

// Does nothing by itself: the test emits its outcome signals by hand, so only the way the
// connection passes them on is checked.
class FakeHandshaker : public IHandshaker
{
public:
    void start() override {}
    bool isFinished() const override { return false; }
    bool isSuccessful() const override { return false; }
};

class Connection : public ::testing::Test
{
protected:
    Connection()
    {
        // Both objects live on the test's thread, so the default connection type calls straight
        // through and an answer arrives before the call that asked for it returns. The tests rely
        // on this when they read a spy without running an event loop.
        QObject::connect(&connection, &KelnetConnection::sendBytes, &stack.link, &kelnetqt::Link::bytesReceived);
        QObject::connect(&stack.link, &kelnetqt::Link::sendBytes, &connection, &KelnetConnection::bytesReceived);
        dronetest::Scenario scenario;
        scenario.robot = id::Robot(id::RobotModel(id::RobotModel::Tarvo3),
                                   id::DeviceInfo(id::Device(id::Component(id::Component::Robot), 0), QString("m"),
                                                  QString("1.0"), QString("SN-1"), QString("A")),
                                   {}, QString("nick"), 0);
        drone.setScenario(scenario);
    }

    // The mirror image of connection: its own endpoint is Logger, its peer Local. It stands before
    // drone, which is given a pointer to its dispatcher; members are destroyed in reverse order,
    // so the dispatcher outlives the drone.
    kelnettest::Stack stack{Logger, Local};
    dronetest::ScriptedDrone drone{dronetest::Scenario(), &stack.dispatcher, Logger};
    KelnetConnection connection{Local, {Logger, Avionics}};
};

} // namespace

TEST_F(Connection, EndpointHoldsTheFamilies)
{
    const KelnetEndpoint* endpoint = connection.endpoint();
    const auto& families = endpoint->dispatcher()->families();
    // Compared as a whole list, so an added family fails the test just as a lost one does.
    EXPECT_EQ(families.keys(), QList<quint8>({1, 2, 5, 9, 11, 14, 18, 20, 21, 250}));
    EXPECT_EQ(families.value(14), endpoint->camera());
    EXPECT_EQ(families.value(9), endpoint->logbook());
    EXPECT_EQ(families.value(250), endpoint->protocol());
    EXPECT_EQ(connection.localEndpoint(), Local);
    EXPECT_EQ(connection.remoteEndpoints(), QList<uchar>({Logger, Avionics}));
}

TEST_F(Connection, ClientsReachTheDrone)
{
    QSignalSpy checked(connection.protocolCheck(), &kelserviceqt::ProtocolCheck::matchResult);
    connection.protocolCheck()->check(Logger, true);
    ASSERT_EQ(checked.size(), 1);
    // Counted on the drone's side, which shows that the question crossed the pipe, and did so
    // once.
    EXPECT_EQ(drone.requests().familiesVersions, 1);

    QSignalSpy identified(connection.identificationClient(), &kelserviceqt::IdentificationClient::finished);
    // Asked of the logger here, since the scripted drone is built for that endpoint and this
    // fixture sets no other for the identification.
    connection.identificationClient()->start(Logger);
    ASSERT_EQ(identified.size(), 1);
    EXPECT_EQ(connection.identificationClient()->robot(), drone.scenario().robot);
}

TEST_F(Connection, HandshakerOutcome)
{
    EXPECT_EQ(connection.handshaker(), nullptr);
    FakeHandshaker handshaker;
    connection.setHandshaker(&handshaker);
    EXPECT_EQ(connection.handshaker(), &handshaker);
    QSignalSpy success(&connection, &IConnection::connectionSuccess);
    QSignalSpy failed(&connection, &IConnection::connectionFailed);
    // One handshaker emits both outcomes, so each signal must be passed on by itself, once, and
    // the failure with its text and error.
    emit handshaker.handshakeSuccess();
    emit handshaker.handshakeFailed("incompatible", IHandshaker::IncompatibleDrone);
    ASSERT_EQ(success.size(), 1);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "incompatible");
    EXPECT_EQ(failed.at(0).at(1).value<IHandshaker::Error>(), IHandshaker::IncompatibleDrone);

    connection.setHandshaker(nullptr);
    emit handshaker.handshakeSuccess();
    EXPECT_EQ(success.size(), 1) << "a replaced handshaker no longer reports";
}

namespace {

// The application's connection on a UDP socket of 127.0.0.1, talking to the
// fake drone on another; the handshake's time-out is the application's.
class HandshakeOverUdp : public ::testing::Test
{
protected:
    // Five minutes, far beyond the 20 seconds the tests wait, so the time-out cannot cause an
    // outcome seen within a wait.
    static constexpr int HandshakeTimeoutMs = 300000;

    HandshakeOverUdp()
    {
        const QHostAddress loopback(QHostAddress::LocalHost);
        // Port 0 lets the system choose a free port, so runs side by side do not collide.
        // ASSERT_TRUE cannot be used in a constructor, so the result is kept for each test to
        // assert first.
        bound = socket.bind(loopback, 0) && drone.bind(loopback, 0);
        drone.setPeer(loopback, socket.localPort());
        QObject::connect(&connection, &KelnetConnection::sendBytes, &socket, [this, loopback](const QByteArray& bytes) {
            // Cuts the bytes to the datagram limit. With a limit of M, 2.5 M bytes go out from
            // offsets 0, M and 2 M, where mid shortens the last piece; an empty array sends
            // nothing.
            for (qsizetype at = 0; at < bytes.size(); at += dronetest::UdpPipe::MaxDatagram)
                socket.writeDatagram(bytes.mid(at, dronetest::UdpPipe::MaxDatagram), loopback, drone.port());
        });
        QObject::connect(&socket, &QUdpSocket::readyRead, &connection, [this] {
            // One readyRead can stand for several datagrams, so this reads until none is left.
            while (socket.hasPendingDatagrams())
                connection.bytesReceived(socket.receiveDatagram().data());
        });
        connection.setHandshaker(&handshaker);
    }

    dronetest::FakeDrone drone{dronetest::sampleScenario(0)};
    QUdpSocket socket;
    bool bound = false;
    KelnetConnection connection{Local, {Logger, Avionics}};
    // Must follow connection, whose clients and endpoint it is given, and is therefore destroyed
    // before them. The protocol check is asked of Logger, the identification of Avionics.
    KelnetHandshaker handshaker{Local,
                                Logger,
                                connection.protocolCheck(),
                                Avionics,
                                connection.identificationClient(),
                                connection.endpoint(),
                                HandshakeTimeoutMs,
                                &connection};
};

} // namespace

TEST_F(HandshakeOverUdp, UnroutedAnswersIdentifyTheDrone)
{
    ASSERT_TRUE(bound) << qPrintable(drone.errorString());
    drone.script().setUnroutedAnswers(true);
    QSignalSpy success(&connection, &IConnection::connectionSuccess);
    QSignalSpy failure(&connection, &IConnection::connectionFailed);
    QElapsedTimer clock;
    clock.start();
    handshaker.start();
    // The datagrams are read in the event loop that wait runs, so the spy is in place before the
    // outcome can come.
    ASSERT_TRUE(success.wait(20000)) << "the handshake waited for its time-out";
    RecordProperty("handshakeMs", int(clock.elapsed()));
    EXPECT_EQ(failure.count(), 0);
    EXPECT_EQ(connection.identificationClient()->robot(), drone.script().scenario().robot);
    EXPECT_EQ(connection.identificationClient()->devices().size(), drone.script().scenario().devices.size());
}

TEST_F(HandshakeOverUdp, AnIdentityRoutedFromAnotherEndpointIsIgnored)
{
    ASSERT_TRUE(bound) << qPrintable(drone.errorString());
    // The logger answers the identification asked of the avionics, routed
    // from itself.
    drone.script().setIdentificationEndpoint(dronetest::FakeDrone::LoggerEndpoint);
    // Watches the family beneath the client, where the answer shows even though the client ignores
    // it. Without this proof of arrival, the checks for "not finished" would also pass if nothing
    // had been received.
    QSignalSpy robots(connection.endpoint()->identification(), &id::IdentificationFamily::robotReceived);
    QSignalSpy failure(&connection, &IConnection::connectionFailed);
    handshaker.start();
    ASSERT_TRUE(robots.wait(20000)) << "the drone's answer arrived";
    // The header comes as the signal's second argument. An answer without routing would be the
    // other test's case, where the identity is accepted.
    ASSERT_TRUE(robots.at(0).at(1).value<kelnetqt::Header>().hasRouting());
    EXPECT_FALSE(connection.identificationClient()->hasFinished());
    EXPECT_FALSE(handshaker.isFinished());
    EXPECT_EQ(connection.identificationClient()->robot(), id::Robot());
    EXPECT_EQ(failure.count(), 0) << "the handshake still waits";
}
