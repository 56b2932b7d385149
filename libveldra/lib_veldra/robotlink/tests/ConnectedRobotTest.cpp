// The connected robot's connection state and import readiness, the storage
// notifications, and the robot list and manager, over stand-in parts whose
// state the tests set.

#include "LiveLinkSupport.h"

#include <robotlink/ConnectedRobot.h>
#include <robotlink/IRobotDetector.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotNotifier.h>

#include <connection/IConnection.h>
#include <crashvault/ICrashVaultManager.h>
#include <ingest/IRobotStoragesManager.h>
#include <notifications/Notification.h>
#include <robot/FlightLogbook.h>
#include <robot/Robot.h>

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korv;
using namespace robotlinktest;

namespace {

// A handshake whose outcome the test decides: start() does nothing, and succeed() sets the flag
// before emitting, so a slot that calls isSuccessful() during the signal gets true.
class StubHandshaker : public IHandshaker
{
public:
    void start() override {}
    bool isFinished() const override { return successful; }
    bool isSuccessful() const override { return successful; }
    void succeed()
    {
        successful = true;
        emit handshakeSuccess();
    }
    bool successful = false;
};

// Owns its handshaker and keeps it under the concrete type, so that a test can call succeed() on
// it.
class StubConnection : public IConnection
{
public:
    IHandshaker* handshaker() const override { return m_handshaker; }
    StubHandshaker* m_handshaker = new StubHandshaker;
    ~StubConnection() override { delete m_handshaker; }
};

class StubStorages : public IRobotStoragesManager
{
public:
    bool isReady() const override { return ready; }
    StoragesState storagesState() const override { return state; }
    QString cameraRoot() const override { return {}; }
    QString obcRoot() const override { return {}; }
    QString avionicsRoot() const override { return {}; }
    const StoragePathTranslation& pathTranslations() const override { return translations; }
    void setupFileManager(FileManager*) const override {}

    // Stores the state before emitting, and emits storagesStateChanged on every call, even for an
    // equal state. readyChanged follows only when "all three storages ready" flips: after (true,
    // true, true, false), a report with avionics false takes ready from true to false and emits
    // once. The login flag has no part in it.
    void report(bool camera, bool avionics, bool obc, bool loginFailed)
    {
        state = {camera, avionics, obc, loginFailed};
        emit storagesStateChanged();
        const bool nowReady = camera && avionics && obc;
        if (nowReady != ready) {
            ready = nowReady;
            emit readyChanged();
        }
    }

    bool ready = false;
    StoragesState state;
    StoragePathTranslation translations;
};

// Counts the import requests instead of importing, so that a test can match them with the ready
// signal.
class StubCrashDumps : public ICrashVaultManager
{
public:
    void importCrashDumps() override { ++imports; }
    int imports = 0;
};

using LinkState = ConnectedRobot::ConnectionState;

// Builds an expected state from positional flags: handshake, logbook, camera, avionics, OBC, OBC
// login failed. For example, stateOf(true, false, true, true, true, false) is a successful
// handshake with all storages ready and the logbook still missing.
LinkState stateOf(bool a, bool b, bool c, bool d, bool e, bool f)
{
    LinkState state;
    state.handshakeSuccessful = a;
    state.logbookDownloaded = b;
    state.cameraReady = c;
    state.avionicsReady = d;
    state.obcReady = e;
    state.obcLoginFailed = f;
    return state;
}

// Builds a robot over stub parts with a real notification centre and notifier. Members are
// destroyed in reverse order, so the robot under test has to stay last: it then goes before the
// parts it points to.
class ConnectedRobotParts : public ::testing::Test
{
protected:
    Robot robot;
    StubConnection connection;
    StubStorages storages;
    StubCrashDumps crashDumps;
    NotificationCenter center;
    RobotNotifier notifier{&center};
    ConnectedRobot connected{7, &robot, &connection, nullptr, &storages, nullptr, &crashDumps, &notifier};
};

} // namespace

// Drives the state through the handshake and three storage reports while counting signals. The
// stub emits for each report, so the robot itself has to compare states to stay quiet on the
// repeated one.
TEST_F(ConnectedRobotParts, StateFollowsHandshakeStoragesAndLogbook)
{
    QSignalSpy changed(&connected, &ConnectedRobot::connectionStateChanged);
    EXPECT_EQ(connected.connectionState(), LinkState());
    connection.m_handshaker->succeed();
    EXPECT_EQ(changed.count(), 1);
    storages.report(true, true, true, false);
    EXPECT_EQ(connected.connectionState(), stateOf(true, false, true, true, true, false));
    EXPECT_EQ(changed.count(), 2) << "one signal for the storages' change";
    storages.report(true, true, true, false);
    EXPECT_EQ(changed.count(), 2) << "the same state again emits nothing";
    // The storages are ready here but the logbook is not complete, and one without the other is
    // not enough for an import.
    EXPECT_FALSE(connected.isFlightImportReady());
    // Two flags change in this report, avionics lost and login failed, yet a single signal is
    // expected: the count goes from 2 to 3.
    storages.report(true, false, true, true);
    EXPECT_EQ(connected.connectionState(), stateOf(true, false, true, false, true, true));
    EXPECT_EQ(changed.count(), 3);
}

// Completes the logbook first and the storages second, so it is the storage report that fulfils
// the condition. Each fulfilment should bring one flightImportReady and one crash-dump import.
TEST_F(ConnectedRobotParts, ImportReadyEachTimeTheConditionHoldsAtAChange)
{
    QSignalSpy ready(&connected, &ConnectedRobot::flightImportReady);
    robot.editFlightLogbook()->setComplete(true);
    EXPECT_EQ(ready.count(), 0) << "storages not ready yet";
    storages.report(true, true, true, false);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(connected.isFlightImportReady());
    EXPECT_EQ(crashDumps.imports, 1);
    EXPECT_TRUE(connected.connectionState().logbookDownloaded);
    // Losing the camera sets the stub's ready flag to false. Without this step the next report
    // would flip nothing and emit no readyChanged.
    storages.report(false, true, true, false);
    storages.report(true, true, true, false);
    EXPECT_EQ(ready.count(), 2) << "ready again after a loss";
    EXPECT_EQ(crashDumps.imports, 2);
}

// Emits the storages' signal instead of calling the notifier, so the test also covers the link
// between the two that comes with the connected robot.
TEST_F(ConnectedRobotParts, StorageClearedNotifies)
{
    struct Row
    {
        bool success;
        const char* title;
        const char* message;
        NotificationData::Level level;
    };
    const Row rows[] = {
        {true, "Storage cleared successfully", "Some system data may remain on the storage", NotificationData::Information},
        {false, "Failed to clear storage", "Please check if the storage is accessible", NotificationData::Error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // Both rows share one centre, whose history keeps growing, so each row checks for one
        // entry more than it found.
        const qsizetype before = center.history().size();
        emit storages.storageCleared(row.success);
        ASSERT_EQ(center.history().size(), before + 1);
        const NotificationData data = center.history().last();
        EXPECT_EQ(data.title(), row.title);
        EXPECT_EQ(data.message(), row.message);
        EXPECT_EQ(data.level(), row.level);
        // The timeout is read from the notification object, as the history entry above supplies
        // only title, message and level here.
        EXPECT_EQ(center.notifications().last()->timeout(), DefaultNotificationTimeout);
    }
    RobotNotifier silent(nullptr);
    silent.notifyStorageCleared(true); // no centre: nothing happens
}

// A robot with no parts still has its id and a default state. The list and manager tests below
// rely on this, since bareRobot() builds such robots.
TEST(ConnectedRobot, NullPartsAreSkipped)
{
    ConnectedRobot bare(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.id(), 3);
    EXPECT_EQ(bare.connectionState(), LinkState());
    EXPECT_FALSE(bare.isFlightImportReady());
    EXPECT_EQ(DefaultNotificationTimeout, Time(20, sec, true));
}

namespace {

// A detector whose detections the test makes.
class StubDetector : public IRobotDetector
{
public:
    // Counts the calls, so that a test can tell whether the manager started detection exactly
    // once.
    void startDetection() override { ++starts; }
    void detectRobots() override {}
    int starts = 0;
};

// A creator that records what the manager asks of it.
class StubCreator : public IRobotCreator
{
public:
    const QMap<int, ConnectedRobot*>& pendingConnections() const override { return pending; }
    // Creates nothing; the tests build robots themselves and hand them over by emitting
    // robotConnected.
    ConnectedRobot* createRobot(int, const QHostAddress&, ushort, uchar, uchar, const QHostAddress&, ushort,
                                uchar) override
    {
        return nullptr;
    }
    void onRobotDetected(int id, const QHostAddress&, ushort, const QHostAddress&, ushort) override
    {
        detected.append(id);
    }
    void onRobotUndetected(int id) override { undetected.append(id); }
    QMap<int, ConnectedRobot*> pending;
    QList<int> detected;
    QList<int> undetected;
};

// Gives a robot with an id and no parts, which is enough for the list because it reads only id().
// A parent, if given, owns the robot.
ConnectedRobot* bareRobot(int id, QObject* parent = nullptr)
{
    return new ConnectedRobot(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, parent);
}

} // namespace

// Covers refusals, signals and ownership. Both robots are children of the list, so they are freed
// with it although neither is in the map at the end: the twin never entered, and the first was
// taken out.
TEST(RobotList, AddAndRemove)
{
    RobotList list;
    QSignalSpy added(&list, &RobotList::robotAdded);
    QSignalSpy removed(&list, &RobotList::robotRemoved);
    ConnectedRobot* one = bareRobot(1, &list);
    ConnectedRobot* twin = bareRobot(1, &list);

    EXPECT_FALSE(list.addRobot(nullptr));
    EXPECT_TRUE(list.addRobot(one));
    EXPECT_FALSE(list.addRobot(twin)) << "an id already held";
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(list.robots().value(1), one);

    EXPECT_EQ(list.removeRobot(9), nullptr);
    // A null pointer is answered before any id is read, so neither the map nor the signal is
    // reached.
    EXPECT_EQ(list.removeRobot(static_cast<const ConnectedRobot*>(nullptr)), nullptr);
    EXPECT_EQ(removed.count(), 0);
    // QPointer becomes null when its object is destroyed, so it can show below that the robot
    // taken out is still alive.
    QPointer<ConnectedRobot> guard(one);
    EXPECT_EQ(list.removeRobot(1), one);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(guard.isNull()) << "removing does not delete";
    // The removal freed id 1, so the same robot can enter again; the pointer overload then takes
    // it out by that id.
    EXPECT_TRUE(list.addRobot(one));
    EXPECT_EQ(list.removeRobot(static_cast<const ConnectedRobot*>(one)), one);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_TRUE(list.robots().isEmpty());
}

// Walks through the manager's paths with one manager and one set of spies, so the counts carry
// over from step to step. For example, added reaches 1 with the first robot and stays there
// through the null and the twin.
TEST(RobotManager, WiringAndEdgeCases)
{
    StubDetector detector;
    StubCreator creator;
    TestManager manager(&detector, &creator);
    EXPECT_EQ(detector.starts, 1) << "detection starts with the manager";
    EXPECT_EQ(manager.detector(), &detector);
    EXPECT_EQ(manager.creator(), &creator);
    EXPECT_EQ(manager.notificationCenter(), nullptr);
    QSignalSpy added(manager.robots(), &RobotList::robotAdded);
    QSignalSpy removed(manager.robots(), &RobotList::robotRemoved);
    QSignalSpy incompatible(&manager, &RobotManager::incompatibleRobotDetected);

    // Emitting the detector's signal, rather than calling the slot, also checks the connection
    // made in the manager's constructor.
    emit detector.robotDetected(4, QHostAddress("192.168.41.1"), 42424, QHostAddress("192.168.41.23"), 42425);
    EXPECT_EQ(creator.detected, QList<int>({4}));

    // A connected robot: into the list, then the list's child.
    ConnectedRobot* robot = bareRobot(4, &creator);
    QObject* parentAtAdd = nullptr;
    // Records the parent at the moment of the signal. The spy could only be examined afterwards,
    // when setParent() has already run.
    QObject::connect(manager.robots(), &RobotList::robotAdded, [&](ConnectedRobot* r) { parentAtAdd = r->parent(); });
    emit creator.robotConnected(robot);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(parentAtAdd, &creator) << "added while still the creator's child";
    EXPECT_EQ(robot->parent(), manager.robots());
    emit creator.robotConnected(nullptr);
    EXPECT_EQ(added.count(), 1);

    // A second robot under the same id: refused by the list, still re-parented.
    ConnectedRobot* twin = bareRobot(4, &creator);
    emit creator.robotConnected(twin);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(twin->parent(), manager.robots());

    // Undetecting a connected robot deletes it; the creator is not asked.
    QPointer<ConnectedRobot> guard(robot);
    // The list finds the first robot under id 4, as the twin was never entered.
    emit detector.robotUndetected(4);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(creator.undetected.isEmpty());
    // Undetecting one the list lacks goes to the creator (it may be pending).
    emit detector.robotUndetected(5);
    EXPECT_EQ(creator.undetected, QList<int>({5}));
    EXPECT_EQ(removed.count(), 1);

    // Code 1 without a centre: no notification, the signal all the same.
    emit creator.robotConnectionFailed("old app", IHandshaker::IncompatibleDrone, "192.168.41.1");
    ASSERT_EQ(incompatible.count(), 1);
    EXPECT_EQ(incompatible.at(0).at(0).toString(), "192.168.41.1");
    // DroneLost leaves the count at 1, since only IncompatibleDrone leads to the signal.
    emit creator.robotConnectionFailed("lost", IHandshaker::DroneLost, QString());
    EXPECT_EQ(incompatible.count(), 1);

    NotificationCenter center;
    manager.setNotificationCenter(&center);
    // The two failures above happened without a centre and are not delivered later, so this one
    // gives the only notification.
    emit creator.robotConnectionFailed("lost", IHandshaker::DroneLost, QString());
    ASSERT_EQ(center.notifications().size(), 1);
    EXPECT_EQ(center.notifications().at(0)->data().title(), "Connection failed");
    EXPECT_EQ(center.notifications().at(0)->data().level(), NotificationData::Error);
    EXPECT_EQ(incompatible.count(), 1);
}

// Calls the slots directly, since without a detector and a creator there is no signal to drive
// them. Each has to return without using a null pointer; the list stays empty and robotAdded
// silent.
TEST(RobotManager, WithoutDetectorAndCreator)
{
    TestManager manager(nullptr, nullptr);
    QSignalSpy added(manager.robots(), &RobotList::robotAdded);
    manager.onRobotDetected(0, QHostAddress("192.168.41.1"), 42424, QHostAddress("192.168.41.23"), 42425);
    manager.onRobotUndetected(0);
    manager.onRobotCreationFailed("x", IHandshaker::IncompatibleDrone, "192.168.41.1");
    EXPECT_TRUE(manager.robots()->robots().isEmpty());
    EXPECT_EQ(added.count(), 0);
}
