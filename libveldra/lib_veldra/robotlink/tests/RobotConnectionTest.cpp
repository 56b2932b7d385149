// The robot connection over real UDP on 127.0.0.1 against the fake drone:
// creation, the handshake's outcomes, the manager's handling of them, the
// drone's live stream into the robot model and the sender check of the link.

#include "LiveLinkSupport.h"

#include <robotlink/RobotList.h>
#include <robotlink/RobotNotifier.h>

#include <connection/IConnection.h>
#include <firmwareupdater/IFirmwareUpdater.h>
#include <notifications/Notification.h>
#include <robot/FlightLogbook.h>
#include <robot/IRobot.h>
#include <robot/State.h>

#include <FakeTime.h>

#include <QNetworkDatagram>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace korv;
using namespace robotlinktest;

namespace {

const QHostAddress Loopback = QHostAddress::LocalHost;

// Joins a real manager and creator to a fake drone on loopback. There is no detector, so detect()
// calls the manager's slot in its place. The manager is declared after the services and therefore
// destroyed first, together with the robots in its list, while the databases and the creator still
// exist.
class RobotConnection : public ::testing::Test
{
protected:
    RobotConnection()
    {
        // Port 0 leaves the choice to the system, which is why detect() asks the drone for its
        // port.
        drone.bind(Loopback, 0);
        drone.setPeer(Loopback, localPort);
        manager.setNotificationCenter(&services.center);
    }

    // Hands the drone to the creator as the detector would.
    void detect(int id = 0) { manager.onRobotDetected(id, Loopback, drone.port(), Loopback, localPort); }

    // Runs the event loop until the condition holds or the time is up, and returns whether it
    // held. A blocking wait would stop the sockets and timers that the conditions depend on.
    static bool waitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        return QTest::qWaitFor(condition, ms);
    }

    quint16 localPort = freePort(Loopback);
    Services services;
    dronetest::FakeDrone drone{droneScenario(3)};
    TestManager manager{nullptr, &services.creator};
};

} // namespace

// Follows one drone from detection to removal: pending, connected, streaming, logbook and storages
// complete, crash dumps imported, deleted. The order matters, as later stages use what earlier
// ones produced.
TEST_F(RobotConnection, ConnectsStreamsAndGoesAway)
{
    QSignalSpy connected(&services.creator, &IRobotCreator::robotConnected);
    QSignalSpy failed(&services.creator, &IRobotCreator::robotConnectionFailed);
    QSignalSpy added(manager.robots(), &RobotList::robotAdded);
    QSignalSpy removed(manager.robots(), &RobotList::robotRemoved);
    detect();
    ASSERT_EQ(services.creator.pendingConnections().size(), 1);
    ConnectedRobot* pending = services.creator.pendingConnections().value(0);
    // The spies have to be attached while the robot is pending; after robotConnected, the state
    // change of the handshake would already have been missed.
    QSignalSpy stateChanged(pending, &ConnectedRobot::connectionStateChanged);
    QSignalSpy importReady(pending, &ConnectedRobot::flightImportReady);

    ASSERT_TRUE(waitFor([&] { return connected.count() > 0; }));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(services.creator.pendingConnections().isEmpty());
    // The share appears once the drone is identified (the logbook download
    // runs beside the handshake, so an import ready before that would store
    // the dumps without the drone's serial number).
    services.makeShare(Loopback.toString(), {"CRD_0001.LOG", "CRD_0002.LOG"});
    ASSERT_EQ(added.count(), 1);
    auto* robot = added.at(0).at(0).value<ConnectedRobot*>();
    // The creator hands over the object that was pending, not a new one, so the spies attached
    // above still watch the right robot.
    EXPECT_EQ(robot, pending);
    EXPECT_EQ(robot->parent(), manager.robots());
    EXPECT_EQ(manager.robots()->robots().value(0), robot);

    drone.startStreaming(1000, 9);
    ASSERT_TRUE(waitFor([&] { return robot->robot()->cameraImu()->size() >= 100; }));
    EXPECT_TRUE(waitFor([&] { return robot->robot()->state()->attitude()->size() > 0; }));
    EXPECT_TRUE(waitFor([&] { return robot->robot()->thermalFrames()->size() > 0; }));
    drone.stopStreaming();

    ASSERT_TRUE(waitFor([&] { return robot->robot()->flightLogbook()->isComplete(); }));
    // Three flights, the number the fixture gives to droneScenario().
    EXPECT_EQ(services.logbook.listFlights().size(), 3);
    // Waiting for one storage flag is enough, because the three change together.
    ASSERT_TRUE(waitFor([&] { return robot->connectionState().obcReady; }));
    const ConnectedRobot::ConnectionState state = robot->connectionState();
    EXPECT_TRUE(state.handshakeSuccessful);
    EXPECT_TRUE(state.logbookDownloaded);
    EXPECT_TRUE(state.cameraReady && state.avionicsReady && state.obcReady);
    EXPECT_FALSE(state.obcLoginFailed);
    // One signal per change: handshake, logbook and storages arrive apart,
    // the storages' three flags together.
    EXPECT_LE(stateChanged.count(), 3);
    EXPECT_GE(stateChanged.count(), 2);

    ASSERT_TRUE(waitFor([&] { return importReady.count() > 0; }));
    EXPECT_TRUE(robot->isFlightImportReady());
    ASSERT_TRUE(waitFor([&] { return services.crashDumps.listDumpsToUpload().size() == 2; }));
    // The name joins the serial number from the scenario, T3-0042, with the file name CRD_0001.LOG
    // without its extension.
    EXPECT_EQ(services.crashDumps.listDumpsToUpload().at(0).name, "T3-0042-CRD_0001");

    QPointer<ConnectedRobot> guard(robot);
    // The updater is reached through the robot, so its pointer has to be fetched before the
    // removal, after which robot dangles.
    QPointer<IFirmwareUpdater> updater(robot->updater());
    manager.onRobotUndetected(0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(guard.isNull()) << "deleted at once";
    ASSERT_FALSE(updater.isNull()) << "the firmware updater outlives its drone";
    EXPECT_EQ(updater->parent(), &services.creator);
    EXPECT_EQ(failed.count(), 0);
}

// A further connectionSuccess from a robot that is already connected must not count as a new
// connection, or the robot would be announced twice.
TEST_F(RobotConnection, LaterSuccessEmitsNothing)
{
    QSignalSpy connected(&services.creator, &IRobotCreator::robotConnected);
    detect();
    ASSERT_TRUE(waitFor([&] { return connected.count() > 0; }));
    auto* robot = connected.at(0).at(0).value<ConnectedRobot*>();
    emit robot->connection()->connectionSuccess();
    // Lets queued slots run first, so that an unchanged count means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(manager.robots()->robots().size(), 1);
}

TEST_F(RobotConnection, UnboundLocalAddressGivesNull)
{
    // Sizes, not lists: Qt 6.4 compares two empty lists through a null memcmp.
    const qsizetype before = services.creator.children().size();
    EXPECT_EQ(services.creator.createRobot(0, Loopback, drone.port(), 6, 2, QHostAddress("192.0.2.77"), localPort, 4),
              nullptr);
    EXPECT_EQ(services.creator.children().size(), before) << "no child left behind";
    QSignalSpy failed(&services.creator, &IRobotCreator::robotConnectionFailed);
    manager.onRobotDetected(0, Loopback, drone.port(), QHostAddress("192.0.2.77"), localPort);
    EXPECT_TRUE(services.creator.pendingConnections().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 0);
}

// Follows a refused drone through both layers: the creator deletes the pending robot and emits the
// failure, and the manager turns that into one notification and one incompatibleRobotDetected.
TEST_F(RobotConnection, IncompatibleDroneIsDeletedAndNotified)
{
    drone.claimNewerFamilies();
    QSignalSpy failed(&services.creator, &IRobotCreator::robotConnectionFailed);
    QSignalSpy incompatible(&manager, &RobotManager::incompatibleRobotDetected);
    detect();
    // Guarded while still pending, because the robot is gone by the time the failure is seen.
    QPointer<ConnectedRobot> pending(services.creator.pendingConnections().value(0));
    ASSERT_TRUE(waitFor([&] { return failed.count() > 0; }));
    EXPECT_TRUE(pending.isNull());
    EXPECT_TRUE(services.creator.pendingConnections().isEmpty());
    EXPECT_EQ(failed.at(0).at(1).value<IHandshaker::Error>(), IHandshaker::IncompatibleDrone);
    EXPECT_EQ(failed.at(0).at(2).toString(), "127.0.0.1");
    ASSERT_EQ(incompatible.count(), 1);
    EXPECT_EQ(incompatible.at(0).at(0).toString(), "127.0.0.1");
    ASSERT_EQ(services.center.notifications().size(), 1);
    const QSharedPointer<Notification> notification = services.center.notifications().at(0);
    EXPECT_EQ(notification->data().title(), "Connection failed");
    // The message is compared with the argument caught by the spy, since the manager passes the
    // creator's text on unchanged.
    EXPECT_EQ(notification->data().message(), failed.at(0).at(0).toString());
    EXPECT_EQ(notification->data().level(), NotificationData::Error);
    EXPECT_EQ(notification->timeout(), DefaultNotificationTimeout);
    EXPECT_EQ(manager.robots()->robots().size(), 0);
}

// A silent drone keeps the handshake open, so id 5 is still pending when it is undetected. The
// list does not hold it, so the manager passes the id to the creator, which deletes the robot and
// reports DroneLost without an address; robotRemoved is not emitted.
TEST_F(RobotConnection, UndetectedWhilePending)
{
    drone.setSilent(true);
    QSignalSpy failed(&services.creator, &IRobotCreator::robotConnectionFailed);
    QSignalSpy removed(manager.robots(), &RobotList::robotRemoved);
    detect(5);
    QPointer<ConnectedRobot> pending(services.creator.pendingConnections().value(5));
    ASSERT_FALSE(pending.isNull());
    manager.onRobotUndetected(5);
    EXPECT_TRUE(pending.isNull());
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Robot is no longer detected");
    EXPECT_EQ(failed.at(0).at(1).value<IHandshaker::Error>(), IHandshaker::DroneLost);
    EXPECT_TRUE(failed.at(0).at(2).toString().isEmpty());
    manager.onRobotUndetected(5);
    EXPECT_EQ(failed.count(), 1) << "an id not pending is ignored";
    // One failure gave one notification, and the repeated call added none.
    EXPECT_EQ(services.center.notifications().size(), 1);
}

// Passes the handshake's time limit on a fake timer engine instead of waiting for it. The engine
// is installed before detect(), so that the handshake's timer runs on it, and withdrawn at the end
// so that it does not reach into later tests.
TEST_F(RobotConnection, SilentDroneTimesOut)
{
    kelnetqt::FakeTimerEngine* engine = kelnettest::installFakeTimerEngine();
    drone.setSilent(true);
    QSignalSpy failed(&services.creator, &IRobotCreator::robotConnectionFailed);
    detect();
    QTest::qWait(100);
    // Advances to one millisecond before the limit, where no failure may show yet; the single
    // millisecond further down then has to bring it.
    engine->timeElapsed(RobotCreator::HandshakeTimeoutMs - 1, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 0);
    engine->timeElapsed(1, 1);
    ASSERT_TRUE(waitFor([&] { return failed.count() > 0; }, 2000));
    EXPECT_EQ(failed.at(0).at(1).value<IHandshaker::Error>(), IHandshaker::Timeout);
    EXPECT_TRUE(services.creator.pendingConnections().isEmpty());
    kelnetqt::TimerEngine::setTimerEngine(nullptr);
}

// The link takes datagrams from the drone's address and port only: the same
// frame sent by another local process from another port is dropped.
TEST_F(RobotConnection, TakesDatagramsFromTheDronesPortOnly)
{
    QSignalSpy connected(&services.creator, &IRobotCreator::robotConnected);
    detect();
    ASSERT_TRUE(waitFor([&] { return connected.count() > 0; }));
    auto* robot = connected.at(0).at(0).value<ConnectedRobot*>();

    // One attitude frame as the drone sends it, caught on a socket of ours.
    QUdpSocket catcher;
    ASSERT_TRUE(catcher.bind(Loopback, 0));
    // Points the drone at the catcher, so the frame reaches the test and not the link. The peer is
    // not set back, so the attitude frames that reach the link below come from the script.
    drone.setPeer(Loopback, catcher.localPort());
    drone.sendAttitude();
    ASSERT_TRUE(waitFor([&] { return catcher.hasPendingDatagrams(); }));
    const QByteArray frame = catcher.receiveDatagram().data();
    const quint16 dronePort = drone.port();
    const qsizetype before = robot->robot()->state()->attitude()->size();

    // Sends one datagram from a chosen source port. The arguments are the port to bind, the frame
    // in hex and the target port.
    const QString send = "import socket, sys\n"
                         "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                         "s.bind(('127.0.0.1', int(sys.argv[1])))\n"
                         "s.sendto(bytes.fromhex(sys.argv[2]), ('127.0.0.1', int(sys.argv[3])))\n";
    // Blocks until the script has ended and returns its exit code, 0 when the datagram was sent.
    // No events run meanwhile, so the frame waits in the link's socket until the test next runs
    // the event loop. Needs python3 on the path.
    const auto sendFrom = [&](quint16 port) {
        return QProcess::execute("python3", {"-c", send, QString::number(port), QString::fromLatin1(frame.toHex()),
                                             QString::number(localPort)});
    };
    // Port 0 gives the script a port chosen by the system, which cannot be the drone's, as that
    // one is still bound.
    ASSERT_EQ(sendFrom(0), 0);
    // A dropped datagram gives no signal to wait for, so the event loop runs for a fixed 200 ms in
    // which a wrongly accepted frame would show.
    QTest::qWait(200);
    EXPECT_EQ(robot->robot()->state()->attitude()->size(), before) << "a stranger's datagram is dropped";

    // The drone's own port, freed for the script.
    drone.unbind();
    ASSERT_EQ(sendFrom(dronePort), 0);
    // The same bytes now count, which shows that the sender's port and not the content decided
    // above. Exactly one more than before also confirms that the first copy did not arrive late.
    EXPECT_TRUE(waitFor([&] { return robot->robot()->state()->attitude()->size() == before + 1; }, 3000));
}
