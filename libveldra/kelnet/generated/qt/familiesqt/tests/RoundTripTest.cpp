// Messages of the base families through two protocol stacks joined by a byte
// pipe: framed by one link, deframed by the other, decoded by the peer's
// family object.

#include "FamilyChecks.h"
#include "FamilyRoundTrip.h"

#include <entitywire/EntitiesFamily.h>
#include <identitywire/IdentificationFamily.h>
#include <identitywire/Robot.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/Wrapper.h>
#include <protocolwire/FamiliesVersions.h>
#include <protocolwire/ProtocolFamily.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;

// Sends a filled record from the app side to the drone side and compares it as a whole, so a field
// lost in writing, framing or reading makes the test fail. The two devices also check that list
// entries keep their order.
TEST(BaseFamiliesRoundTrip, Robot)
{
    Joined<id::IdentificationFamily> joined;
    id::Robot robot;
    robot.setModel(id::RobotModel::Tarvo2);
    robot.editRobot().setSerialNumber(QString("SN-42"));
    robot.editDevices().append(id::Device(id::Component::Camera, 1));
    robot.editDevices().append(id::Device(id::Component::Lidar, 0));
    robot.setNickName(QString("kestrel"));
    robot.setColor(0xFF8800FFu);

    // The spy has to be in place before the send: the record arrives during the sendRobot call,
    // and the counts are checked right after it without running an event loop.
    QSignalSpy received(&joined.drone, &id::IdentificationFamily::robotReceived);
    joined.app.sendRobot(robot);
    // The whole record crosses the pipe as one entry.
    EXPECT_EQ(joined.stacks.appToDrone.size(), 1);
    // Stops the test here if nothing arrived, since the next lines index into the spy's first
    // entry.
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<id::Robot>(), robot);
    // The second signal argument is the packet header, which must name the sender, not the
    // receiver.
    EXPECT_EQ(received.at(0).at(1).value<kelnetqt::Header>().source(), kelnettest::TwoStacks::AppEndpoint);
}

TEST(BaseFamiliesRoundTrip, DeleteAll)
{
    Joined<ent::EntitiesFamily> joined;
    QSignalSpy received(&joined.drone, &ent::EntitiesFamily::deleteAllReceived);
    // This message has no record to compare, so one arrival of its signal is all there is to
    // check.
    joined.app.sendDeleteAll();
    EXPECT_EQ(received.count(), 1);
}

TEST(BaseFamiliesRoundTrip, FamiliesVersions)
{
    // The reverse direction: the drone sends and the app listens, so the path back through the
    // pipe is covered as well.
    Joined<ptc::ProtocolFamily> joined;
    const ptc::FamiliesVersions versions(kelnettest::TwoStacks::DroneEndpoint,
                                         {ptc::FamilyVersion(250, 2, 0x6C67), ptc::FamilyVersion(2, 2, 0xFF8E)});
    QSignalSpy received(&joined.app, &ptc::ProtocolFamily::familiesVersionsReceived);
    joined.drone.sendFamiliesVersions(versions);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<ptc::FamiliesVersions>(), versions);
}

TEST(BaseFamiliesRoundTrip, GetFamiliesVersionsFrame)
{
    // The message the send slot builds, framed in a packet with the default
    // header (no optional part).
    ptc::ProtocolFamily family;
    // No link is attached to this family. The lambda collects what the send slot emits, so the
    // message can be framed by hand below.
    QList<kelnetqt::Message> sent;
    QObject::connect(&family, &kelnetqt::FamilyDispatcher::sendMessage,
                     [&sent](const kelnetqt::Message& message) { sent.append(message); });
    family.sendGetFamiliesVersions();
    // The call to first() below needs a non-empty list.
    ASSERT_EQ(sent.size(), 1);

    kelnetqt::Wrapper wrapper;
    QSignalSpy frames(&wrapper, &kelnetqt::Wrapper::sendBytes);
    wrapper.sendPacket(kelnetqt::Packet(kelnetqt::Header(), {sent.first()}));
    ASSERT_EQ(frames.count(), 1);
    // FA is family 250 and the 01 after it is GetFamiliesVersionsId.
    EXPECT_EQ(frames.at(0).at(0).toByteArray(), hex("AA 00 FA 01 B7 20 55"));
}
