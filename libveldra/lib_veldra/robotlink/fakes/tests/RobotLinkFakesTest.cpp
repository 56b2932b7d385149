/*
 * Checks the fake detector and creator alone, then under the application's RobotManager, and last
 * with a scripted drone that answers a built robot. The first tests count signals and look at the
 * built objects, their parents and their folder. The manager tests follow a detection from the
 * detector through the manager and the creator into the robot list. The traffic tests join a
 * robot's connection to a drone in the same process by queued signals, so they must run the event
 * loop until the logbook is complete.
 */
#include <robotlinkfakes/TestRobotCreator.h>
#include <robotlinkfakes/TestRobotDetector.h>

#include <connection/KelnetConnection.h>
#include <ingest/IRobotStoragesManager.h>
#include <logbookfakes/TestFlightLogbookDatabase.h>
#include <robot/FlightLogbook.h>
#include <robot/Robot.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <scripteddrone/ScriptedDrone.h>
#include <telemetryfeed/KelnetLiveFeed.h>

#include <TwoStacks.h>
#include <veldratest/LogCapture.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using korv::ConnectedRobot;
using korv::IHandshaker;
using korv::KelnetConnection;
using korv::KelnetLiveFeed;
using korv::TestRobotCreator;
using korv::TestRobotDetector;

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

TEST(TestRobotDetector, DetectionsComeOnlyFromTheTest)
{
    TestRobotDetector detector;
    // A spy records what is emitted after its construction, so all three are made before the first
    // fake call.
    QSignalSpy detected(&detector, &korv::IRobotDetector::robotDetected);
    QSignalSpy undetected(&detector, &korv::IRobotDetector::robotUndetected);
    QSignalSpy started(&detector, &TestRobotDetector::startDectectionCalled);

    detector.fakeDetectRobot(7);
    detector.fakeDetectRobot(7);
    ASSERT_EQ(detected.size(), 2) << "a repeated id is detected again";
    for (const QList<QVariant>& args : detected) {
        EXPECT_EQ(args.at(0).toInt(), 7);
        EXPECT_EQ(args.at(1).value<QHostAddress>(), loopback);
        // The ports are written out instead of taken from the detector's constants, so a change of
        // those is noticed.
        EXPECT_EQ(args.at(2).value<ushort>(), 12340);
        EXPECT_EQ(args.at(3).value<QHostAddress>(), loopback);
        EXPECT_EQ(args.at(4).value<ushort>(), 12341);
    }
    detector.fakeUndetectRobot(7);
    ASSERT_EQ(undetected.size(), 1);
    EXPECT_EQ(undetected.at(0).at(0).toInt(), 7);

    detector.detectRobots();
    EXPECT_EQ(detected.size(), 2);
    // Neither the fake detections nor detectRobots count as a start. The two calls below must give
    // two signals, so a repeated start is reported again.
    EXPECT_EQ(started.size(), 0);
    detector.startDetection();
    detector.startDetection();
    EXPECT_EQ(started.size(), 2);
}

// One setting of the creator's two flags and the outcome that a detection must then have.
struct ModeCase
{
    // Becomes the end of the test's name, so it must differ between cases and hold no spaces or
    // hyphens.
    const char* name;
    bool succeed;
    bool keepPending;
    enum Outcome { Connected, Failed, Pending } outcome;
};

class CreatorModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(CreatorModes, DetectionOfId5)
{
    const ModeCase& c = GetParam();
    TestRobotCreator creator;
    creator.setSucceedToConnect(c.succeed);
    creator.setKeepConnectionPending(c.keepPending);
    QSignalSpy called(&creator, &TestRobotCreator::robotDetectedCalled);
    QSignalSpy connected(&creator, &korv::IRobotCreator::robotConnected);
    QSignalSpy failed(&creator, &korv::IRobotCreator::robotConnectionFailed);

    TestRobotDetector detector;
    // Sender and receiver live in the same thread, so the slot runs inside fakeDetectRobot and the
    // spies can be read right after it without an event loop.
    QObject::connect(&detector, &korv::IRobotDetector::robotDetected, &creator, &TestRobotCreator::onRobotDetected);
    detector.fakeDetectRobot(5);
    EXPECT_EQ(called.size(), 1);

    switch (c.outcome) {
    case ModeCase::Connected: {
        ASSERT_EQ(connected.size(), 1);
        EXPECT_TRUE(failed.isEmpty());
        auto* robot = connected.at(0).at(0).value<ConnectedRobot*>();
        ASSERT_NE(robot, nullptr);
        EXPECT_EQ(robot->id(), 5);
        // The signal hands over no ownership: unless a receiver moves the robot, the creator
        // deletes it.
        EXPECT_EQ(robot->parent(), &creator);
        ASSERT_NE(robot->storages(), nullptr);
        const QString root = robot->storages()->obcRoot();
        EXPECT_TRUE(QFileInfo(root).isDir());
        EXPECT_EQ(robot->storages()->avionicsRoot(), root);
        EXPECT_EQ(robot->storages()->cameraRoot(), root);
        EXPECT_EQ(robot->updater(), nullptr);
        EXPECT_EQ(robot->crashDumpManager(), nullptr);
        EXPECT_EQ(robot->notifier(), nullptr);
        EXPECT_TRUE(creator.pendingConnections().isEmpty());
        auto* connection = qobject_cast<KelnetConnection*>(robot->connection());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->localEndpoint(), 0);
        EXPECT_EQ(connection->remoteEndpoints(), (QList<uchar>{0, 0}));
        EXPECT_EQ(connection->handshaker(), nullptr);
        // With the robot as their parent, the parts are deleted with it rather than with the
        // creator.
        for (QObject* part : {static_cast<QObject*>(robot->editRobot()), static_cast<QObject*>(robot->connection()),
                              static_cast<QObject*>(robot->feed()), static_cast<QObject*>(robot->storages())})
            EXPECT_EQ(part->parent(), robot);
        break;
    }
    case ModeCase::Failed:
        EXPECT_TRUE(connected.isEmpty());
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("FAILED"));
        EXPECT_EQ(int(failed.at(0).at(1).value<IHandshaker::Error>()), -1);
        // The manager has a signal of its own for incompatible drones, so the fake's code must not
        // equal that error.
        EXPECT_NE(failed.at(0).at(1).value<IHandshaker::Error>(), IHandshaker::IncompatibleDrone);
        EXPECT_EQ(failed.at(0).at(2).toString(), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(creator.pendingConnections().isEmpty());
        // createRobot makes every part as a child of the creator first, so an empty list of
        // children shows that it was not run.
        EXPECT_TRUE(creator.children().isEmpty()) << "nothing is built";
        break;
    case ModeCase::Pending:
        EXPECT_TRUE(connected.isEmpty());
        EXPECT_TRUE(failed.isEmpty());
        EXPECT_EQ(creator.pendingConnections().keys(), QList<int>{5});
        // value() also gives null for an id that is absent, so it is the check of the keys above
        // that proves the entry exists.
        EXPECT_EQ(creator.pendingConnections().value(5), nullptr);
        detector.fakeDetectRobot(5);
        EXPECT_EQ(creator.pendingConnections().size(), 1) << "one entry per id";
        EXPECT_TRUE(creator.children().isEmpty()) << "nothing is built";
        break;
    }
}

// The rows cover all four combinations of the two flags; once keepPending is set, succeed makes no
// difference. A test is then named, for example,
// TestRobotCreator/CreatorModes.DetectionOfId5/failure.
INSTANTIATE_TEST_SUITE_P(
    TestRobotCreator, CreatorModes,
    ::testing::Values(ModeCase{"defaults", true, false, ModeCase::Connected},
                      ModeCase{"failure", false, false, ModeCase::Failed},
                      ModeCase{"pending", true, true, ModeCase::Pending},
                      ModeCase{"pendingWinsOverFailure", false, true, ModeCase::Pending}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(TestRobotCreator, UndetectionForgetsOnlyAPendingEntryAndNeverFails)
{
    TestRobotCreator creator;
    creator.setKeepConnectionPending(true);
    QSignalSpy undetectedCalled(&creator, &TestRobotCreator::robotUndetectedCalled);
    QSignalSpy failed(&creator, &korv::IRobotCreator::robotConnectionFailed);
    creator.onRobotDetected(1, loopback, 12340, loopback, 12341);
    creator.onRobotDetected(2, loopback, 12340, loopback, 12341);

    // Id 9 was not pending: both entries must stay, yet the call is still signalled.
    creator.onRobotUndetected(9);
    EXPECT_EQ(undetectedCalled.size(), 1);
    // QMap gives its keys in ascending order, so the comparison does not depend on the order of
    // detection.
    EXPECT_EQ(creator.pendingConnections().keys(), (QList<int>{1, 2}));
    creator.onRobotUndetected(1);
    EXPECT_EQ(undetectedCalled.size(), 2);
    EXPECT_EQ(creator.pendingConnections().keys(), QList<int>{2});
    EXPECT_TRUE(failed.isEmpty());
}

TEST(TestRobotCreator, RobotsOfOneCreatorShareTheirFolderAndEndpointsAreKept)
{
    // Held by pointer so that the test can destroy the creator while its robots live on.
    auto creator = std::make_unique<TestRobotCreator>();
    TestRobotCreator other;
    // Each robot is also a child of its creator. The pointers are declared after both creators and
    // so delete the robots first; a deleted child leaves its parent's list, so nothing is deleted
    // twice.
    std::unique_ptr<ConnectedRobot> first(creator->createRobot(1, loopback, 1, 6, 2, loopback, 2, 4));
    std::unique_ptr<ConnectedRobot> second(creator->createRobot(2, loopback, 1, 0, 0, loopback, 2, 0));
    std::unique_ptr<ConnectedRobot> elsewhere(other.createRobot(3, loopback, 1, 0, 0, loopback, 2, 0));
    const QString root = first->storages()->cameraRoot();
    EXPECT_EQ(second->storages()->cameraRoot(), root);
    EXPECT_NE(elsewhere->storages()->cameraRoot(), root);

    auto* connection = qobject_cast<KelnetConnection*>(first->connection());
    ASSERT_NE(connection, nullptr);
    // The first call gave 6 and 2 as remote endpoints and 4 as the local one; the remote pair must
    // keep its order.
    EXPECT_EQ(connection->localEndpoint(), 4);
    EXPECT_EQ(connection->remoteEndpoints(), (QList<uchar>{6, 2}));

    // A robot still held elsewhere keeps working when its creator goes; the
    // folder goes with the creator.
    first->setParent(nullptr);
    // Both robots have to leave the creator before it goes. It deletes the children it still has,
    // and the unique_ptrs would then delete them a second time.
    second->setParent(nullptr);
    creator.reset();
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(first->id(), 1);
}

TEST(TestRobotCreator, LogbookDatabaseReachesOnlyRobotsBuiltLater)
{
    TestRobotCreator creator;
    // Declared before the robots, so it is destroyed after the feed that points to it.
    korv::TestFlightLogbookDatabase database;
    std::unique_ptr<ConnectedRobot> before(creator.createRobot(1, loopback, 1, 6, 2, loopback, 2, 4));
    creator.setLogbookDatabase(&database);
    std::unique_ptr<ConnectedRobot> after(creator.createRobot(2, loopback, 1, 6, 2, loopback, 2, 4));
    EXPECT_EQ(qobject_cast<KelnetLiveFeed*>(before->feed())->logbookDatabase(), nullptr);
    EXPECT_EQ(qobject_cast<KelnetLiveFeed*>(after->feed())->logbookDatabase(), &database);
}

/// The robot manager of the application over the two fakes.
class ManagerOverFakes : public ::testing::Test
{
protected:
    TestRobotDetector detector;
    TestRobotCreator creator;
    // Made before SetUp builds the manager, because the manager's constructor already starts
    // detection and a later spy would miss that signal.
    QSignalSpy started{&detector, &TestRobotDetector::startDectectionCalled};
    // Declared last, so it is destroyed first, while the detector and the creator it was given
    // still exist.
    std::unique_ptr<korv::RobotManager> manager;

    void SetUp() override { manager = std::make_unique<korv::RobotManager>(&detector, &creator); }
    const QMap<int, ConnectedRobot*>& robots() const { return manager->robots()->robots(); }
};

TEST_F(ManagerOverFakes, DetectedDroneIsListedAndUndetectedOneDeleted)
{
    EXPECT_EQ(started.size(), 1) << "the manager starts detection when it is built";
    detector.fakeDetectRobot(3);
    ASSERT_EQ(robots().keys(), QList<int>{3});
    // A guarded pointer becomes null when the robot is deleted, so the test can see the deletion
    // without touching freed memory.
    QPointer<ConnectedRobot> robot = robots().value(3);
    EXPECT_EQ(robot->parent(), manager->robots()) << "moved into the robot list";
    detector.fakeDetectRobot(4);
    EXPECT_EQ(robots().keys(), (QList<int>{3, 4}));

    QSignalSpy undetectedCalled(&creator, &TestRobotCreator::robotUndetectedCalled);
    detector.fakeUndetectRobot(3);
    // No events are processed in between, so the robot must be deleted within the call; a
    // deleteLater would still be waiting here.
    EXPECT_TRUE(robot.isNull()) << "deleted by the manager";
    EXPECT_EQ(robots().keys(), QList<int>{4});
    EXPECT_TRUE(undetectedCalled.isEmpty()) << "a listed robot never reaches the creator";
}

TEST_F(ManagerOverFakes, FailureIsNotAnIncompatibleDrone)
{
    creator.setSucceedToConnect(false);
    QSignalSpy incompatible(manager.get(), &korv::RobotManager::incompatibleRobotDetected);
    QSignalSpy failed(&creator, &korv::IRobotCreator::robotConnectionFailed);
    // The failure passes through the manager, which must neither list a robot nor announce an
    // incompatible one.
    detector.fakeDetectRobot(1);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(robots().isEmpty());
    EXPECT_TRUE(incompatible.isEmpty());
}

TEST_F(ManagerOverFakes, PendingDroneIsForgottenWhenUndetected)
{
    creator.setKeepConnectionPending(true);
    detector.fakeDetectRobot(8);
    EXPECT_TRUE(robots().isEmpty());
    EXPECT_EQ(creator.pendingConnections().keys(), QList<int>{8});
    // Unlike a listed robot, a pending id is unknown to the robot list, so the undetection must go
    // on to the creator, which drops the entry.
    detector.fakeUndetectRobot(8);
    EXPECT_TRUE(creator.pendingConnections().isEmpty());
}

/// A built robot's connection joined to a scripted drone on its logger
/// endpoint, so the live feed's logbook download really runs.
class LogbookTraffic : public ::testing::Test
{
protected:
    // The two ends mirror each other: the robot speaks from Local to Logger and Avionics, while
    // the stack is given Logger first and Local second.
    static constexpr quint8 Local = 4;
    static constexpr quint8 Logger = 6;
    static constexpr quint8 Avionics = 2;

    // Joins the two ends crosswise: the bytes that one side sends are what the other receives.
    std::unique_ptr<ConnectedRobot> build()
    {
        std::unique_ptr<ConnectedRobot> robot(creator.createRobot(1, loopback, 1, Logger, Avionics, loopback, 2, Local));
        auto* connection = qobject_cast<KelnetConnection*>(robot->connection());
        // Queued delivery lets the sender finish before the other side reacts; called directly, an
        // answer could re-enter the sender in the middle of its own send.
        QObject::connect(connection, &KelnetConnection::sendBytes, &stack.link, &kelnetqt::Link::bytesReceived,
                         Qt::QueuedConnection);
        QObject::connect(&stack.link, &kelnetqt::Link::sendBytes, connection, &KelnetConnection::bytesReceived,
                         Qt::QueuedConnection);
        return robot;
    }

    // The queued bytes move only while events are processed, so the wait runs the event loop
    // itself, in turns of up to 10 ms, and gives up after 10 seconds.
    static bool waitForLogbook(const ConnectedRobot& robot)
    {
        QDeadlineTimer deadline(10000);
        while (!robot.robot()->flightLogbook()->isComplete() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked again after the loop, so a logbook completed in the last turn before the deadline
        // still counts.
        return robot.robot()->flightLogbook()->isComplete();
    }

    dronetest::Scenario scenario()
    {
        dronetest::Scenario s;
        // The number beside an id is what the database later lists for it: {"a", 1} on the drone
        // becomes a with 1 in listFlights.
        s.flights = {{"a", 1, R"({"descriptor":{"flight_name":"A"},"alerts":[]})"},
                     {"b", 2, R"({"descriptor":{"flight_name":"B"},"alerts":[]})"}};
        return s;
    }

    TestRobotCreator creator;
    kelnettest::Stack stack{Logger, Local};
    // Uses the stack's dispatcher, so it must be declared after the stack. It begins with a
    // default scenario, which each test replaces.
    dronetest::ScriptedDrone drone{dronetest::Scenario(), &stack.dispatcher, Logger};
};

TEST_F(LogbookTraffic, RobotWithoutDatabaseSurvivesTheDownload)
{
    // Set before any events run, so the drone has its flights when the feed's first request
    // arrives.
    drone.setScenario(scenario());
    // Started before the robot is built, so warnings from the feed's construction are caught too.
    veldratest::LogCapture log;
    std::unique_ptr<ConnectedRobot> robot = build();
    ASSERT_TRUE(waitForLogbook(*robot));
    // Without a database both flights are still fetched and entered in the robot's logbook; what
    // is missing is the storing, which the warning below reports.
    EXPECT_EQ(drone.requests().flights, 2);
    EXPECT_EQ(robot->robot()->flightLogbook()->entries().size(), 2);
    EXPECT_FALSE(log.find(QtWarningMsg, QStringLiteral("No logbook database")).isEmpty());
    EXPECT_TRUE(robot->isFlightImportReady()) << "storages ready and logbook complete";
}

TEST_F(LogbookTraffic, RobotWithDatabaseStoresTheFlights)
{
    korv::TestFlightLogbookDatabase database;
    // Must come before build(), because the feed is handed the pointer when it is created.
    creator.setLogbookDatabase(&database);
    drone.setScenario(scenario());
    std::unique_ptr<ConnectedRobot> robot = build();
    ASSERT_TRUE(waitForLogbook(*robot));
    // A hash has no order, so the pairs of id and number are compared and not the sequence in
    // which the flights arrived.
    EXPECT_EQ(database.listFlights(), (QHash<QString, int>{{"a", 1}, {"b", 2}}));
}

} // namespace
