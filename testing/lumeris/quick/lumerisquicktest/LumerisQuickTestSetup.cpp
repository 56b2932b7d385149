/*
 * Runs the Lumeris QML tests against one real core whose edges are fakes: login, update checks,
 * drone detection, flight mapping and shutdown. `World` owns all of it, `LumerisTestWorld` wires
 * it together, publishes it through `VeldraProvider` and gives the tests calls to drive it, and
 * `LumerisQuickTestSetup` hands that object to QML as `lumerisTest`. A drone goes from the
 * detector to `DroneCreator`, which looks up what the test prepared for its id, and on to the
 * robot list. Flights are either written to disk and the database or only described in memory.
 * Teardown withdraws the global pointers first, then ends drones, flights and tasks while their
 * services still exist.
 */
#include "LumerisQuickTestSetup.h"

#include <veldraquicktest/QuickTestSupport.h>
#include <veldratest/ProcessMemory.h>

#include <cloudaccount/LocalLoginClient.h>
#include <cloudaccount/OktaLoginClient.h>
#include <cloudfakes/TestUserLoginClient.h>
#include <connection/KelnetConnection.h>
#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <core/UserManager.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>
#include <importfakes/TestRobotStoragesManager.h>
#include <ingest/FlightFileEnvelope.h>
#include <lumerisfakes/TestFirmwareUpdater.h>
#include <lumerismodel/FirmwareUpdaterModelFactory.h>
#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/GraphicsSettings.h>
#include <mappingfixtures/FlightFixture.h>
#include <missionfixtures/FlightGenerator.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <notifications/NotificationCenter.h>
#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>
#include <robot/IRobot.h>
#include <robot/Robot.h>
#include <robot/Storage.h>
#include <units/DataSize.h>
#include <units/Time.h>
#include <settings/SettingsRegister.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <robotlinkfakes/TestRobotCreator.h>
#include <robotlinkfakes/TestRobotDetector.h>
#include <shutdownfake/FakeShutdown.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <telemetryfeed/KelnetLiveFeed.h>
#include <updaterfakes/FakeUpdateManager.h>
#include <units/Time.h>
#include <viomappingfakes/TestFlightMapperFactory.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QVersionNumber>

namespace korv::quicktest {

namespace {

// `runTasks` allows this long for each task in turn, not for the whole run; the first task to
// exceed it ends the wait.
constexpr int TaskWaitMs = 60000;
// The constructor and the destructor of the test world both walk this list, so each handler that
// is set is also removed.
constexpr const char* urlSchemes[] = {"http", "https", "file", "mailto"};

/// The application's update manager, whose `upToDate` is what the last
/// finished check reported (the plain fake always answers true).
class ApplicationUpdates : public FakeUpdateManager
{
public:
    ApplicationUpdates()
        : FakeUpdateManager(QStringLiteral("application"), QVersionNumber(1, 0), nullptr)
    {
    }

    bool upToDate() const override { return m_current; }

    // Plays a whole check at once, from start to finish. `m_current` is set first, so whoever asks
    // `upToDate` while the check reports already gets the new answer.
    void report(bool current)
    {
        m_current = current;
        setUpToDate(current);
        checkUpdate();
        finishCheckUpdate();
    }

private:
    // Counts as up to date until a test reports otherwise.
    bool m_current = true;
};

/// A drone's firmware upload over the drones' update manager; `finishWalk`
/// runs what is left of a walk at once.
class DroneUpdater : public TestFirmwareUpdater
{
public:
    DroneUpdater(IUpdateManager* manager, QObject* parent) : TestFirmwareUpdater(parent) { setUpdateManager(manager); }

    void finishWalk()
    {
        // Calls the tick handler directly instead of waiting for a timer. The loop relies on some
        // tick ending the walk, since nothing else stops it.
        while (isRunning())
            timeout();
    }
};

/// What the next detection of an id becomes.
struct DroneSpec
{
    QString serial;
    QString firmware;
    bool incompatible = false;
};

/// The test creator, whose drones also carry a TestFirmwareUpdater, an
/// identification and storages of their own; an id marked incompatible fails
/// its connection with the incompatible-drone code.
class DroneCreator : public TestRobotCreator
{
public:
    DroneCreator(const QString& storageRoot, IUpdateManager* firmware) : m_storageRoot(storageRoot), m_firmware(firmware)
    {
    }

    // Keyed by drone id and used up by the next detection, in `createRobot` or, for an
    // incompatible drone, in `onRobotDetected`. An id without an entry becomes a drone with empty
    // serial and firmware.
    QHash<int, DroneSpec> next;

    // For drone 7 and "obc" this is drone-7/obc below the storage root. Tests reach the same path
    // through `droneStorageFolder`, so files they put there are the ones the drone's storages
    // manager is pointed at.
    QString storageFolder(int id, const QString& storage) const
    {
        return QDir(m_storageRoot).filePath(QStringLiteral("drone-%1/%2").arg(id).arg(storage));
    }

    ConnectedRobot* createRobot(int id, const QHostAddress&, ushort, uchar remoteEndpoint1, uchar remoteEndpoint2,
                                const QHostAddress&, ushort, uchar localEndpoint) override
    {
        // `take` removes the entry, so the same id detected later does not inherit this serial and
        // firmware.
        const DroneSpec drone = next.take(id);
        auto* connection = new KelnetConnection(localEndpoint, {remoteEndpoint1, remoteEndpoint2}, this);
        auto* robot = new Robot(this);
        robot->editIdentification()->editRobot()->setSerialNumber(drone.serial);
        robot->editIdentification()->editRobot()->setFirmwareVersion(drone.firmware);
        robot->editIdentification()->editObc()->setFirmwareVersion(QStringLiteral("5.2.1"));
        robot->editIdentification()->editAvionics()->setFirmwareVersion(QStringLiteral("3.0.7"));
        // 3723.9 s is 1 h 2 min 3.9 s, a duration with hours, minutes, seconds and a fraction, so
        // a screen that drops or rounds a part shows it.
        robot->editStatistics()->setTotalFlightDuration(Time(3723.9, sec, true));
        robot->editStatistics()->setTotalFlightCount(42);
        // The sizes leave 127.5 GB used on the obc storage (512 - 384.5) and 28 GB on the camera
        // (128 - 100).
        setStorage(robot->editStorages()->editObc(), id, QStringLiteral("obc"), 512, 384.5);
        setStorage(robot->editStorages()->editCamera(), id, QStringLiteral("camera"), 128, 100);
        auto* feed = new KelnetLiveFeed(robot, connection, nullptr, this);
        auto* storages = new TestRobotStoragesManager(this);
        for (const QString& name : {QStringLiteral("obc"), QStringLiteral("camera")})
            QDir().mkpath(storageFolder(id, name));
        storages->setObcRoot(storageFolder(id, QStringLiteral("obc")));
        // The avionics root is the obc folder on purpose of having two folders per drone: a file a
        // test puts under "obc" is found through either root.
        storages->setAvionicsRoot(storageFolder(id, QStringLiteral("obc")));
        storages->setCameraRoot(storageFolder(id, QStringLiteral("camera")));
        auto* updater = new DroneUpdater(m_firmware, this);
        auto* connected = new ConnectedRobot(id, robot, connection, feed, storages, updater, nullptr, nullptr, this);
        // The parts were made with the creator as parent because the `ConnectedRobot` did not
        // exist yet. They move to it here, so deleting the connected robot deletes them too and
        // they do not pile up in the creator over many connections. The casts give the list one
        // element type.
        for (QObject* part : {static_cast<QObject*>(robot), static_cast<QObject*>(connection),
                              static_cast<QObject*>(feed), static_cast<QObject*>(storages),
                              static_cast<QObject*>(updater)})
            part->setParent(connected);
        return connected;
    }

    void onRobotDetected(int id, const QHostAddress& targetIp, ushort targetPort, const QHostAddress& localIp,
                         ushort localPort) override
    {
        // Reads with `value`, not `take`, because a compatible drone's entry is still needed by
        // `createRobot`. The incompatible branch never gets that far, so it has to remove the
        // entry itself; otherwise the id would fail again at its next detection.
        if (next.value(id).incompatible) {
            next.remove(id);
            emit robotConnectionFailed(QStringLiteral("Incompatible drone"), IHandshaker::Error(1),
                                       targetIp.toString());
            return;
        }
        TestRobotCreator::onRobotDetected(id, targetIp, targetPort, localIp, localPort);
    }

    /// The clear requests of each drone's storages ("obc:all",
    /// "camera:debug", ...), in order.
    QHash<int, QStringList> clears;

private:
    // The requests are only recorded: nothing is deleted and the free space stays as it is. The
    // record lives in the creator, so it outlasts the drone, and a drone that connects again under
    // the same id adds to the same list. With the creator as context, the connection ends with
    // whichever of the two objects goes first.
    void setStorage(Storage* storage, int id, const QString& name, double capacityGb, double freeGb)
    {
        storage->setCapacity(DataSize(capacityGb, GB, true));
        storage->setFreeSpace(DataSize(freeGb, GB, true));
        storage->setAccessible(true);
        QObject::connect(storage, &Storage::clear, this, [this, id, name](bool debugOnly) {
            clears[id] << name + (debugOnly ? QStringLiteral(":debug") : QStringLiteral(":all"));
        });
    }

    QString m_storageRoot;
    IUpdateManager* m_firmware;
};

/// The test mapping environment, whose state the test sets.
class SwitchableMapperFactory : public TestFlightMapperFactory
{
public:
    EnvForMapping::EnvForMappingState environmentMappingState() override { return m_state; }

    void setState(EnvForMapping::EnvForMappingState state)
    {
        // Stored before the signal, so a listener that calls `environmentMappingState` in its
        // handler gets the new state.
        m_state = state;
        emit notifyMappingEnvStateChanged(state);
    }

private:
    EnvForMapping::EnvForMappingState m_state = EnvForMapping::Ready;
};

// The match is exact, including case and the space: "tarvo 3" gives `Unknown`.
DroneSpecType::Type droneType(const QString& text)
{
    if (text == QLatin1String("Tarvo 2"))
        return DroneSpecType::Tarvo2;
    if (text == QLatin1String("Tarvo 3"))
        return DroneSpecType::Tarvo3;
    return DroneSpecType::Unknown;
}

/// A flight without files as addFlights describes it.
FlightDescriptorData describedFlight(const QDir& root, const QVariantMap& fields)
{
    // A test that needs to find the flight again can pass its own uuid; without one each call
    // makes a new random one.
    const QString uuid = fields.value(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)).toString();
    FlightDescriptorData data(uuid);
    // The folder is only named, never made, so the paths set below point at files that do not
    // exist unless the test creates them.
    const QDir folder(root.filePath(QStringLiteral("described/") + uuid));
    data.setEkvoFilePath(folder.filePath(QStringLiteral("flight.ekvo")));
    data.editRobot()->setRobotType(droneType(fields.value(QStringLiteral("robotType"), QStringLiteral("Tarvo 3")).toString()));
    data.editRobot()->editRobot()->setFirmwareVersion(fields.value(QStringLiteral("firmware")).toString());
    // The fixed default, noon UTC on 1 January 2024, keeps dates on screen the same from run to
    // run. A date given as text has to be in ISO form, or the flight ends up with an invalid date.
    const QDateTime date = fields.contains(QStringLiteral("date"))
        ? QDateTime::fromString(fields.value(QStringLiteral("date")).toString(), Qt::ISODate)
        : QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    data.setDateTime(date);
    data.setMission(fields.value(QStringLiteral("inspection"), QStringLiteral("Inspection")).toString(),
                    fields.value(QStringLiteral("name"), uuid).toString(),
                    fields.value(QStringLiteral("number"), 1).toInt(), date);
    data.setFlightCount(fields.value(QStringLiteral("count"), 1).toInt());
    data.setDuration(Time(fields.value(QStringLiteral("duration"), 60).toDouble(), sec, true));
    data.setPhase(fields.value(QStringLiteral("phase"), 1).toInt());
    // Unlike the other flags, which are false when left out, a video is assumed; a flight without
    // one has to say "video": false.
    if (fields.value(QStringLiteral("video"), true).toBool())
        data.setVideoFilesPaths({folder.filePath(QStringLiteral("video.mp4"))});
    data.setHasThermal(fields.value(QStringLiteral("thermal")).toBool());
    data.setHasRadiation(fields.value(QStringLiteral("radiation")).toBool());
    data.setHasLidar(fields.value(QStringLiteral("lidar")).toBool());
    data.setHasMap(fields.value(QStringLiteral("map")).toBool());
    data.setIsMapping(fields.value(QStringLiteral("mapping")).toBool());
    // Names a debug file that nothing here writes, so the flight claims a file that cannot be
    // found.
    if (fields.value(QStringLiteral("debugMissing")).toBool())
        data.setDebugFilesPaths({folder.filePath(QStringLiteral("missing.debug"))});
    data.setFlightLogFilePath(fields.value(QStringLiteral("log")).toString());
    return data;
}

FlightDescriptor* makeDescriptor(const QDir& root, const QVariantMap& fields, QObject* parent)
{
    auto* descriptor = new FlightDescriptor(describedFlight(root, fields), parent);
    // The state comes as a plain int because the map is filled from QML; it is cast without a
    // range check, so the caller has to pass a real enum value.
    const int state = fields.value(QStringLiteral("importState"), int(FlightDescriptor::NotImported)).toInt();
    descriptor->setImportState(FlightDescriptor::ImportState(state));
    return descriptor;
}

} // namespace

// The order of the members is their order of construction, and the reverse is their order of
// destruction. Each object handed a pointer or path to another stands below it: the database needs
// `root`, `manager` needs both lists, the database, the scheduler and the settings, and `robots`
// needs the detector and the creator. A member moved above what it uses would be built from
// something that does not exist yet.
struct World
{
    QTemporaryDir dir;
    QDir root{dir.path()};
    korv::testing::TemporarySettings settingsStore{QStringLiteral("LumerisQuickTest")};
    korv::testing::FakeShutdown shutdown;
    QNetworkAccessManager network;
    FlightDatabase database{root.filePath(QStringLiteral("db/flights.sqlite"))};
    CoreSettings settings{root.filePath(QStringLiteral("import"))};
    FlightDescriptorList toImport;
    FlightDescriptorList flights;
    NotificationCenter center;
    CoreNotifier notifier{&center};
    TaskScheduler scheduler{8.0};
    // Every task ever added to the scheduler, kept until the world ends. That also keeps the
    // addresses in `ended` unique, since a task that stays alive cannot have its address reused by
    // a later one.
    QList<TaskPtr> tasks;
    QSet<const Task*> ended;
    FlightManager manager{&toImport, &flights, &database, &scheduler, &settings};
    Veldra veldra{&manager, &scheduler, &settings, &center, &network};
    FakeUpdateManager firmware{QStringLiteral("firmware"), QVersionNumber(1, 0), nullptr};
    TestRobotDetector detector;
    DroneCreator creator{root.filePath(QStringLiteral("drones")), &firmware};
    RobotManager robots{&detector, &creator};
    ApplicationUpdates application;
    SwitchableMapperFactory mappers;
    // Declared before `users`, which holds a plain pointer to it, so that the manager goes first
    // when the world is destroyed.
    std::unique_ptr<IUserLoginClient> loginClient;
    std::unique_ptr<UserManager> users;
    QStringList uuids;
    QHash<QString, QString> flightFiles;
    // Parent of the flights that `describeFlight` makes. They are in neither list, so
    // `setMappingInProgress` finds them as children of this object.
    QObject described;
    GraphicsSettings graphics;
    QHash<QString, std::shared_ptr<korv::testing::PythonPeer>> peers;
    QHash<quint64, TaskPtr> testTasks;
};

LumerisTestWorld::LumerisTestWorld(QObject* parent) : QObject(parent), m_world(std::make_unique<World>())
{
    World& w = *m_world;
    // Connected before the scheduler starts, so `runTasks` knows of every task. The finish handler
    // captures the raw pointer: a shared one held by a connection of the task itself would keep
    // that task alive for good.
    QObject::connect(&w.scheduler, &TaskScheduler::aboutToAddTask, &w.scheduler, [&w](const TaskPtr& task) {
        w.tasks << task;
        QObject::connect(task.data(), &Task::finished, &w.scheduler, [&w, raw = task.data()] { w.ended.insert(raw); });
    });
    w.scheduler.start();
    w.manager.setNotifier(&w.notifier);
    w.veldra.setNotifier(&w.notifier);
    w.robots.setNotificationCenter(&w.center);
    w.veldra.setRobotManager(&w.robots);
    w.veldra.setUpdateManager(&w.application);
    w.veldra.setRobotUpdateManager(&w.firmware);
    w.veldra.setFlightMapperFactory(&w.mappers);
    // The factory is shared by the whole process, so the destructor has to take back each of the
    // pointers set here.
    FirmwareUpdaterModelFactory* updaters = FirmwareUpdaterModelFactory::get();
    updaters->setFirmwareUpdater(&w.firmware);
    updaters->setNetworkAccessManager(&w.network);
    updaters->setRobotList(w.robots.robots());
    // Installs the fake login before the core is published, so whoever gets the core through
    // `VeldraProvider` finds a user manager in it.
    useLocalLogin(false);
    VeldraProvider::set(&w.veldra);
    // Links opened by the screens arrive at `openUrl` instead of starting a browser or a mail
    // program. Qt calls the handler by this name, so renaming the slot breaks it without an error
    // from the compiler.
    for (const char* scheme : urlSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
}

LumerisTestWorld::~LumerisTestWorld()
{
    for (const char* scheme : urlSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Withdrawn before anything is taken down, so nobody fetches the core from the provider while
    // it is being dismantled.
    VeldraProvider::set(nullptr);
    FirmwareUpdaterModelFactory* updaters = FirmwareUpdaterModelFactory::get();
    updaters->setRobotList(nullptr);
    updaters->setFirmwareUpdater(nullptr);
    updaters->setNetworkAccessManager(nullptr);
    disconnectAllDrones();
    closeAllFlights();
    // Comes after the drones and flights are closed, so tasks that closing them adds are waited
    // for too, with all services still there. A task that a test left unended holds this up until
    // the time limit.
    runTasks();
    // The central object outlives the services declared after it.
    m_world->veldra.setUserManager(nullptr);
    m_world->veldra.setRobotManager(nullptr);
    m_world->veldra.setUpdateManager(nullptr);
    m_world->veldra.setRobotUpdateManager(nullptr);
    m_world->veldra.setFlightMapperFactory(nullptr);
}

bool LumerisTestWorld::isValid() const
{
    // The temporary folders are made in constructors that cannot return a failure, so
    // `LumerisQuickTestSetup` asks here and stops the program if one is missing.
    return m_world->dir.isValid() && m_world->settingsStore.isValid() && m_world->shutdown.isValid();
}

QString LumerisTestWorld::rootFolder() const
{
    return m_world->dir.path();
}

CoreSettings* LumerisTestWorld::coreSettings() const
{
    return &m_world->settings;
}

UserManager* LumerisTestWorld::userManager() const
{
    return m_world->users.get();
}

QString LumerisTestWorld::testPassword() const
{
    return TestUserLoginClient::testPassword();
}

QString LumerisTestWorld::testUserName() const
{
    return QString::fromLatin1(TestUserLoginClient::userName);
}

// Writes real files and database rows for new flights and shows them as imported. Numbers go on
// from the flights already written: with two there, a count of 3 makes numbers 2, 3 and 4. On a
// failure the descriptors made so far are deleted, nothing is shown and the list returned is
// empty.
QStringList LumerisTestWorld::writeFlights(int count)
{
    World& w = *m_world;
    QStringList written;
    QList<FlightDescriptor*> descriptors;
    const QDir library(w.root.filePath(QStringLiteral("library")));
    for (int n = w.uuids.size(); n < w.uuids.size() + count; ++n) {
        const FlightDescriptorData data = missionfixtures::generatedFlight(library, n);
        QString error;
        QFile video(data.videoFilesPaths().value(0));
        // The steps stop at the first failure, and the database comes last, so a flight whose
        // files could not be written gets no row. The video holds only a line of text; a test that
        // plays or decodes one needs `writeMappedFlight`.
        if (!QDir().mkpath(QFileInfo(data.ekvoFilePath()).absolutePath())
            || !FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data)
            || !korv::testing::FlightFixture::writePacketLog(data.flightLogFilePath(), 5, &error) || !video.open(QIODevice::WriteOnly)
            || video.write("not really a video") < 0 || !w.database.addFlight(data)) {
            qWarning() << "writeFlights: cannot write flight" << n << error;
            qDeleteAll(descriptors);
            return {};
        }
        auto* descriptor = new FlightDescriptor(data, &w.flights);
        descriptor->setImportState(FlightDescriptor::Imported);
        descriptors << descriptor;
        written << data.uuid();
        w.flightFiles.insert(data.uuid(), data.ekvoFilePath());
    }
    // Added only after the loop, because the loop's bound reads the size of `uuids` on each pass;
    // growing it inside would move the bound along and the loop would not end.
    w.uuids << written;
    w.manager.addFlightsDescriptor(descriptors);
    return written;
}

namespace {

/// Writes the points ([x, y, z] lists) as an ASCII PLY beside `pcd` and has
/// PCL's pcl_ply2pcd turn it into that PCD.
bool writeCloudWithPcl(const QString& pcd, const QVariantList& points, QString* error)
{
    const QString ply = pcd + QStringLiteral(".ply");
    // The vertex count in the header has to equal the number of lines that follow, so it is taken
    // from the same list.
    QByteArray text = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(points.size())
        + "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
          "property uchar green\nproperty uchar blue\nend_header\n";
    for (const QVariant& point : points) {
        // A point with fewer than three numbers gets 0 for the missing ones. The colour is the
        // same light grey for every point.
        const QVariantList xyz = point.toList();
        text += QByteArray::number(xyz.value(0).toDouble()) + ' ' + QByteArray::number(xyz.value(1).toDouble()) + ' '
            + QByteArray::number(xyz.value(2).toDouble()) + " 250 250 250\n";
    }
    QFile file(ply);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot write ") + ply;
        return false;
    }
    // Closed before the converter runs, so that all buffered text is in the file it reads.
    file.close();
    korv::testing::FlightFixture::run(QStringLiteral(PCL_PLY2PCD), {ply, pcd, QStringLiteral("-format"), QStringLiteral("0")},
                                      error);
    QFile::remove(ply);
    // Success is judged by the result being there, not by what the program returned.
    return QFile::exists(pcd);
}

} // namespace

// Unlike `writeFlights`, makes a flight that can be opened: a playable video, a packet log and one
// point cloud of the given points. It draws its number from the same count, so the two can be
// mixed in a test. An empty string means failure.
QString LumerisTestWorld::writeMappedFlight(double videoSeconds, const QVariantList& points, bool radiation)
{
    using korv::testing::FlightFixture;
    World& w = *m_world;
    const QDir library(w.root.filePath(QStringLiteral("library")));
    FlightDescriptorData data = missionfixtures::generatedFlight(library, int(w.uuids.size()));
    // The same length goes into the description, the video and the packet log, so that they cover
    // the same span; 2 seconds give 2 times `Fps` packets, with any fraction cut off.
    data.setDuration(Time(videoSeconds, sec, true));
    data.setHasMap(true);
    data.setHasRadiation(radiation);
    const QDir folder = QFileInfo(data.ekvoFilePath()).absoluteDir();
    // Kept relative because these paths go into the flight file as they are; `folder.filePath`
    // makes them absolute where the cloud is written.
    const QString mapFolder = QStringLiteral("maps/run1");
    const QString cloud = mapFolder + QStringLiteral("/cloud.pcd");
    const QJsonObject flight =
        missionfixtures::flightWithOneCloud(QStringLiteral("run1"), mapFolder, cloud, QStringLiteral("cloud"));
    QString error;
    // Making the map folder also makes the flight's own folder above it, which the following steps
    // write into. As in `writeFlights`, the database row comes last.
    if (!folder.mkpath(mapFolder)
        || !FlightFixture::makeVideo(data.videoFilesPaths().value(0), FlightFixture::VideoKind::AllIntra, videoSeconds,
                                     320, 180, &error)
        || !FlightFixture::writePacketLog(data.flightLogFilePath(), int(videoSeconds * FlightFixture::Fps), &error)
        || !writeCloudWithPcl(folder.filePath(cloud), points, &error)
        || !FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data, FlightFileEnvelope::CurrentVersion, flight)
        || !w.database.addFlight(data)) {
        qWarning() << "writeMappedFlight: cannot write the flight" << error;
        return QString();
    }
    auto* descriptor = new FlightDescriptor(data, &w.flights);
    descriptor->setImportState(FlightDescriptor::Imported);
    w.uuids << data.uuid();
    w.flightFiles.insert(data.uuid(), data.ekvoFilePath());
    w.manager.addFlightsDescriptor({descriptor});
    return data.uuid();
}

QStringList LumerisTestWorld::flightUuids() const
{
    return m_world->uuids;
}

// Knows only flights made by `writeFlights` and `writeMappedFlight`; any other uuid gives an empty
// string.
QString LumerisTestWorld::flightFile(const QString& uuid) const
{
    return m_world->flightFiles.value(uuid);
}

void LumerisTestWorld::closeAllFlights()
{
    m_world->manager.closeAll();
}

bool LumerisTestWorld::connectDrone(int id, const QString& serial, const QString& firmwareVersion)
{
    World& w = *m_world;
    // A drone already connected is refused before an entry is stored, since that entry would wait
    // for some later detection of the id.
    if (w.robots.robots()->robots().contains(id))
        return false;
    // Has to be stored before the detection, which uses it up at once. Without a serial, drone 7
    // becomes T3-7. The list is read again right afterwards, so the result tells whether the
    // connection was really made.
    w.creator.next.insert(id, {serial.isEmpty() ? QStringLiteral("T3-%1").arg(id) : serial, firmwareVersion, false});
    w.detector.fakeDetectRobot(id);
    return w.robots.robots()->robots().contains(id);
}

void LumerisTestWorld::connectIncompatibleDrone(int id)
{
    m_world->creator.next.insert(id, {QString(), QString(), true});
    m_world->detector.fakeDetectRobot(id);
}

void LumerisTestWorld::disconnectDrone(int id)
{
    m_world->detector.fakeUndetectRobot(id);
}

void LumerisTestWorld::disconnectAllDrones()
{
    // Both loops walk copies of the ids, because each disconnection changes the containers they
    // came from. The second one covers drones from `detectDrone`, whose connection is still
    // pending and which are not in the robot list.
    for (int id : droneIds())
        disconnectDrone(id);
    for (int id : m_world->creator.pendingConnections().keys())
        disconnectDrone(id);
}

QList<int> LumerisTestWorld::droneIds() const
{
    QList<int> ids = m_world->robots.robots()->robots().keys();
    // Sorted so that tests can compare the list without depending on the container's order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList LumerisTestWorld::storageClears(int id) const
{
    return m_world->creator.clears.value(id);
}

// Any name other than "camera" means the obc storage. An id that is not connected is ignored.
void LumerisTestWorld::setStorageAccessible(int id, const QString& storage, bool accessible)
{
    ConnectedRobot* drone = m_world->robots.robots()->robots().value(id);
    const Storages* storages = drone && drone->robot() ? drone->robot()->storages() : nullptr;
    if (!storages)
        return;
    (storage == QStringLiteral("camera") ? storages->editCamera() : storages->editObc())->setAccessible(accessible);
}

QObject* LumerisTestWorld::firmwareUpdater(int id) const
{
    ConnectedRobot* drone = m_world->robots.robots()->robots().value(id);
    return drone ? drone->updater() : nullptr;
}

// Does nothing for an id that is not connected or whose updater is not the test's own.
void LumerisTestWorld::finishFlash(int id)
{
    ConnectedRobot* drone = m_world->robots.robots()->robots().value(id);
    if (auto* updater = drone ? dynamic_cast<DroneUpdater*>(drone->updater()) : nullptr)
        updater->finishWalk();
}

QString LumerisTestWorld::droneStorageFolder(int id, const QString& storage) const
{
    return m_world->creator.storageFolder(id, storage);
}

void LumerisTestWorld::reportUpdate(const QString& version, const QStringList& notes)
{
    // Version and notes are set before the report, so they are in place when the check finishes
    // and the screens read them.
    m_world->application.setLatestVersion(version);
    m_world->application.setReleaseNotes(notes);
    m_world->application.report(false);
}

void LumerisTestWorld::reportUpToDate()
{
    m_world->application.report(true);
}

void LumerisTestWorld::reportFirmware(const QString& version)
{
    // Takes the fake through a complete check and download in one call. The local path, such as
    // firmware/firmware-5.3.0.swu, is set first but no file is written there, so a test that reads
    // it has to provide it.
    FakeUpdateManager& firmware = m_world->firmware;
    firmware.setLatestVersion(version);
    firmware.setFilePathLocal(m_world->root.filePath(QStringLiteral("firmware/firmware-%1.swu").arg(version)));
    firmware.checkUpdate();
    firmware.finishCheckUpdate();
    firmware.download();
    firmware.finishDownload();
}

void LumerisTestWorld::notify()
{
    // Any notification would do; this one needs no arguments.
    m_world->notifier.notifyNoFlightFound();
}

void LumerisTestWorld::useLocalLogin(bool local)
{
    World& w = *m_world;
    // The old pair is moved into locals, so it is still alive while the core is switched over and
    // `userManagerChanged` is handled. On the first call, from the constructor, both are null.
    std::unique_ptr<UserManager> old = std::move(w.users);
    std::unique_ptr<IUserLoginClient> oldClient = std::move(w.loginClient);
    if (local)
        w.loginClient = std::make_unique<LocalLoginClient>();
    else
        w.loginClient = std::make_unique<TestUserLoginClient>();
    w.users = std::make_unique<UserManager>(w.loginClient.get());
    // Every manager made here or in `useLoginService` gets the same path inside the temporary
    // folder, so switching the login service does not switch the user file.
    w.users->setUserFilePath(w.root.filePath(QStringLiteral("user/user.dat")));
    w.veldra.setUserManager(w.users.get());
    emit userManagerChanged();
}

QStringList LumerisTestWorld::shutdownArguments() const
{
    return m_world->shutdown.calls();
}

QVariant LumerisTestWorld::setting(const QString& key) const
{
    return QSettings().value(key);
}

QStringList LumerisTestWorld::openedUrls() const
{
    return m_openedUrls;
}

void LumerisTestWorld::clearOpenedUrls()
{
    m_openedUrls.clear();
}

void LumerisTestWorld::openUrl(const QUrl& url)
{
    m_openedUrls << url.toString();
}

// Context properties do not follow a changed value by themselves, so each engine still alive gets
// them set again. Engines that are gone have turned into null pointers and are skipped.
void LumerisTestWorld::setApplicationVersion(const QString& version)
{
    m_applicationVersion = version;
    for (const QPointer<QQmlEngine>& engine : std::as_const(m_engines)) {
        if (engine)
            publishTo(engine);
    }
}

QString LumerisTestWorld::applicationVersion() const
{
    return m_applicationVersion;
}

void LumerisTestWorld::publishTo(QQmlEngine* engine)
{
    if (!m_engines.contains(engine))
        m_engines << engine;
    // "2.10.3" gives 2.10 as the short version; text that holds no version gives 0.0. An engine is
    // listed once, however often it is published to.
    const QVersionNumber version = QVersionNumber::fromString(m_applicationVersion);
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("qtversion"), QT_VERSION);
    context->setContextProperty(QStringLiteral("applicationversion"), m_applicationVersion);
    context->setContextProperty(QStringLiteral("applicationversionshort"),
                                QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion()));
}

bool LumerisTestWorld::runTasks()
{
    World& w = *m_world;
    // A copy, because waiting runs the event loop and new tasks may be added to the list
    // meanwhile. Those are not waited for; a test that starts a chain of tasks has to call this
    // again.
    const QList<TaskPtr> tasks = w.tasks;
    for (const TaskPtr& task : tasks) {
        // Looks in `ended` instead of waiting for the signal, so a task that finished before this
        // call counts at once.
        if (!QTest::qWaitFor([&] { return w.ended.contains(task.data()); }, TaskWaitMs))
            return false;
    }
    // Delivers what the last tasks left queued, so their results have arrived when the caller goes
    // on.
    QCoreApplication::processEvents();
    return true;
}

QString LumerisTestWorld::startPeer(const QString& script)
{
    auto peer = std::make_unique<korv::testing::PythonPeer>(
        QDir(korv::testing::PythonPeer::peersDirectory()).filePath(script));
    if (!peer->start()) {
        qWarning() << "LumerisTestWorld: peer" << script << "did not start:" << peer->errorString();
        return QString();
    }
    // The peer's base URL doubles as its handle: `peerRecords` looks it up by exactly this string.
    // Failure to start gives an empty one.
    const QString base = peer->url(QString()).toString();
    // Held by a shared pointer because `QHash` needs values it can copy. The peer then lives as
    // long as the world.
    m_world->peers.insert(base, std::shared_ptr<korv::testing::PythonPeer>(std::move(peer)));
    return base;
}

QVariantList LumerisTestWorld::peerRecords(const QString& baseUrl)
{
    QVariantList records;
    const auto peer = m_world->peers.value(baseUrl);
    if (!peer)
        return records;
    for (const QJsonObject& record : peer->records())
        records << record.toVariantMap();
    return records;
}

double LumerisTestWorld::residentBytes() const
{
    // A double because that is the number type of QML; -1 means the figure could not be read.
    return double(veldratest::processMemory(0, "VmRSS:"));
}

void LumerisTestWorld::setSetting(const QString& key, const QVariant& value)
{
    QSettings settings;
    // Only an empty string removes the key; 0 and false are stored like any other value.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, value);
    // Writes the change out now instead of at some later turn of the event loop, so other readers
    // of the settings see it.
    settings.sync();
}

// Swaps in the real login client, aimed at a server of the test's choice, such as the URL from
// `startPeer`. The URL is set before the manager gets the client, so no request can go to the
// default address.
void LumerisTestWorld::useLoginService(const QString& baseUrl)
{
    World& w = *m_world;
    std::unique_ptr<UserManager> old = std::move(w.users);
    std::unique_ptr<IUserLoginClient> oldClient = std::move(w.loginClient);
    auto client = std::make_unique<OktaLoginClient>(&w.network);
    client->setBaseUrl(baseUrl);
    w.loginClient = std::move(client);
    w.users = std::make_unique<UserManager>(w.loginClient.get());
    w.users->setUserFilePath(w.root.filePath(QStringLiteral("user/user.dat")));
    w.veldra.setUserManager(w.users.get());
    emit userManagerChanged();
}

// Returns the task's uid as the handle for the calls below, or 0 if the scheduler refused it. It
// passes through QML as a double, which holds whole numbers exactly up to 2 to the power of 53.
double LumerisTestWorld::addTask(const QString& title, bool silent, const QString& queue)
{
    const TaskPtr task = Task::create();
    task->info()->setInfo(title, QString(), QStringLiteral("test_task"), silent);
    if (!m_world->scheduler.addTask(task, 2, queue))
        return 0;
    m_world->testTasks.insert(task->info()->uid(), task);
    return double(task->info()->uid());
}

void LumerisTestWorld::addSubTask(double uid, const QString& title, bool silent)
{
    if (const TaskPtr task = m_world->testTasks.value(quint64(uid))) {
        const TaskInfoPtr sub = task->info()->addSubTask(title, QString(), QStringLiteral("test_subtask"));
        // `addSubTask` is given no silent flag here, so the same texts are set again together with
        // it.
        sub->setInfo(title, QString(), QStringLiteral("test_subtask"), silent);
    }
}

void LumerisTestWorld::setTaskProgress(double uid, double current, double total)
{
    if (const TaskPtr task = m_world->testTasks.value(quint64(uid)))
        task->info()->setProgress(quint64(current), quint64(total));
}

void LumerisTestWorld::finishTask(double uid)
{
    const TaskPtr task = m_world->testTasks.value(quint64(uid));
    if (!task)
        return;
    // A task that has not started cannot be finished, so it is aborted; any other gets the call
    // that ends a run.
    if (task->info()->state() == Tasks::Waiting)
        task->abort();
    else
        task->onFinished();
}

int LumerisTestWorld::taskState(double uid) const
{
    const TaskPtr task = m_world->testTasks.value(quint64(uid));
    // -1 stands for a uid that `addTask` did not return.
    return task ? int(task->info()->state()) : -1;
}

void LumerisTestWorld::registerSettingsGroups()
{
    SettingsRegister* settingsRegister = SettingsRegister::get();
    // The path comes before the two groups are registered, so they belong to a file in the
    // temporary folder from the start.
    settingsRegister->setFilePath(m_world->root.filePath(QStringLiteral("settings.ini")));
    settingsRegister->registerSetting(&m_world->settings);
    settingsRegister->registerSetting(&m_world->graphics);
}

void LumerisTestWorld::setCoreSetting(const QString& key, const QVariant& value)
{
    CoreSettings& settings = m_world->settings;
    // The keys are compared with case, and `coreSetting` has to accept the same three. Enum values
    // cross as ints; an unknown key is only warned about and changes nothing.
    if (key == QLatin1String("importfolder"))
        settings.setImportFolder(value.toString());
    else if (key == QLatin1String("measurementsystem"))
        settings.setMeasurementSystem(MeasurementSystem::Type(value.toInt()));
    else if (key == QLatin1String("radiationUnit"))
        settings.setRadiationUnit(CoreSettings::RadiationUnit(value.toInt()));
    else
        qWarning() << "LumerisTestWorld: no core setting" << key;
}

QVariant LumerisTestWorld::coreSetting(const QString& key) const
{
    const CoreSettings& settings = m_world->settings;
    if (key == QLatin1String("importfolder"))
        return settings.importFolder();
    if (key == QLatin1String("measurementsystem"))
        return int(settings.measurementSystem());
    if (key == QLatin1String("radiationUnit"))
        return int(settings.radiationUnit());
    return QVariant();
}

void LumerisTestWorld::setGraphicsDark(bool dark)
{
    m_world->graphics.setUseDarkPalette(dark);
}

bool LumerisTestWorld::graphicsDark() const
{
    return m_world->graphics.useDarkPalette();
}

} // namespace korv::quicktest

LumerisQuickTestSetup::LumerisQuickTestSetup() : m_world(std::make_unique<korv::quicktest::LumerisTestWorld>())
{
    // The screens read texts of their own resources ("qrc:/licenses/...")
    // with XMLHttpRequest, which Qt 6 refuses for local files and resources
    // unless this is set; the program sets it as well.
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    // The fake firmware upload reports each of its 660 ticks.
    QLoggingCategory::setFilterRules(QStringLiteral("lumerisfakes.*.debug=false"));
    // Tests without their temporary folders could touch real ones, so the program ends here
    // instead of reporting a failed test.
    if (!m_world->isValid())
        qFatal("LumerisQuickTestSetup: cannot make the temporary folders");
}

LumerisQuickTestSetup::~LumerisQuickTestSetup() = default;

// Qt Quick Test calls this before it loads a test file, so the properties are there when the first
// binding is evaluated. The world is one and the same for all engines: what one test file leaves
// behind, the next one finds. The context does not take ownership of it.
void LumerisQuickTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    veldra::installQuickTestSupport(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("lumerisTest"), m_world.get());
    m_world->publishTo(engine);
}

void LumerisQuickTestSetup::cleanupTestCase()
{
    // Runs after the last test while the application still exists, which the destructor cannot
    // count on.
    m_world->disconnectAllDrones();
    m_world->closeAllFlights();
}

namespace korv::quicktest {

void LumerisTestWorld::clearFlightLists()
{
    for (FlightDescriptorList* list : {&m_world->flights, &m_world->toImport}) {
        // A copy of the keys, since each `remove` changes the list being emptied. Only the lists
        // are cleared: files, database rows and `flightUuids` keep the flights.
        const QStringList uuids = list->flights().keys();
        for (const QString& uuid : uuids)
            list->remove(uuid);
    }
}

// Shows flights from their descriptions alone, without files, database rows or an entry in
// `flightUuids`. Flights to import go straight into their list, the others through the manager as
// in `writeFlights`. The uuids come back in the order given, including the ones made up here.
QStringList LumerisTestWorld::addFlights(const QVariantList& flights, bool toImport)
{
    World& w = *m_world;
    FlightDescriptorList* list = toImport ? &w.toImport : &w.flights;
    QList<FlightDescriptor*> descriptors;
    QStringList uuids;
    for (const QVariant& fields : flights) {
        descriptors << makeDescriptor(w.root, fields.toMap(), list);
        uuids << descriptors.last()->flight().uuid();
    }
    if (toImport)
        list->add(descriptors);
    else
        w.manager.addFlightsDescriptor(descriptors);
    return uuids;
}

QObject* LumerisTestWorld::describeFlight(const QVariantMap& fields)
{
    World& w = *m_world;
    auto* model = new FlightDescriptorModel(makeDescriptor(w.root, fields, &w.described), &w.described);
    // Stated outright so that the QML engine does not collect an object it got as a return value;
    // the model lives until the world ends.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void LumerisTestWorld::setMappingInProgress(const QString& uuid, bool inProgress)
{
    World& w = *m_world;
    // The same uuid may be in both lists and among the described flights, and every match is
    // changed. The type filter passes over the models, which are children of the same object.
    for (FlightDescriptor* descriptor : w.described.findChildren<FlightDescriptor*>(QString(), Qt::FindDirectChildrenOnly))
        if (descriptor->flight().uuid() == uuid)
            descriptor->setMappingInProgress(inProgress);
    for (FlightDescriptorList* list : {&w.flights, &w.toImport})
        if (FlightDescriptor* descriptor = list->flight(uuid))
            descriptor->setMappingInProgress(inProgress);
}

void LumerisTestWorld::setMappingEnvironment(int state)
{
    m_world->mappers.setState(EnvForMapping::EnvForMappingState(state));
}

void LumerisTestWorld::detectDrone(int id)
{
    World& w = *m_world;
    // Holds the connection back for this one detection, which leaves the drone seen but not
    // connected. The flag is reset at once, so that `connectDrone` works as usual afterwards.
    w.creator.setKeepConnectionPending(true);
    w.detector.fakeDetectRobot(id);
    w.creator.setKeepConnectionPending(false);
}

void LumerisTestWorld::setDroneState(int id, const QVariantMap& state)
{
    ConnectedRobot* robot = m_world->robots.robots()->robots().value(id);
    if (!robot) {
        qWarning() << "setDroneState: no connected drone" << id;
        return;
    }
    if (auto* storages = qobject_cast<TestRobotStoragesManager*>(robot->storages())) {
        IRobotStoragesManager::StoragesState& edited = storages->editStoragesState();
        // A key left out counts as false, so the map is the whole state and not a change to it:
        // "camera": true alone also makes avionics and obc not ready.
        edited.avionicsReady = state.value(QStringLiteral("avionics")).toBool();
        edited.cameraReady = state.value(QStringLiteral("camera")).toBool();
        edited.obcReady = state.value(QStringLiteral("obc")).toBool();
        edited.obcLoginFailed = state.value(QStringLiteral("obcLoginFailed")).toBool();
    }
    // Called after the edit, so that the check sees the new storage state; it goes by name, which
    // fails only at run time if the method is renamed.
    QMetaObject::invokeMethod(robot, "checkConnectionState");
    if (auto* model = dynamic_cast<Robot*>(robot->editRobot()))
        model->editFlightLogbook()->setComplete(state.value(QStringLiteral("logbook")).toBool());
}

} // namespace korv::quicktest
