// The drone connection's protocol stack against the scripted drone's stack,
// joined by a byte pipe: the service clients reach the remote endpoints, and
// the handshaker's outcome becomes the connection's.

#include <connection/KelnetConnection.h>
#include <identityclient/IdentificationClient.h>
#include <scripteddrone/ScriptedDrone.h>
#include <wirecheck/ProtocolCheck.h>

#include <TwoStacks.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korv;

namespace {

constexpr quint8 Local = 4;
constexpr quint8 Logger = 6;
constexpr quint8 Avionics = 2;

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
        QObject::connect(&connection, &KelnetConnection::sendBytes, &stack.link, &kelnetqt::Link::bytesReceived);
        QObject::connect(&stack.link, &kelnetqt::Link::sendBytes, &connection, &KelnetConnection::bytesReceived);
        dronetest::Scenario scenario;
        scenario.robot = id::Robot(id::RobotModel(id::RobotModel::Tarvo3),
                                   id::DeviceInfo(id::Device(id::Component(id::Component::Robot), 0), QString("m"),
                                                  QString("1.0"), QString("SN-1"), QString("A")),
                                   {}, QString("nick"), 0);
        drone.setScenario(scenario);
    }

    kelnettest::Stack stack{Logger, Local};
    dronetest::ScriptedDrone drone{dronetest::Scenario(), &stack.dispatcher, Logger};
    KelnetConnection connection{Local, {Logger, Avionics}};
};

} // namespace

TEST_F(Connection, EndpointHoldsTheFamilies)
{
    const KelnetEndpoint* endpoint = connection.endpoint();
    const auto& families = endpoint->dispatcher()->families();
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
    EXPECT_EQ(drone.requests().familiesVersions, 1);

    QSignalSpy identified(connection.identificationClient(), &kelserviceqt::IdentificationClient::finished);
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
