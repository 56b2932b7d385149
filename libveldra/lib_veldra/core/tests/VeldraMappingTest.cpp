// The mapping operations of the central object over the real flight manager,
// scheduler, notifier and notification centre and a real analytics database
// (read with the sqlite3 program): first against the fake mapping engine of
// `viomappingfakes`, then end to end through the WSL 2 mapping engine driving
// the fake "wsl" and the Python test back end.

#include "support/CoreServices.h"
#include "support/FlightFiles.h"
#include "support/TestFiles.h"

#include <core/Veldra.h>

#include <coretools/SystemInfo.h>
#include <ingest/FlightFileEnvelope.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/MapManager.h>
#include <notifications/Notification.h>
#include <peers/TemporarySettings.h>
#include <processrunner/ProcessRunner.h>
#include <robot/Robot.h>
#include <scenedata/MapData.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <veldratest/LogCapture.h>
#include <viomapping/IFlightMapper.h>
#include <viomapping/IMaplabEngine.h>
#include <viomapping/IMappingEngine.h>
#include <viomappingfakes/TestFlightMapper.h>
#include <viomappingfakes/TestFlightMapperFactory.h>
#include <viomappingfakes/TestMappingEngine.h>
#include <wsl2/Wsl2FlightMapperFactory.h>
#include <wslfakes/FakeWsl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;
using korv::testing::FakeWsl;
using korv::testing::FlightFixture;

namespace {

constexpr int Wait = 60000;

using coretest::readFile;
using coretest::sqliteRows;
using coretest::writeFile;

/// The entries of a folder, hidden ones included.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

/// A map from an earlier run: a marked output folder holding one point cloud
/// and one trajectory, as the mapping engine leaves it.
void writeEarlierRun(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(QDir(folder).filePath(IMaplabEngine::vioFolderMarkerName()),
                          "# earlier run\npointcloud.pcd\ntrajectory.traj\n"));
    ASSERT_TRUE(writeFile(QDir(folder).filePath("pointcloud.pcd"),
                          "FIELDS x y z rgb\nTYPE F F F U\nDATA ascii\n1 2 3 16711680\n"));
    ASSERT_TRUE(writeFile(QDir(folder).filePath("trajectory.traj"), "t x y z qx qy qz qw\n0 1 2 3 0 0 0 1\n"));
}

/// A factory whose mappers write into the folder it was made with, whatever
/// folder they are asked for: the fake engine then refuses a foreign folder
/// every time.
class OneFolderFactory : public TestFlightMapperFactory
{
public:
    explicit OneFolderFactory(const QString& folder) : TestFlightMapperFactory(nullptr), m_folder(folder) {}

    IFlightMapper* createFlightMapper(QNetworkAccessManager*, const QStringList& videoFiles, const QString& logFile,
                                      const QDir&, DroneSpecType::Type robotType, bool,
                                      QObject* parent) const override
    {
        return new TestFlightMapper(videoFiles, logFile, QDir(m_folder), robotType, parent);
    }

private:
    QString m_folder;
};

/// A factory whose environment asks for the back end's installation.
class InstallingFactory : public TestFlightMapperFactory
{
public:
    explicit InstallingFactory(bool succeeds) : TestFlightMapperFactory(nullptr), m_succeeds(succeeds) {}
    EnvForMapping::EnvForMappingState environmentMappingState() override { return m_state; }
    bool automaticEnvironmentSetupAvailable() const override { return true; }
    bool setupEnvironmentForMapping() override
    {
        ++calls;
        return m_succeeds;
    }
    void setState(EnvForMapping::EnvForMappingState state) { m_state = state; }
    int calls = 0;

private:
    bool m_succeeds;
    EnvForMapping::EnvForMappingState m_state = EnvForMapping::InstallRequired;
};

class VeldraMappingTest : public ::testing::Test, protected coretest::CoreServices
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settingsStore.isValid());
        setUpServices();
        m_veldra = std::make_unique<Veldra>(m_manager.get(), &m_scheduler, m_settings.get(), &m_center, &m_network);
        m_veldra->setNotifier(&m_notifier);
        m_veldra->setFlightMapperFactory(&m_factory);
        m_veldra->setAnalytics(m_analytics.get());
        m_scheduler.start();
    }

    void TearDown() override
    {
        TestMappingEngine::setFailUpdate(false);
        TestMappingEngine::setUnavailable(QString());
        m_veldra.reset();
    }

    /// A flight folder with its flight file, a model-2 log of 30 frames and
    /// the drone's identification.
    FlightDescriptorData writeFlight(const QString& uuid, DroneSpecType::Type type = DroneSpecType::Tarvo3)
    {
        FlightDescriptorData data = coretest::writeFlight(m_root, uuid, QStringLiteral("FLIGHT.LOG"));
        data.setDuration(Time(42, sec, true));
        data.editRobot()->setRobotType(type);
        data.editRobot()->editRobot()->setSerialNumber(QStringLiteral("SN-") + uuid);
        data.editRobot()->editRobot()->setFirmwareVersion(QStringLiteral("2.1.0"));
        data.setVideoFilesPaths({QFileInfo(data.ekvoFilePath()).dir().filePath(QStringLiteral("FLIGHT.MOV"))});
        QString error;
        EXPECT_TRUE(FlightFixture::writeModel2Log(data.flightLogFilePath(), 30, &error)) << error.toStdString();
        EXPECT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data));
        return data;
    }

    /// Opens the flight and waits for its drone model.
    Flight* openFlight(const FlightDescriptorData& data)
    {
        EXPECT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        Flight* flight = m_manager->openedFlight(data.uuid());
        EXPECT_TRUE(flight);
        if (flight) {
            EXPECT_TRUE(QTest::qWaitFor([flight] { return flight->robot() != nullptr; }, Wait));
        }
        return flight;
    }

    /// Lists the flight without opening it.
    FlightDescriptor* listFlight(FlightDescriptorData data)
    {
        EXPECT_TRUE(m_manager->loadFlight(data, data.ekvoFilePath()));
        return m_flights.flight(data.uuid());
    }

    /// A task that holds the "mapping" queue until it is ended.
    TaskPtr blockMappingQueue()
    {
        const TaskPtr blocker = Task::create();
        EXPECT_TRUE(m_scheduler.addTask(blocker, 9, IVeldra::MappingQueue));
        EXPECT_TRUE(QTest::qWaitFor([&] { return blocker->info()->state() == Tasks::Running; }, Wait));
        return blocker;
    }

    static void release(const TaskPtr& blocker)
    {
        blocker->info()->setSucceeded(QString());
        blocker->onFinished();
    }

    TaskPtr lastTask(const QString& id) const
    {
        for (auto it = m_tasks.crbegin(); it != m_tasks.crend(); ++it) {
            if ((*it)->info()->id() == id)
                return *it;
        }
        return TaskPtr();
    }

    /// Waits until the task has emitted finished, so that its result handler
    /// has run (its information finishes earlier, on its worker).
    bool waitFinished(const TaskPtr& task, int ms = Wait) const
    {
        return task && QTest::qWaitFor([&] { return m_ended.contains(task.data()); }, ms);
    }

    /// The mappers alive: children of the central object.
    QList<IFlightMapper*> mappers() const { return m_veldra->findChildren<IFlightMapper*>(); }

    struct Posted
    {
        QString title;
        QString message;
    };
    QList<Posted> posted() const
    {
        QList<Posted> all;
        for (const auto& notification : m_center.notifications())
            all << Posted{notification->data().title(), notification->data().message()};
        return all;
    }
    int postedCount(const QString& title) const
    {
        int n = 0;
        for (const Posted& one : posted())
            n += one.title == title ? 1 : 0;
        return n;
    }
    QString lastMessage(const QString& title) const
    {
        QString message;
        for (const Posted& one : posted()) {
            if (one.title == title)
                message = one.message;
        }
        return message;
    }

    QStringList events() const
    {
        return sqliteRows(m_analyticsDatabase->filePath(), QStringLiteral("SELECT name FROM events ORDER BY id"));
    }
    /// The properties of the last event of that name.
    QJsonObject lastEvent(const QString& name) const
    {
        const QStringList rows = sqliteRows(
            m_analyticsDatabase->filePath(),
            QStringLiteral("SELECT properties FROM events WHERE name = '%1' ORDER BY id DESC LIMIT 1").arg(name));
        return rows.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(rows.first().toUtf8()).object();
    }

    // The application's settings (the update's file store) in a folder of
    // the test's own.
    korv::testing::TemporarySettings m_settingsStore{QStringLiteral("veldramapping")};
    TestFlightMapperFactory m_factory{nullptr};
    std::unique_ptr<Veldra> m_veldra;
};

} // namespace

TEST_F(VeldraMappingTest, EnvironmentThroughTheFactory)
{
    // Without a factory: ready, nothing to set up, no mapping.
    m_veldra->setFlightMapperFactory(nullptr);
    EXPECT_FALSE(m_veldra->automaticEnvironmentSetupAvailable());
    EXPECT_EQ(m_veldra->environmentMappingState(), EnvForMapping::Ready);
    EXPECT_FALSE(m_veldra->setupEnvironmentForMapping());
    Flight* flight = openFlight(writeFlight(QStringLiteral("no-factory")));
    ASSERT_TRUE(flight);
    {
        veldratest::LogCapture log;
        EXPECT_FALSE(m_veldra->mapOpenFlightWhole(flight));
        EXPECT_EQ(log.find(QtCriticalMsg, QStringLiteral("ERROR: Flight mapper factory undefined")).size(), 1);
    }

    // The fake's environment is ready: nothing to set up.
    m_veldra->setFlightMapperFactory(&m_factory);
    EXPECT_FALSE(m_veldra->automaticEnvironmentSetupAvailable());
    EXPECT_FALSE(m_veldra->setupEnvironmentForMapping());
    EXPECT_FALSE(events().contains(QStringLiteral("wsl2_install_started")));

    // Only an installation or a kernel update is set up, reported before and after.
    qputenv(SystemInfo::windowsVersionVariable, "10.0.19045");
    struct Case
    {
        EnvForMapping::EnvForMappingState state;
        bool succeeds;
        bool setUp;
    };
    for (const Case& c : {Case{EnvForMapping::InstallRequired, true, true},
                          Case{EnvForMapping::KernelUpdateRequired, false, true},
                          Case{EnvForMapping::RebootRequired, true, false},
                          Case{EnvForMapping::KernelIncompatible, true, false}}) {
        InstallingFactory factory(c.succeeds);
        factory.setState(c.state);
        m_veldra->setFlightMapperFactory(&factory);
        EXPECT_TRUE(m_veldra->automaticEnvironmentSetupAvailable());
        EXPECT_EQ(m_veldra->environmentMappingState(), c.state);
        EXPECT_EQ(m_veldra->setupEnvironmentForMapping(), c.setUp && c.succeeds) << c.state;
        EXPECT_EQ(factory.calls, c.setUp ? 1 : 0) << c.state;
        m_veldra->setFlightMapperFactory(&m_factory);
    }
    qunsetenv(SystemInfo::windowsVersionVariable);
    EXPECT_EQ(events().filter(QStringLiteral("wsl2_install")),
              QStringList({"wsl2_install_started", "wsl2_install_finished", "wsl2_install_started",
                           "wsl2_install_finished"}));
    const QJsonObject finished = lastEvent(QStringLiteral("wsl2_install_finished"));
    EXPECT_EQ(finished.value("success"), QJsonValue(false));
    EXPECT_EQ(finished.value("system_version"), QJsonValue("10.0.19045"));
}

// An open flight maps on the "mapping" queue (it waits while that queue is
// busy), with its own drone type; a second request meanwhile is refused and
// queues nothing; the result reaches the flight, the user and the analytics,
// and the mapper is deleted.
TEST_F(VeldraMappingTest, OpenFlightMapsOnTheMappingQueue)
{
    const FlightDescriptorData data = writeFlight(QStringLiteral("open-1"), DroneSpecType::Tarvo3);
    Flight* flight = openFlight(data);
    ASSERT_TRUE(flight);
    // A newer drone's model (the fixture's log is the older model's).
    flight->robot()->editIdentification()->setRobotType(DroneSpecType::Tarvo3);
    const TaskPtr blocker = blockMappingQueue();

    ASSERT_TRUE(m_veldra->mapOpenFlightWhole(flight));
    const TaskPtr task = lastTask(QStringLiteral("map_flight"));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->info()->title(), QStringLiteral("Mapping flight %1").arg(data.flightDisplay()));
    EXPECT_TRUE(flight->descriptor()->isMappingInProgress());
    ASSERT_EQ(mappers().size(), 1);
    EXPECT_EQ(mappers().first()->robotType(), DroneSpecType::Tarvo3);
    EXPECT_EQ(mappers().first()->vioFolder(), QDir(m_root.filePath(QStringLiteral("open-1/vio"))));
    EXPECT_EQ(mappers().first()->logFile(), data.flightLogFilePath());

    const int queued = m_tasks.size();
    EXPECT_FALSE(m_veldra->mapOpenFlightWhole(flight));
    EXPECT_FALSE(m_veldra->mapFlightWhole(flight->descriptor()));
    EXPECT_EQ(m_tasks.size(), queued);
    EXPECT_EQ(mappers().size(), 1);

    // The "mapping" queue runs one task at a time.
    QTest::qWait(50);
    EXPECT_EQ(task->info()->state(), Tasks::Waiting);
    release(blocker);
    ASSERT_TRUE(waitFinished(task));
    EXPECT_EQ(task->info()->result(), Tasks::Success);
    QCoreApplication::processEvents();
    EXPECT_FALSE(flight->descriptor()->isMappingInProgress());
    EXPECT_TRUE(lastMessage(QStringLiteral("Flight mapping success")).startsWith(QStringLiteral("Mapped in ")))
        << qPrintable(lastMessage(QStringLiteral("Flight mapping success")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return mappers().isEmpty(); }, Wait));

    const QJsonObject result = lastEvent(QStringLiteral("map_flight_result"));
    EXPECT_EQ(result.value("uuid"), QJsonValue("open-1"));
    EXPECT_EQ(result.value("result"), QJsonValue(1));
    EXPECT_EQ(result.value("mapping_backend_id"), QJsonValue("not_set"));
    EXPECT_EQ(result.value("flight_duration"), QJsonValue(42));
    EXPECT_EQ(result.value("number_of_maps"), QJsonValue(0));
    EXPECT_TRUE(result.contains("firmware_version"));
    EXPECT_TRUE(result.contains("drone_id"));
    EXPECT_TRUE(result.contains("tracking_error"));
    // The identifier names the task in the analytics.
    EXPECT_TRUE(events().contains(QStringLiteral("map_flight_result")));

    // Mapping again once the first one is over, asked by the flight itself.
    flight->mapFlight();
    const TaskPtr again = lastTask(QStringLiteral("map_flight"));
    ASSERT_NE(again, task);
    ASSERT_TRUE(waitFinished(again));
}

// A closed flight is first opened for mapping on the default queue (it does
// not wait for a busy "mapping" queue), then mapped on the "mapping" queue;
// the finished map is saved into its flight file, and the transient flight
// and drone model are gone.
TEST_F(VeldraMappingTest, ClosedFlightOpensOnTheDefaultQueueThenMaps)
{
    const FlightDescriptorData data = writeFlight(QStringLiteral("closed-1"), DroneSpecType::Tarvo3);
    FlightDescriptor* descriptor = listFlight(data);
    ASSERT_TRUE(descriptor);
    // The output folder of an earlier run, which the fake leaves as it is:
    // its map is what the finished mapping attaches.
    writeEarlierRun(m_root.filePath(QStringLiteral("closed-1/vio")));
    const TaskPtr blocker = blockMappingQueue();

    ASSERT_TRUE(m_veldra->mapFlightWhole(descriptor));
    ASSERT_EQ(m_tasks.last()->info()->id(), QStringLiteral("map_closed_flight"));
    const TaskPtr opening = m_tasks.last();
    EXPECT_EQ(opening->info()->title(), QStringLiteral("Opening flight %1 for mapping...").arg(data.flightDisplay()));
    ASSERT_TRUE(waitFinished(opening)) << "not held by the mapping queue";
    const TaskPtr mapping = lastTask(QStringLiteral("map_flight"));
    ASSERT_TRUE(mapping);
    EXPECT_GT(m_tasks.indexOf(mapping), m_tasks.indexOf(opening));
    EXPECT_TRUE(descriptor->isMappingInProgress());
    // The drone model read from the log names the model-2 drone.
    ASSERT_EQ(mappers().size(), 1);
    EXPECT_EQ(mappers().first()->robotType(), DroneSpecType::Tarvo2);
    EXPECT_TRUE(m_veldra->findChildren<Flight*>().isEmpty());
    EXPECT_TRUE(m_manager->openFlights().isEmpty());

    QTest::qWait(50);
    EXPECT_EQ(mapping->info()->state(), Tasks::Waiting);
    release(blocker);
    ASSERT_TRUE(waitFinished(mapping));
    QCoreApplication::processEvents();
    EXPECT_FALSE(descriptor->isMappingInProgress());
    EXPECT_EQ(postedCount(QStringLiteral("Flight mapping success")), 1);

    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
    const QJsonArray maps = contents.flight.value("maps").toArray();
    ASSERT_EQ(maps.size(), 1) << QJsonDocument(contents.flight).toJson().constData();
    EXPECT_EQ(maps.at(0).toObject().value("name"), QJsonValue("vio"));
    EXPECT_EQ(maps.at(0).toObject().value("point_clouds").toArray().size(), 1);
    EXPECT_EQ(lastEvent(QStringLiteral("map_flight_result")).value("number_of_maps"), QJsonValue(1));
}

// A closed flight asked for again while it is opened for mapping, or while
// it maps, is refused and queues nothing: no second log read, no second
// mapping. Once the mapping ended, it maps again.
TEST_F(VeldraMappingTest, ASecondRequestForAClosedFlightBeingMappedIsRefused)
{
    const FlightDescriptorData data = writeFlight(QStringLiteral("closed-twice"), DroneSpecType::Tarvo3);
    FlightDescriptor* descriptor = listFlight(data);
    ASSERT_TRUE(descriptor);
    const TaskPtr blocker = blockMappingQueue();

    ASSERT_TRUE(m_veldra->mapFlightWhole(descriptor));
    const TaskPtr opening = lastTask(QStringLiteral("map_closed_flight"));
    ASSERT_TRUE(opening);
    EXPECT_TRUE(descriptor->isMappingInProgress());
    const int queued = m_tasks.size();
    EXPECT_FALSE(m_veldra->mapFlightWhole(descriptor)) << "while its log is read";
    EXPECT_FALSE(m_veldra->mapClosedFlightWhole(descriptor));
    EXPECT_EQ(m_tasks.size(), queued);

    // The mapping is queued once the log read's result reaches the main thread.
    ASSERT_TRUE(QTest::qWaitFor([this] { return lastTask(QStringLiteral("map_flight")) != nullptr; }, Wait));
    const TaskPtr mapping = lastTask(QStringLiteral("map_flight"));
    EXPECT_TRUE(descriptor->isMappingInProgress());
    const int mappingQueued = m_tasks.size();
    EXPECT_FALSE(m_veldra->mapFlightWhole(descriptor)) << "while it maps";
    EXPECT_EQ(m_tasks.size(), mappingQueued);
    EXPECT_EQ(mappers().size(), 1);

    release(blocker);
    ASSERT_TRUE(waitFinished(mapping));
    ASSERT_TRUE(QTest::qWaitFor([descriptor] { return !descriptor->isMappingInProgress(); }, Wait));
    ASSERT_TRUE(m_veldra->mapFlightWhole(descriptor));
    const TaskPtr again = lastTask(QStringLiteral("map_closed_flight"));
    ASSERT_NE(again, opening);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastTask(QStringLiteral("map_flight")) != mapping; }, Wait));
    ASSERT_TRUE(waitFinished(lastTask(QStringLiteral("map_flight"))));
}

// A closed flight whose log read is cancelled, or whose file does not load,
// is not left marked as mapping.
TEST_F(VeldraMappingTest, AClosedFlightThatDoesNotMapIsNotLeftMarked)
{
    FlightDescriptor* descriptor = listFlight(writeFlight(QStringLiteral("closed-cancelled")));
    ASSERT_TRUE(descriptor);
    // The default queue held, so that the log read waits and can be cancelled.
    const TaskPtr blocker = Task::create();
    blocker->info()->setResources(8.0);
    ASSERT_TRUE(m_scheduler.addTask(blocker, 9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocker->info()->state() == Tasks::Running; }, Wait));
    ASSERT_TRUE(m_veldra->mapFlightWhole(descriptor));
    const TaskPtr opening = lastTask(QStringLiteral("map_closed_flight"));
    ASSERT_TRUE(opening);
    opening->info()->abort();
    release(blocker);
    ASSERT_TRUE(waitFinished(opening));
    // Its result handler runs on the main thread.
    EXPECT_TRUE(QTest::qWaitFor([descriptor] { return !descriptor->isMappingInProgress(); }, Wait));
    EXPECT_FALSE(lastTask(QStringLiteral("map_flight")));

    FlightDescriptorData broken = writeFlight(QStringLiteral("closed-unreadable"));
    FlightDescriptor* unreadable = listFlight(broken);
    ASSERT_TRUE(unreadable);
    ASSERT_TRUE(writeFile(broken.ekvoFilePath(), FlightFileEnvelope::toBytes(broken.ekvoFilePath(), broken,
                                                                            QJsonObject{{"pois", "not a list"}})));
    EXPECT_FALSE(m_veldra->mapFlightWhole(unreadable));
    EXPECT_FALSE(unreadable->isMappingInProgress());
}

// A flight whose file no longer loads when its mapping ends is not saved
// over; the mapping is still reported.
TEST_F(VeldraMappingTest, ClosedFlightWhoseFileDoesNotLoadIsNotSavedOver)
{
    FlightDescriptorData data = writeFlight(QStringLiteral("closed-broken"));
    FlightDescriptor* descriptor = listFlight(data);
    ASSERT_TRUE(descriptor);
    writeEarlierRun(m_root.filePath(QStringLiteral("closed-broken/vio")));
    const TaskPtr blocker = blockMappingQueue();
    ASSERT_TRUE(m_veldra->mapFlightWhole(descriptor));
    ASSERT_TRUE(waitFinished(m_tasks.last()));
    const TaskPtr mapping = lastTask(QStringLiteral("map_flight"));
    ASSERT_TRUE(mapping);

    const QByteArray broken =
        FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, QJsonObject{{"pois", "not a list"}});
    ASSERT_TRUE(writeFile(data.ekvoFilePath(), broken));
    veldratest::LogCapture log;
    release(blocker);
    ASSERT_TRUE(waitFinished(mapping));
    QCoreApplication::processEvents();
    EXPECT_EQ(readFile(data.ekvoFilePath()), broken);
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("The flight file does not load")).size(), 1);
    EXPECT_FALSE(descriptor->isMappingInProgress());
    EXPECT_EQ(postedCount(QStringLiteral("Flight mapping success")), 1);
}

TEST_F(VeldraMappingTest, WhatIsNeitherOpenNorListedIsNotMapped)
{
    veldratest::LogCapture log;
    EXPECT_FALSE(m_veldra->mapFlightWhole(nullptr));
    EXPECT_EQ(log.find(QtCriticalMsg, QStringLiteral("Null flight descriptor to map a flight")).size(), 1);
    FlightDescriptor stray(FlightDescriptorData(QStringLiteral("stray")));
    EXPECT_FALSE(m_veldra->mapFlightWhole(&stray));
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Error: Flight to map is not open nor in the list")).size(), 1);
    EXPECT_FALSE(m_veldra->mapOpenFlightWhole(nullptr));
    EXPECT_FALSE(m_veldra->mapClosedFlightWhole(nullptr));
    EXPECT_TRUE(m_tasks.isEmpty());
}

// An output folder the engine may not wipe (it holds a user's file and no
// run marker) is left alone and the mapping writes into a new folder beside
// it; when the engine refuses that one too, the mapping fails with the
// engine's text and nothing is queued.
TEST_F(VeldraMappingTest, ARefusedOutputFolderGivesAUniqueOne)
{
    const FlightDescriptorData data = writeFlight(QStringLiteral("refused"));
    Flight* flight = openFlight(data);
    ASSERT_TRUE(flight);
    const QString vio = m_root.filePath(QStringLiteral("refused/vio"));
    ASSERT_TRUE(QDir().mkpath(vio));
    ASSERT_TRUE(writeFile(QDir(vio).filePath("notes.txt"), "mine"));

    ASSERT_TRUE(m_veldra->mapOpenFlightWhole(flight));
    ASSERT_EQ(mappers().size(), 1);
    EXPECT_EQ(mappers().first()->vioFolder(), QDir(m_root.filePath(QStringLiteral("refused/vio_1"))));
    ASSERT_TRUE(waitFinished(lastTask(QStringLiteral("map_flight"))));
    EXPECT_EQ(entries(vio), QStringList{"notes.txt"});
    EXPECT_EQ(postedCount(QStringLiteral("Flight mapping success")), 1);

    OneFolderFactory refusing(vio);
    m_veldra->setFlightMapperFactory(&refusing);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mappers().isEmpty(); }, Wait));
    const int queued = m_tasks.size();
    EXPECT_FALSE(m_veldra->mapOpenFlightWhole(flight));
    EXPECT_EQ(m_tasks.size(), queued);
    EXPECT_FALSE(flight->descriptor()->isMappingInProgress());
    EXPECT_TRUE(mappers().isEmpty());
    EXPECT_EQ(lastMessage(QStringLiteral("Flight mapping failed")),
              QStringLiteral("The mapping output folder holds files that a mapping run did not make: ") + vio);
    EXPECT_EQ(lastEvent(QStringLiteral("map_flight_result")).value("result"), QJsonValue(2));
    EXPECT_EQ(entries(vio), QStringList{"notes.txt"});
}

// With the back end unavailable nothing is touched: the earlier run's
// output and the map taken from it stay.
TEST_F(VeldraMappingTest, AnUnavailableBackEndLeavesTheOldMaps)
{
    const FlightDescriptorData data = writeFlight(QStringLiteral("unavailable"));
    const QString vio = m_root.filePath(QStringLiteral("unavailable/vio"));
    writeEarlierRun(vio);
    Flight* flight = openFlight(data);
    ASSERT_TRUE(flight);
    ASSERT_TRUE(flight->maps()->add(MapManager::loadMapFolder(vio, Time(), false)));
    const QStringList before = entries(vio);
    const QByteArray cloud = readFile(QDir(vio).filePath("pointcloud.pcd"));

    TestMappingEngine::setUnavailable(QStringLiteral("The back end is not installed."));
    const int queued = m_tasks.size();
    EXPECT_FALSE(m_veldra->mapOpenFlightWhole(flight));
    EXPECT_EQ(m_tasks.size(), queued);
    EXPECT_TRUE(mappers().isEmpty());
    EXPECT_FALSE(flight->descriptor()->isMappingInProgress());
    EXPECT_EQ(entries(vio), before);
    EXPECT_EQ(readFile(QDir(vio).filePath("pointcloud.pcd")), cloud);
    EXPECT_EQ(flight->maps()->maps().size(), 1);
    EXPECT_EQ(lastMessage(QStringLiteral("Flight mapping failed")), QStringLiteral("The back end is not installed."));

    const QStringList all = events();
    const int started = all.lastIndexOf(QStringLiteral("map_flight_started"));
    ASSERT_GE(started, 0);
    EXPECT_EQ(all.mid(started, 3), QStringList({"map_flight_started", "map_flight_failed", "map_flight_result"}));
    const QJsonObject result = lastEvent(QStringLiteral("map_flight_result"));
    EXPECT_EQ(result.value("error"), QJsonValue("The back end is not installed."));
    EXPECT_EQ(result.value("result"), QJsonValue(2));
    EXPECT_EQ(result.value("duration"), QJsonValue(0));
    EXPECT_EQ(result.value("number_of_maps"), QJsonValue(0));
    EXPECT_EQ(result.value("mapping_backend_runtime"), QJsonValue("not_set"));
}

// The back end's update is hooked by the first mapping and not again while
// it has not failed; a failed update is reported and the next mapping hooks
// it again.
TEST_F(VeldraMappingTest, TheEngineUpdateIsHookedOnceUntilItFails)
{
    Flight* flight = openFlight(writeFlight(QStringLiteral("updates")));
    ASSERT_TRUE(flight);
    const QString failedTitle = QStringLiteral("Failed to update mapping engine");
    auto mapOnce = [&] {
        EXPECT_TRUE(m_veldra->mapOpenFlightWhole(flight));
        EXPECT_TRUE(waitFinished(lastTask(QStringLiteral("map_flight"))));
        // The fake's update ends one turn after the mapping's start.
        QTest::qWait(20);
    };
    struct Step
    {
        bool failUpdate;
        int failures; // "Failed to update mapping engine" posted so far
        bool updated;
    };
    const Step steps[] = {
        {true, 1, false},  // hooked, fails
        {true, 2, false},  // hooked again, fails again
        {false, 2, true},  // hooked again, succeeds
        {true, 2, true},   // not hooked: a failing update is never asked for
    };
    EXPECT_FALSE(m_veldra->isMappingEngineUpdated());
    for (const Step& step : steps) {
        TestMappingEngine::setFailUpdate(step.failUpdate);
        mapOnce();
        EXPECT_EQ(postedCount(failedTitle), step.failures);
        EXPECT_EQ(m_veldra->isMappingEngineUpdated(), step.updated);
    }
}

// A model-2 drone below firmware 1.4.0 still maps, after the warning.
TEST_F(VeldraMappingTest, OldModel2FirmwareWarnsAndMaps)
{
    struct Case
    {
        const char* uuid;
        DroneSpecType::Type type;
        const char* firmware;
        bool warned;
    };
    const Case cases[] = {{"t2-old", DroneSpecType::Tarvo2, "1.3.9", true},
                          {"t2-new", DroneSpecType::Tarvo2, "1.4.0", false},
                          {"t3-old", DroneSpecType::Tarvo3, "1.0.0", false}};
    int warnings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        Flight* flight = openFlight(writeFlight(QLatin1String(c.uuid), c.type));
        ASSERT_TRUE(flight);
        Identification* identification = flight->robot()->editIdentification();
        identification->setRobotType(c.type);
        identification->editRobot()->setFirmwareVersion(QLatin1String(c.firmware));
        EXPECT_TRUE(m_veldra->mapOpenFlightWhole(flight));
        warnings += c.warned ? 1 : 0;
        EXPECT_EQ(postedCount(QStringLiteral("Mapping may fail")), warnings);
        ASSERT_TRUE(waitFinished(lastTask(QStringLiteral("map_flight"))));
    }
    EXPECT_EQ(lastMessage(QStringLiteral("Mapping may fail")),
              QStringLiteral("Your firmware version is 1.3.9, please upgrade to 1.4.0 or greater to be fully "
                             "compatible with the mapping functionality"));
}

// An exception while preparing the mapping (the WSL 2 factory without WSL)
// is caught: logged with its text, reported, and nothing is queued.
TEST_F(VeldraMappingTest, AnExceptionIsCaughtWithItsText)
{
    Flight* flight = openFlight(writeFlight(QStringLiteral("exception")));
    ASSERT_TRUE(flight);
    FakeWsl wsl;
    ASSERT_TRUE(wsl.isValid());
    wsl.hideFromPath();
    Wsl2FlightMapperFactory factory;
    m_veldra->setFlightMapperFactory(&factory);
    const int queued = m_tasks.size();
    veldratest::LogCapture log;
    EXPECT_FALSE(m_veldra->mapOpenFlightWhole(flight));
    const auto critical = log.find(QtCriticalMsg, QStringLiteral("[VIO engine final result]"));
    ASSERT_EQ(critical.size(), 1);
    EXPECT_EQ(critical.first().text,
              QStringLiteral("[VIO engine final result] Single flight mapping triggered an excpetion: "
                             "Wsl2 not found on machine"));
    EXPECT_EQ(lastMessage(QStringLiteral("Flight mapping failed")), QStringLiteral("Exception during flight mapping"));
    EXPECT_EQ(m_tasks.size(), queued);
    EXPECT_TRUE(mappers().isEmpty());
    EXPECT_FALSE(flight->descriptor()->isMappingInProgress());
    m_veldra->setFlightMapperFactory(&m_factory);
}

// ---------------------------------------------------------------------------
// End to end: the WSL 2 mapping engine drives the fake "wsl", which starts the
// Python test back end from the back end's distribution image.

namespace {

class VeldraWsl2MappingTest : public VeldraMappingTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_wsl.isValid());
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR",
                                 "TRACKFORGE_BACKEND_ARGS", SystemInfo::windowsVersionVariable})
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        const QDir home(m_home.path());
        for (const char* folder : {"data", "config", "cache", "tmp"})
            ASSERT_TRUE(home.mkpath(folder));
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        qputenv("TMPDIR", QFile::encodeName(home.filePath("tmp")));
        qputenv(SystemInfo::windowsVersionVariable, "10.0.19045");
        m_wsl.setRegistered({"Ubuntu"});
        QString error;
        const QString image = home.filePath("trackforge-1.0.3.tar");
        ASSERT_TRUE(FakeWsl::writeBackendImage(image, &error)) << qPrintable(error);
        ASSERT_EQ(ProcessRunner::run("wsl", {"--import", "trackforge-1.0.3", home.filePath("distro"), image}, 60000)
                      .exitCode,
                  0);

        VeldraMappingTest::SetUp();
        m_wsl2Factory = std::make_unique<Wsl2FlightMapperFactory>();
        m_veldra->setFlightMapperFactory(m_wsl2Factory.get());
    }

    void TearDown() override
    {
        VeldraMappingTest::TearDown();
        m_wsl2Factory.reset();
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    /// A flight of two seconds with its video, mapped by a back end that
    /// plays `scenario`.
    FlightDescriptorData writeVideoFlight(const QString& uuid, const QString& scenario)
    {
        qputenv("TRACKFORGE_BACKEND_ARGS", "--app-maps --step-delay 0.01 --scenario " + scenario.toUtf8());
        FlightDescriptorData data = writeFlight(uuid, DroneSpecType::Tarvo2);
        const double seconds = 2;
        QString error;
        EXPECT_TRUE(FlightFixture::writeModel2Log(data.flightLogFilePath(), int(seconds * FlightFixture::Fps), &error))
            << qPrintable(error);
        EXPECT_TRUE(FlightFixture::makeVideo(data.videoFilesPaths().first(), FlightFixture::VideoKind::LongGop,
                                             seconds, 160, 90, &error))
            << qPrintable(error);
        return data;
    }

    QTemporaryDir m_home;
    FakeWsl m_wsl;
    std::unique_ptr<Wsl2FlightMapperFactory> m_wsl2Factory;

private:
    QList<std::pair<const char*, QByteArray>> m_saved;
};

} // namespace

// The maps reach the open flight while the back end works (its tracking
// sub-maps) and at its end (the final map, which stays and is saved in the
// flight file).
TEST_F(VeldraWsl2MappingTest, TheMapsReachTheOpenFlightAndItsFile)
{
    const FlightDescriptorData data = writeVideoFlight(QStringLiteral("e2e"), QStringLiteral("normal"));
    Flight* flight = openFlight(data);
    ASSERT_TRUE(flight);
    QStringList added;
    QObject::connect(flight->maps(), &MapManager::mapAdded, flight,
                     [&added](MapData* map) { added << map->name(); });

    ASSERT_TRUE(m_veldra->mapOpenFlightWhole(flight));
    const TaskPtr task = lastTask(QStringLiteral("map_flight"));
    ASSERT_TRUE(waitFinished(task, 180000));
    const QString vio = m_root.filePath(QStringLiteral("e2e/vio"));
    ASSERT_EQ(task->info()->result(), Tasks::Success)
        << qPrintable(task->info()->message()) << "\n" << readFile(QDir(vio).filePath("wsl2.log")).constData();
    QCoreApplication::processEvents();

    // The tracking sub-maps came and went; the final map stays.
    EXPECT_EQ(added, QStringList({"tracking_map_1", "tracking_map_2", "vio"}));
    ASSERT_EQ(flight->maps()->maps().size(), 1);
    const MapData* map = flight->maps()->maps().first();
    EXPECT_EQ(map->mapPath(), QDir(vio).absolutePath());
    EXPECT_EQ(map->pointClouds().size(), 1);
    EXPECT_EQ(map->trajectories().size(), 1);

    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
    const QJsonArray maps = contents.flight.value("maps").toArray();
    ASSERT_EQ(maps.size(), 1);
    EXPECT_EQ(maps.at(0).toObject().value("name"), QJsonValue("vio"));

    EXPECT_TRUE(lastMessage(QStringLiteral("Flight mapping success")).startsWith(QStringLiteral("Mapped in ")));
    const QJsonObject result = lastEvent(QStringLiteral("map_flight_result"));
    EXPECT_EQ(result.value("mapping_backend_id"), QJsonValue("wsl"));
    EXPECT_EQ(result.value("number_of_maps"), QJsonValue(1));
    EXPECT_EQ(result.value("tracking_error"), QJsonValue(1));
    // No file store is configured: the back end's update fails and is reported.
    EXPECT_EQ(postedCount(QStringLiteral("Failed to update mapping engine")), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mappers().isEmpty(); }, Wait));
}

// A back end that fails the run: once the mapper is deleted, the engine's
// temporary inputs are gone from the flight's folder.
TEST_F(VeldraWsl2MappingTest, AFailedRunLeavesNoInputsOnceTheMapperIsDeleted)
{
    const FlightDescriptorData data = writeVideoFlight(QStringLiteral("e2e-fail"), QStringLiteral("processing-error"));
    Flight* flight = openFlight(data);
    ASSERT_TRUE(flight);
    ASSERT_TRUE(m_veldra->mapOpenFlightWhole(flight));
    ASSERT_EQ(mappers().size(), 1);
    const QPointer<IFlightMapper> mapper = mappers().first();
    const QString vio = m_root.filePath(QStringLiteral("e2e-fail/vio"));
    // The back end starts tracking once it has read the inputs.
    QStringList duringTheRun;
    QObject::connect(mapper->mappingEngine(), &IMappingEngine::startedTracking, mapper,
                     [&] { duringTheRun = entries(vio); });
    const TaskPtr task = lastTask(QStringLiteral("map_flight"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapper.isNull(); }, 180000));
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
    EXPECT_TRUE(duringTheRun.contains(QStringLiteral("camera"))) << qPrintable(duringTheRun.join(','));
    EXPECT_TRUE(duringTheRun.contains(QStringLiteral("imu0.csv"))) << qPrintable(duringTheRun.join(','));

    const QStringList left = entries(vio);
    EXPECT_FALSE(left.contains(QStringLiteral("camera"))) << qPrintable(left.join(','));
    EXPECT_FALSE(left.contains(QStringLiteral("imu0.csv"))) << qPrintable(left.join(','));
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("e2e-fail/camera"))));
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("e2e-fail/imu0.csv"))));
    EXPECT_EQ(postedCount(QStringLiteral("Flight mapping failed")), 1);
    EXPECT_FALSE(flight->descriptor()->isMappingInProgress());
    EXPECT_TRUE(flight->maps()->maps().isEmpty());
}
