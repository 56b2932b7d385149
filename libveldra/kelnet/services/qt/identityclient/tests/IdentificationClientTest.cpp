// The identification client against a drone's identification family on a
// second protocol stack, joined by a byte pipe; the test plays the drone and
// answers each request when it chooses.

#include <identityclient/IdentificationClient.h>

#include <TwoStacks.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using kelnettest::TwoStacks;
using kelserviceqt::IdentificationClient;
using kelserviceqt::RobotDevices;

namespace {

// An endpoint that is never the drone's: it sends the answers that must be refused, and later
// serves as an asked endpoint outside the link.
constexpr quint8 Other = 7;

id::Device device(id::Component::Value component, quint8 sub = 0)
{
    return id::Device(id::Component(component), sub);
}

// The identifier in the record is the device itself, which is the key the client files it under.
// Tests vary the serial number to tell two answers for one device apart.
id::DeviceInfo infoOf(const id::Device& device, const QString& serial = "SN-1")
{
    return id::DeviceInfo(device, QString("model-%1").arg(int(device.component())), QString("1.2.3"), serial,
                          QString("B"));
}

// The nickname plays the same part for robots: it shows which of several answers the client kept.
id::Robot robotWith(const QList<id::Device>& devices, const QString& nickName = "Tarvo-7")
{
    kelnetqt::Vector<id::Device, 32> list;
    for (const id::Device& d : devices)
        list.append(d);
    return id::Robot(id::RobotModel(), infoOf(device(id::Component::Robot), "R-1"), list, nickName, 0xFF8800u);
}

// Plays the drone's side by hand: requests are only recorded, and nothing is answered until a test
// calls one of the answer helpers. The tests check results straight after each call without
// running an event loop, so they rely on packets crossing the pipe within the call that sends
// them.
class IdentificationClientTest : public ::testing::Test
{
protected:
    IdentificationClientTest()
    {
        stacks.app.dispatcher.addFamily(&appFamily);
        stacks.drone.dispatcher.addFamily(&droneFamily);
        QObject::connect(&droneFamily, &id::IdentificationFamily::getRobotReceived,
                         [this](const kelnetqt::Header& header) {
                             // The log holds "robot" or "device component.sub", for example
                             // "device 7.2", so one list comparison checks kind, target and order
                             // of the requests.
                             asked.append(QString("robot"));
                             // Kept because the answer is built as a reply to this header,
                             // possibly much later than the request.
                             requestHeader = header;
                         });
        QObject::connect(&droneFamily, &id::IdentificationFamily::getDeviceInfoReceived,
                         [this](const id::GetDeviceInfo& request, const kelnetqt::Header& header) {
                             asked.append(QString("device %1.%2")
                                              .arg(int(request.identifier().component()))
                                              .arg(request.identifier().subComponent()));
                             requestHeader = header;
                         });
    }

    // The answer's override: a reply to the last request, or routed from another endpoint.
    kelnetqt::Header::OverrideFunc from(quint8 endpoint) const
    {
        if (endpoint == TwoStacks::DroneEndpoint)
            return TwoStacks::replyTo(requestHeader);
        // The routing names the given endpoint as original source, and the client judges a routed
        // packet by that alone, although it travels over the same link as the genuine answers.
        return [endpoint](kelnetqt::Header& header) {
            header.setRouting(kelnetqt::Routing(endpoint, TwoStacks::AppEndpoint), true);
        };
    }
    void answerRobot(const id::Robot& robot, quint8 endpoint = TwoStacks::DroneEndpoint)
    {
        droneFamily.sendRobot(robot, kelnettest::Stack::PlainHeaderId, from(endpoint));
    }
    void answerDevice(const id::DeviceInfo& info, quint8 endpoint = TwoStacks::DroneEndpoint)
    {
        droneFamily.sendDeviceInfo(info, kelnettest::Stack::PlainHeaderId, from(endpoint));
    }
    // The spy stores signal arguments as variants, which is why the map type has to be declared as
    // a metatype. At least one finished signal must have been recorded.
    RobotDevices lastDevices() const { return finished.last().at(1).value<RobotDevices>(); }

    TwoStacks stacks;
    id::IdentificationFamily appFamily;
    id::IdentificationFamily droneFamily;
    // Declared after the families because its constructor connects to the application's one. The
    // spy follows for the same reason, as it connects to the client.
    IdentificationClient client{&appFamily, kelnettest::Stack::PlainHeaderId, TwoStacks::AppEndpoint};
    QSignalSpy finished{&client, &IdentificationClient::finished};
    QStringList asked;
    kelnetqt::Header requestHeader;
};

} // namespace

TEST_F(IdentificationClientTest, RobotWithSeveralDevices)
{
    // Deliberately not in sorted order, so that the order of the requests can be told from the
    // order of the map.
    const QList<id::Device> devices = {device(id::Component::Lidar), device(id::Component::Camera),
                                       device(id::Component::Esc, 2), device(id::Component::Esc, 1)};
    client.start(TwoStacks::DroneEndpoint);
    ASSERT_EQ(asked, QStringList({"robot"}));
    EXPECT_TRUE(requestHeader.hasRouting());
    EXPECT_EQ(requestHeader.routing().source(), TwoStacks::AppEndpoint);
    EXPECT_EQ(requestHeader.routing().destinations(), QList<quint8>({TwoStacks::DroneEndpoint}));

    const id::Robot robot = robotWith(devices);
    answerRobot(robot);
    for (int i = 0; i < devices.size(); ++i) {
        // The robot request plus one for each device so far: with i = 0 that is "robot" and
        // "device 12.0". A client that sent all its requests at once would already show five.
        ASSERT_EQ(asked.size(), 2 + i) << "one request at a time";
        EXPECT_TRUE(requestHeader.hasRouting());
        EXPECT_TRUE(finished.isEmpty());
        answerDevice(infoOf(devices[i], QString("SN-%1").arg(i)));
    }
    // Requests follow the robot's list, while the map below is sorted: 7.1, 7.2, 9.0, 12.0.
    EXPECT_EQ(asked, QStringList({"robot", "device 12.0", "device 9.0", "device 7.2", "device 7.1"}));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(client.hasFinished());
    EXPECT_EQ(finished.at(0).at(0).value<id::Robot>(), robot);
    const RobotDevices map = lastDevices();
    // Ordered by component, then sub-component.
    EXPECT_EQ(map.keys(), QList<id::Device>({devices[2 + 1], devices[2], devices[1], devices[0]}));
    EXPECT_EQ(map.value(devices[0]).serialNumber().value(), "SN-0");
    EXPECT_EQ(client.robot(), robot);
    EXPECT_EQ(client.devices(), map);
}

TEST_F(IdentificationClientTest, NoDevices)
{
    client.start(TwoStacks::DroneEndpoint);
    // With no devices the queue is empty at once, so the robot's answer alone finishes the run.
    answerRobot(robotWith({}));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(lastDevices().isEmpty());
    EXPECT_EQ(asked, QStringList({"robot"}));
}

TEST_F(IdentificationClientTest, DeviceListedTwice)
{
    const id::Device lidar = device(id::Component::Lidar);
    client.start(TwoStacks::DroneEndpoint);
    // Both entries are queued, and an answer removes only one of them, so the same device is asked
    // for twice. The second answer then replaces the first in the map.
    answerRobot(robotWith({lidar, lidar}));
    answerDevice(infoOf(lidar, "first"));
    EXPECT_TRUE(finished.isEmpty());
    answerDevice(infoOf(lidar, "second"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(asked, QStringList({"robot", "device 12.0", "device 12.0"}));
    EXPECT_EQ(lastDevices().size(), 1);
    EXPECT_EQ(lastDevices().value(lidar).serialNumber().value(), "second");
}

TEST_F(IdentificationClientTest, SecondStartKeepsOldEntries)
{
    const id::Device lidar = device(id::Component::Lidar);
    const id::Device camera = device(id::Component::Camera);
    client.start(TwoStacks::DroneEndpoint);
    answerRobot(robotWith({lidar}, "first"));
    answerDevice(infoOf(lidar));
    ASSERT_EQ(finished.size(), 1);

    client.start(TwoStacks::DroneEndpoint);
    // A new start leaves the finished state at once, although the robot and devices of the first
    // run are still held.
    EXPECT_FALSE(client.hasFinished());
    answerRobot(robotWith({camera}, "second"));
    answerDevice(infoOf(camera));
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.last().at(0).value<id::Robot>().nickName().value(), "second");
    // The lidar comes from the first run only: the map is added to, not rebuilt. The camera,
    // component 9, sorts before the lidar, component 12.
    EXPECT_EQ(lastDevices().keys(), QList<id::Device>({camera, lidar}));
}

TEST_F(IdentificationClientTest, AnswerForADeviceNotQueued)
{
    const id::Device lidar = device(id::Component::Lidar);
    const id::Device battery = device(id::Component::Battery);
    client.start(TwoStacks::DroneEndpoint);
    answerRobot(robotWith({lidar}));
    // The battery's information is stored although nobody asked for it, but the lidar remains at
    // the front of the queue.
    answerDevice(infoOf(battery));
    EXPECT_EQ(asked, QStringList({"robot", "device 12.0", "device 12.0"})) << "the queued device is asked again";
    answerDevice(infoOf(lidar));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(lastDevices().keys(), QList<id::Device>({battery, lidar}));
}

// Goes through the states in order, offering in each one answers that must leave the client
// unchanged. The run then still completes with the proper answers, which shows that a refused one
// does not disturb the state either.
TEST_F(IdentificationClientTest, AnswersOnlyFromTheAskedEndpointWhileAsking)
{
    const id::Device lidar = device(id::Component::Lidar);
    // Before any start, nothing is taken.
    answerRobot(robotWith({lidar}));
    answerDevice(infoOf(lidar));
    EXPECT_TRUE(client.devices().isEmpty());
    EXPECT_EQ(client.robot(), id::Robot());

    client.start(TwoStacks::DroneEndpoint);
    answerRobot(robotWith({}, "intruder"), Other);
    EXPECT_EQ(client.robot(), id::Robot()) << "a robot from another endpoint";
    // Both the state and the sender rule this one out.
    answerDevice(infoOf(lidar), Other);
    EXPECT_TRUE(client.devices().isEmpty()) << "a device while getting the robot";
    EXPECT_TRUE(finished.isEmpty());

    answerRobot(robotWith({lidar}));
    answerDevice(infoOf(lidar, "intruder"), Other);
    EXPECT_TRUE(client.devices().isEmpty()) << "a device from another endpoint";
    // This one comes from the right endpoint, so only the state keeps it from replacing the robot.
    answerRobot(robotWith({}, "late"));
    EXPECT_EQ(client.robot().nickName().value(), "Tarvo-7") << "a robot while getting the devices";
    answerDevice(infoOf(lidar));
    ASSERT_EQ(finished.size(), 1);

    // After finishing, a late DeviceInfo neither changes the map nor finishes again.
    answerDevice(infoOf(lidar, "late"));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(client.devices().value(lidar).serialNumber().value(), "SN-1");
}

namespace {

// An answer that arrives over the application's link, which serves the
// drone's endpoint and a second one (Shared); that link marks every packet
// it receives with the drone's endpoint.
constexpr quint8 Shared = 5;
// Marks a case without routing, so no case can use 0 as a real routing source.
constexpr quint8 Unrouted = 0;

// One row of the table below: what the client knows about the link, whom it asks, how the answer
// is marked, and whether it must be accepted.
struct LinkCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores only.
    const char* name;
    QList<quint8> linkEndpoints; // what the client is told the link serves
    quint8 asked;
    quint8 routedFrom; // Unrouted: the answer carries no routing block
    bool taken;
};

// Adds the second endpoint to the connected stacks of the base fixture, whose constructor has
// already attached the families.
class AnswersOverASharedLink : public IdentificationClientTest, public ::testing::WithParamInterface<LinkCase>
{
protected:
    AnswersOverASharedLink()
    {
        const QList<quint8> both{TwoStacks::DroneEndpoint, Shared};
        // Both endpoints lead to the one link on the application's side and to the one dispatcher
        // on the drone's, so a request to either reaches the same family.
        stacks.app.router.addInterface(both, &stacks.app.link);
        stacks.drone.router.addInterface(both, &stacks.drone.dispatcher);
    }
};

} // namespace

TEST_P(AnswersOverASharedLink, TakesAnAnswerOnlyFromTheAskedEndpoint)
{
    const LinkCase& c = GetParam();
    client.setLinkEndpoints(c.linkEndpoints);
    client.start(c.asked);
    const quint8 routedFrom = c.routedFrom;
    // The robot lists no devices, so a single accepted answer finishes the run, and the finished
    // signal tells directly whether it was taken. Without routing the header is left alone and the
    // client has only the link's mark to go by.
    droneFamily.sendRobot(robotWith({}), kelnettest::Stack::PlainHeaderId, [routedFrom](kelnetqt::Header& header) {
        if (routedFrom != Unrouted)
            header.setRouting(kelnetqt::Routing(routedFrom, TwoStacks::AppEndpoint), true);
    });
    EXPECT_EQ(finished.size(), c.taken ? 1 : 0);
    EXPECT_EQ(client.hasFinished(), c.taken);
}

// When Shared (5) is asked, an unrouted answer bears the drone's endpoint: it is taken if the
// client's list holds both, and refused if the list is empty. Asking Other (7) fails because the
// list lacks it. A routing block overrides the list, so an answer routed from the drone's endpoint
// is refused when Shared was asked, although one link serves both.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswersOverASharedLink,
    ::testing::Values(
        LinkCase{"UnroutedFromTheLinksSecondEndpoint", {TwoStacks::DroneEndpoint, Shared}, Shared, Unrouted, true},
        LinkCase{"UnroutedFromTheLinksFirstEndpoint", {TwoStacks::DroneEndpoint, Shared}, TwoStacks::DroneEndpoint,
                 Unrouted, true},
        LinkCase{"UnroutedWithoutKnowingTheLink", {}, Shared, Unrouted, false},
        LinkCase{"UnroutedForAnEndpointTheLinkDoesNotServe", {TwoStacks::DroneEndpoint, Shared}, Other, Unrouted,
                 false},
        LinkCase{"RoutedFromTheAskedEndpoint", {TwoStacks::DroneEndpoint, Shared}, Shared, Shared, true},
        LinkCase{"RoutedFromAnotherEndpointOfTheLink", {TwoStacks::DroneEndpoint, Shared}, Shared,
                 TwoStacks::DroneEndpoint, false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(IdentificationClientMeta, OnlyTheFinishedSignal)
{
    const QMetaObject& meta = IdentificationClient::staticMetaObject;
    // Subtracting the offset leaves out the methods inherited from QObject. A count of one
    // therefore means that the signal is the only method the class itself exposes to the
    // meta-object system, with no slots or invokable methods beside it.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 1);
    const QMetaMethod signal = meta.method(meta.methodOffset());
    EXPECT_EQ(signal.name(), "finished");
    EXPECT_EQ(signal.parameterNames(), QList<QByteArray>({"robot", "devices"}));
}
