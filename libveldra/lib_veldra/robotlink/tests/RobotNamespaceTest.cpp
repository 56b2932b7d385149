// Detection and the whole connection inside a private network namespace (see
// netns.sh): the drone's link appears as 192.168.41.23 on the namespace's
// loopback and the fake drone answers at 192.168.41.1:42424, so the real
// detector reads the address from the interfaces and the creator binds the
// drone link's real ports. Removing the address unplugs the drone.

#include "LiveLinkSupport.h"

#include <robotlink/RobotList.h>
#include <robotlink/RobotUsbDetector.h>

#include <firmwareupdater/IFirmwareUpdater.h>
#include <robot/FlightLogbook.h>
#include <robot/IRobot.h>

#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace korv;
using namespace robotlinktest;

namespace {

const QHostAddress Drone("192.168.41.1");
const QHostAddress Local("192.168.41.23");

// True only when the tool ran and exited with 0; QProcess::execute waits for it to finish and
// answers a negative number when it cannot start or crashes.
bool ip(const QStringList& arguments)
{
    return QProcess::execute("ip", arguments) == 0;
}

class Namespace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running.
        if (qEnvironmentVariable("VELDRA_NETNS") != "1")
            GTEST_SKIP() << "runs only inside the network namespace of netns.sh";
    }

    // `replace` adds the address when it is gone and also succeeds when it is still there, so a
    // test need not say whether it unplugged.
    void TearDown() override
    {
        // The next test finds the drone plugged in again.
        ip({"addr", "replace", "192.168.41.23/24", "dev", "lo"});
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper: the
    // calling test goes on.
    static void unplug() { ASSERT_TRUE(ip({"addr", "del", "192.168.41.23/24", "dev", "lo"})); }
};

} // namespace

TEST_F(Namespace, DetectsTheDroneFromTheInterfaces)
{
    RobotUsbDetector detector;
    QSignalSpy detected(&detector, &IRobotDetector::robotDetected);
    QSignalSpy undetected(&detector, &IRobotDetector::robotUndetected);
    // The detector is never started here; each poll is made by hand, so the counts do not depend
    // on a timer.
    detector.detectRobots();
    ASSERT_EQ(detected.count(), 1);
    // The arguments are the id, the drone's address and port, then the local address and port. The
    // ports are wrapped as ushort to match the type the signal carries.
    EXPECT_EQ(detected.at(0), QList<QVariant>({0, QVariant::fromValue(Drone), QVariant::fromValue(ushort(42424)),
                                               QVariant::fromValue(Local), QVariant::fromValue(ushort(42425))}));
    // The address is still there, so a second poll must add no signal.
    detector.detectRobots();
    EXPECT_EQ(detected.count(), 1);
    unplug();
    detector.detectRobots();
    ASSERT_EQ(undetected.count(), 1);
    EXPECT_EQ(undetected.at(0).at(0).toInt(), 0);
    EXPECT_EQ(detector.count(), 0);
}

TEST_F(Namespace, ConnectsTheDetectedDroneEndToEnd)
{
    Services services;
    dronetest::FakeDrone drone(droneScenario(2));
    // The fake drone takes its port before the manager exists, so it can already answer when the
    // connection starts.
    ASSERT_TRUE(drone.bind(Drone, RobotUsbDetector::DroneUdpPort)) << qPrintable(drone.errorString());
    drone.setPeer(Local, RobotUsbDetector::LocalUdpPort);

    RobotUsbDetector detector;
    QSignalSpy connected(&services.creator, &IRobotCreator::robotConnected);
    QSignalSpy failed(&services.creator, &IRobotCreator::robotConnectionFailed);
    // The manager holds pointers to the detector and the creator, so it is declared after them and
    // destroyed first. The test starts no detection or connection itself; both have to come from
    // the manager.
    TestManager manager(&detector, &services.creator);
    manager.setNotificationCenter(&services.center);
    QSignalSpy added(manager.robots(), &RobotList::robotAdded);
    QSignalSpy removed(manager.robots(), &RobotList::robotRemoved);

    // qWaitFor runs the event loop while it waits, which lets timers and sockets work on this
    // thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.count() > 0; }, 15000));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(services.creator.pendingConnections().isEmpty());
    ASSERT_EQ(added.count(), 1);
    auto* robot = added.at(0).at(0).value<ConnectedRobot*>();
    services.makeShare(Drone.toString(), {"CRD_0001.LOG"});
    // Spied from here on, so changes made while connecting are not in the count checked below.
    QSignalSpy stateChanged(robot, &ConnectedRobot::connectionStateChanged);
    QSignalSpy importReady(robot, &ConnectedRobot::flightImportReady);

    drone.startStreaming(1000, 9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return robot->robot()->cameraImu()->size() >= 100; }, 10000));
    drone.stopStreaming();
    ASSERT_TRUE(QTest::qWaitFor([&] { return robot->robot()->flightLogbook()->isComplete(); }, 10000));
    EXPECT_EQ(services.logbook.listFlights().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return robot->connectionState().obcReady; }, 10000));
    EXPECT_TRUE(robot->connectionState().handshakeSuccessful);
    EXPECT_TRUE(robot->connectionState().logbookDownloaded);
    EXPECT_LE(stateChanged.count(), 2) << "the logbook, then the storages";
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.crashDumps.listDumpsToUpload().size() == 1; }, 10000));
    // CRD_0001.LOG from the share is listed without its suffix and with a prefix in front.
    EXPECT_EQ(services.crashDumps.listDumpsToUpload().at(0).name, "T3-0042-CRD_0001");
    EXPECT_GE(importReady.count(), 1);

    // A QPointer turns null when its object is destroyed. After the unplug the robot must be gone,
    // while its updater lives on as a child of the creator; `robot` itself must not be used past
    // that point.
    QPointer<ConnectedRobot> guard(robot);
    QPointer<IFirmwareUpdater> updater(robot->updater());
    unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.count() > 0; }, 5000));
    EXPECT_TRUE(guard.isNull());
    ASSERT_FALSE(updater.isNull());
    EXPECT_EQ(updater->parent(), &services.creator);
    EXPECT_EQ(failed.count(), 0);
}
