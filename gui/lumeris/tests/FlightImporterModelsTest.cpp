// The importers over the real flight manager and scheduler (started only
// where a search must run), the older model's drives laid out in a
// temporary folder (the ingest fixture) and the robot connection's test
// detector and creator.
#include "FlightListFixture.h"
#include "TaskRecorder.h"

#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/Tarvo2FlightImporterModel.h>
#include <lumerismodel/Tarvo3FlightImporterModel.h>

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <importfakes/TestRobotStoragesManager.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingestfixtures/IngestFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <robot/FlightLogbook.h>
#include <robot/Robot.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <robotlinkfakes/TestRobotCreator.h>
#include <robotlinkfakes/TestRobotDetector.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace korv;
using namespace korv::testing;

namespace {

constexpr int Wait = 60000;

/// A flight manager over its own lists, flight database and settings in a
/// temporary folder, wired as the program wires it (its notifier, and the
/// program's file manager set-up over a robot manager with the robot
/// connection's test doubles), recording the tasks it queues (the scheduler
/// stays stopped, so they wait, until `runTasks`).
class ImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path());
        m_database = std::make_unique<FlightDatabase>(m_root.filePath(QStringLiteral("db/flights.sqlite")));
        m_settings = std::make_unique<CoreSettings>(m_root.filePath(QStringLiteral("import")));
        m_manager = std::make_unique<FlightManager>(&m_toImport, &m_flights, m_database.get(), &m_scheduler,
                                                    m_settings.get());
        m_manager->setNotifier(&m_notifier);
        m_robots = std::make_unique<RobotManager>(&m_detector, &m_creator);
        // What the program installs.
        m_manager->setSetupFileManagerCallback(FlightManager::connectedDronesSetup(m_robots.get()));
        m_recorder = std::make_unique<TaskRecorder>(m_scheduler);
        Tarvo2FlightFinder::setDriveRootsForTesting(QStringList());
    }

    /// The titles of the notifications posted so far, with their messages.
    QStringList posted() const
    {
        QStringList all;
        for (const auto& notification : m_center.notifications())
            all << notification->data().title() + QStringLiteral(": ") + notification->data().message();
        return all;
    }

    void TearDown() override { Tarvo2FlightFinder::setDriveRootsForTesting(std::nullopt); }

    /// The identifiers of the tasks queued so far.
    QStringList taskIds() const
    {
        QStringList ids;
        for (const TaskPtr& task : tasks())
            ids << task->info()->id();
        return ids;
    }

    void runTasks() { ASSERT_TRUE(m_recorder->runAll(Wait)); }

    /// The tasks queued so far.
    const QList<TaskPtr>& tasks() const { return m_recorder->tasks(); }

    QTemporaryDir m_dir;
    QDir m_root;
    FlightDescriptorList m_toImport;
    FlightDescriptorList m_flights;
    TaskScheduler m_scheduler{8.0};
    NotificationCenter m_center;
    CoreNotifier m_notifier{&m_center};
    TestRobotDetector m_detector;
    TestRobotCreator m_creator;
    std::unique_ptr<RobotManager> m_robots;
    std::unique_ptr<FlightDatabase> m_database;
    std::unique_ptr<CoreSettings> m_settings;
    std::unique_ptr<FlightManager> m_manager;
    std::unique_ptr<TaskRecorder> m_recorder;
};

// ---------------------------------------------------------------------------
// The common base, through the model-3 importer without drones

TEST_F(ImporterTest, WithoutManagerEverythingIsInert)
{
    Tarvo3FlightImporterModel importer(nullptr, nullptr, nullptr);
    EXPECT_EQ(importer.flightToImport(), nullptr);
    EXPECT_TRUE(importer.importPath().isEmpty());
    EXPECT_TRUE(importer.importPaths().isEmpty());
    importer.selectAll(true);
    importer.importPathBrowsed(QStringLiteral("/elsewhere"));
    importer.findFlights();
    importer.setListIdle(true);
    EXPECT_FALSE(importer.connected());
    EXPECT_FALSE(importer.detected());
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_F(ImporterTest, ImportFolderAndDebugChoice)
{
    Tarvo3FlightImporterModel importer(m_manager.get(), nullptr, nullptr);
    EXPECT_EQ(importer.importPath(), m_root.filePath(QStringLiteral("import")));
    EXPECT_EQ(importer.importPaths(), QStringList{importer.importPath()});
    QSignalSpy path(&importer, &FlightImporterModel::importPathChanged);
    importer.importPathBrowsed(m_root.filePath(QStringLiteral("other")));
    EXPECT_EQ(path.count(), 1);
    EXPECT_EQ(m_settings->importFolder(), m_root.filePath(QStringLiteral("other")));

    QSignalSpy debug(&importer, &FlightImporterModel::importDebugChanged);
    EXPECT_TRUE(importer.importDebug());
    importer.setImportDebug(true);
    importer.setImportDebug(false);
    EXPECT_EQ(debug.count(), 1);
}

TEST_F(ImporterTest, ListActionsBecomeFlightManagerCalls)
{
    FlightDescriptor* listed = addFlight(m_toImport, flightData(QStringLiteral("a"), DroneSpecType::Tarvo3, 0, false));
    addFlight(m_toImport, flightData(QStringLiteral("b"), DroneSpecType::Tarvo3, 1, false));
    addFlight(m_flights, flightData(QStringLiteral("a"), DroneSpecType::Tarvo3, 0), FlightDescriptor::Imported);
    Tarvo3FlightImporterModel importer(m_manager.get(), nullptr, nullptr);
    FlightDescriptorListModel* list = importer.flightToImport();
    ASSERT_NE(list, nullptr);
    auto testers = testAll(*list);
    // The model-3 list shows flights without video.
    EXPECT_EQ(list->proxy()->rowCount(), 2);

    // A uuid the list no longer holds is skipped; the others are imported.
    Q_EMIT list->copyFlights({QStringLiteral("gone"), QStringLiteral("a")});
    EXPECT_EQ(taskIds(), QStringList{"import_flight"});
    EXPECT_EQ(listed->importState(), FlightDescriptor::Importing);
    Q_EMIT list->moveFlights({QStringLiteral("b"), QStringLiteral("gone")});
    EXPECT_EQ(taskIds(), (QStringList{"import_flight", "import_flight"}));
    Q_EMIT list->removeFlights({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(taskIds().last(), QStringLiteral("delete_flight"));

    // Opening a found flight opens its imported copy, once the event loop
    // turns; "b" has none and opens nothing.
    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
    Q_EMIT list->openFlight(QStringLiteral("b"));
    Q_EMIT list->openFlight(QStringLiteral("a"));
    EXPECT_EQ(opened.count(), 0);
    ASSERT_TRUE(opened.wait(Wait));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<Flight*>()->descriptor()->flight().uuid(), QStringLiteral("a"));
    m_manager->closeAll();
}

// A found flight's row opens its imported copy from a click whose handler
// belongs to the row's delegate. The found flights may change while the copy
// is read (a drive unplugged, a search ended): they change once the row's
// open returned, never while it is on the stack, and the row lives until then.
TEST_F(ImporterTest, ARowsOpenChangesTheListOnlyOnceItReturned)
{
    addFlight(m_toImport, flightData(QStringLiteral("a"), DroneSpecType::Tarvo3, 0, false));
    addFlight(m_flights, flightData(QStringLiteral("a"), DroneSpecType::Tarvo3, 0), FlightDescriptor::Imported);
    Tarvo3FlightImporterModel importer(m_manager.get(), nullptr, nullptr);
    FlightDescriptorListModel* list = importer.flightToImport();
    ASSERT_NE(list, nullptr);
    auto testers = testAll(*list);
    QPointer<FlightDescriptorModel> row =
        list->model()->index(0, 0).data(FlightDescriptorItemModel::ModelDataRole).value<FlightDescriptorModel*>();
    ASSERT_TRUE(row);
    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
    QObject::connect(m_manager.get(), &IFlightManager::flightOpened, &importer,
                     [this] { m_toImport.remove(QStringLiteral("a")); });

    const QStringList changed = rowChangesDuring(list->proxy(), [&] { row->open(); });
    EXPECT_TRUE(changed.isEmpty()) << "while the row's open ran: " << changed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(row) << "the row was deleted while its open ran";

    ASSERT_TRUE(opened.count() == 1 || opened.wait(Wait));
    EXPECT_EQ(list->proxy()->rowCount(), 0);
    m_manager->closeAll();
}

TEST_F(ImporterTest, SelectAllTicksOnlyFlightsNotImported)
{
    addFlight(m_toImport, flightData(QStringLiteral("a"), DroneSpecType::Tarvo3, 0), FlightDescriptor::Imported);
    addFlight(m_toImport, flightData(QStringLiteral("b"), DroneSpecType::Tarvo3, 1));
    addFlight(m_toImport, flightData(QStringLiteral("c"), DroneSpecType::Unknown, 2));
    Tarvo3FlightImporterModel importer(m_manager.get(), nullptr, nullptr);
    importer.selectAll(true);
    EXPECT_EQ(importer.flightToImport()->numberSelected(), 1);
    importer.flightToImport()->copy();
    EXPECT_EQ(taskIds(), QStringList{"import_flight"});
    EXPECT_EQ(m_toImport.flight(QStringLiteral("b"))->importState(), FlightDescriptor::Importing);
}

// "All" on one drone model's page ticks, counts and deletes only the
// flights that page shows.
TEST_F(ImporterTest, AllActsOnTheRowsThePageShows)
{
    addFlight(m_toImport, flightData(QStringLiteral("older"), DroneSpecType::Tarvo2, 0));
    addFlight(m_toImport, flightData(QStringLiteral("newer"), DroneSpecType::Tarvo3, 1));
    addFlight(m_toImport, flightData(QStringLiteral("older-no-video"), DroneSpecType::Tarvo2, 2, false));
    Tarvo2FlightImporterModel importer(m_manager.get(), nullptr);
    FlightDescriptorListModel* list = importer.flightToImport();
    ASSERT_NE(list, nullptr);
    auto testers = testAll(*list);
    list->setRobotType(DroneSpecType::Tarvo2); // as the older model's page does
    ASSERT_EQ(uuidsOf(list->proxy()), QStringList{"older"});

    QSignalSpy removed(list, &FlightDescriptorListModel::removeFlights);
    importer.selectAll(true);
    EXPECT_EQ(list->numberSelected(), 1);
    list->remove();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toStringList(), QStringList{"older"});
    ASSERT_FALSE(tasks().isEmpty());
    EXPECT_EQ(tasks().last()->info()->title(), "Deleting 1 flights");

    // Shown again, the other rows were never ticked.
    list->setRobotType(DroneSpecType::Unknown);
    list->setFilterNotVideo(false);
    EXPECT_EQ(list->numberSelected(), 1);
}

// ---------------------------------------------------------------------------
// The older model: drives and browsed folders

class Tarvo2ImporterTest : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        QString error;
        ASSERT_TRUE(IngestFixture::makeModel2Drives(m_dir.path(), &error)) << error.toStdString();
        m_logs = IngestFixture::logDrive(m_dir.path());
        m_media = IngestFixture::mediaDrive(m_dir.path());
    }

    void plugDrives()
    {
        Tarvo2FlightFinder::setDriveRootsForTesting(
            QStringList{m_root.filePath(QStringLiteral("log-drive")), m_root.filePath(QStringLiteral("media-drive"))});
    }

    /// An importer after its first drive scan.
    std::unique_ptr<Tarvo2FlightImporterModel> importer()
    {
        auto model = std::make_unique<Tarvo2FlightImporterModel>(m_manager.get(), nullptr);
        QCoreApplication::processEvents();
        return model;
    }

    QString m_logs;
    QString m_media;
};

TEST_F(Tarvo2ImporterTest, NoDriveAndNoFolderSelectNothingAndSearchNothing)
{
    auto model = importer();
    model->detectDrives();
    EXPECT_TRUE(model->candidateLogsPaths().isEmpty());
    EXPECT_TRUE(model->candidateVideosPaths().isEmpty());
    EXPECT_EQ(model->selectedLogsPathIndex(), -1);
    EXPECT_EQ(model->selectedVideosPathIndex(), -1);
    EXPECT_FALSE(model->connected());
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_F(Tarvo2ImporterTest, TheFirstScanRunsAtOnceAndChoosingBothFoldersSearchesOnce)
{
    plugDrives();
    auto model = importer();
    EXPECT_EQ(model->candidateLogsPaths(), QStringList{m_logs});
    EXPECT_EQ(model->candidateVideosPaths(), QStringList{m_media});
    EXPECT_EQ(model->selectedLogsPathIndex(), -1);

    model->setSelectedLogsPathIndex(0);
    EXPECT_EQ(model->selectedLogsPath(), m_logs);
    EXPECT_TRUE(tasks().isEmpty());
    model->setSelectedVideosPathIndex(0);
    EXPECT_EQ(taskIds(), QStringList{"find_flights_t2"});

    // A rescan finding the same drives keeps the choice and searches nothing.
    QSignalSpy index(model.get(), &Tarvo2FlightImporterModel::selectedLogsPathIndexChanged);
    model->detectDrives();
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(tasks().size(), 1);
}

TEST_F(Tarvo2ImporterTest, BrowsingAFolderAlreadyListedChangesNothingAndSelectsIt)
{
    plugDrives();
    auto model = importer();
    QSignalSpy candidates(model.get(), &Tarvo2FlightImporterModel::candidateLogsPathsModified);
    model->logsFolderBrowsed(m_logs);
    EXPECT_EQ(candidates.count(), 0);
    EXPECT_EQ(model->candidateLogsPaths(), QStringList{m_logs});
    EXPECT_EQ(model->selectedLogsPathIndex(), 0);
    EXPECT_EQ(model->selectedLogsPath(), m_logs);

    const QString other = m_root.filePath(QStringLiteral("copied-logs"));
    model->logsFolderBrowsed(other);
    EXPECT_EQ(candidates.count(), 1);
    EXPECT_EQ(model->candidateLogsPaths(), (QStringList{m_logs, other}));
    EXPECT_EQ(model->selectedLogsPathIndex(), 1);
    EXPECT_EQ(model->selectedLogsPath(), other);
}

TEST_F(Tarvo2ImporterTest, AnUnpluggedDriveDropsItsSelection)
{
    plugDrives();
    auto model = importer();
    model->setSelectedLogsPathIndex(0);
    model->videosFolderBrowsed(m_media);
    EXPECT_EQ(tasks().size(), 1);
    Tarvo2FlightFinder::setDriveRootsForTesting(QStringList());
    model->detectDrives();
    EXPECT_TRUE(model->candidateLogsPaths().isEmpty());
    EXPECT_EQ(model->selectedLogsPathIndex(), -1);
    EXPECT_TRUE(model->selectedLogsPath().isEmpty());
    // The browsed video folder stays a candidate even without its drive.
    EXPECT_EQ(model->candidateVideosPaths(), QStringList{m_media});
    EXPECT_EQ(model->selectedVideosPath(), m_media);
    EXPECT_EQ(tasks().size(), 1);
}

TEST_F(Tarvo2ImporterTest, FoundFlightsWithoutVideoAreNotListed)
{
    const auto flights = IngestFixture::model2Flights();
    for (const QString& video : QDir(m_media).entryList({flights.at(1).stem + QStringLiteral("_*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(QDir(m_media).filePath(video)));
    plugDrives();
    auto model = importer();
    auto testers = testAll(*model->flightToImport());
    model->setSelectedLogsPathIndex(0);
    model->setSelectedVideosPathIndex(0);
    runTasks();
    EXPECT_EQ(model->flightToImport()->count(), 2);
    ASSERT_EQ(model->flightToImport()->proxy()->rowCount(), 1);
    const auto* row = model->flightToImport()->proxy()->index(0, 0).data(257).value<FlightDescriptorModel*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->flightName(), flights.at(0).flightName);
    EXPECT_TRUE(model->flightToImport()->hasTarvo2Flights());
}

/// The row model of a uuid in a list model, or null.
FlightDescriptorModel* rowOf(FlightDescriptorListModel& list, const QString& uuid)
{
    const QAbstractItemModel* model = list.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* each = model->index(row, 0).data(257).value<FlightDescriptorModel*>();
        if (each && each->uuid() == uuid)
            return each;
    }
    return nullptr;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// After IMPORT the imported rows are no longer ticked, and importing them
// again imports nothing over them: the user's work in the imported flight
// stays.
TEST_F(Tarvo2ImporterTest, ImportedRowsAreNotImportedAgain)
{
    plugDrives();
    auto model = importer();
    FlightDescriptorListModel* list = model->flightToImport();
    auto testers = testAll(*list);
    model->setSelectedLogsPathIndex(0);
    model->setSelectedVideosPathIndex(0);
    runTasks();
    ASSERT_EQ(list->proxy()->rowCount(), 2);
    model->selectAll(true);
    list->copy();
    runTasks();
    ASSERT_EQ(m_flights.flights().size(), 2);
    EXPECT_EQ(list->numberSelected(), 0) << "imported rows are not left ticked";

    // The user's work in an imported flight.
    const FlightDescriptorData imported = m_flights.flights().first()->flight();
    ASSERT_TRUE(FlightFileEnvelope::write(imported.ekvoFilePath(), imported,
                                          QJsonObject{{"pois", QJsonArray{QJsonObject{{"id", "mine"}}}}}));
    const QByteArray work = bytesOf(imported.ekvoFilePath());

    // Ticked again by hand: IMPORT and IMPORT & DELETE queue nothing.
    FlightDescriptorModel* row = rowOf(*list, imported.uuid());
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    const qsizetype queued = tasks().size();
    list->copy();
    list->move();
    EXPECT_EQ(tasks().size(), queued);

    // The row's own import button: the flight is found in the library.
    row->import();
    runTasks();
    EXPECT_EQ(bytesOf(imported.ekvoFilePath()), work);
    EXPECT_EQ(m_flights.flights().size(), 2);
    ASSERT_FALSE(posted().isEmpty());
    EXPECT_TRUE(posted().last().contains(QStringLiteral("not imported again"))) << posted().last().toStdString();
}

// DELETE on the older model's page deletes the flights' files from the
// folders searched, and says so.
TEST_F(Tarvo2ImporterTest, DeleteRemovesTheFilesItReports)
{
    plugDrives();
    auto model = importer();
    FlightDescriptorListModel* list = model->flightToImport();
    auto testers = testAll(*list);
    list->setRobotType(DroneSpecType::Tarvo2);
    model->setSelectedLogsPathIndex(0);
    model->setSelectedVideosPathIndex(0);
    runTasks();
    ASSERT_EQ(list->proxy()->rowCount(), 2);
    QStringList files;
    for (const FlightDescriptor* found : m_toImport.flights())
        files << found->flight().flightFiles();
    ASSERT_EQ(files.size(), 5);

    model->selectAll(true);
    list->remove();
    runTasks();
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(m_toImport.flights().isEmpty());
    ASSERT_EQ(posted().size(), 2);
    for (const QString& one : posted())
        EXPECT_TRUE(one.startsWith(QStringLiteral("Flight deleted"))) << one.toStdString();
}

// The log folder chosen first (the page then offers it for the videos too,
// and a first search finds the flights without their videos), then the
// video folder: the list shows the flights with their videos, and a
// refresh follows the folders as they are then.
TEST_F(Tarvo2ImporterTest, TheListFollowsTheFoldersAsTheyAreWhenAsked)
{
    auto model = importer();
    FlightDescriptorListModel* list = model->flightToImport();
    auto testers = testAll(*list);
    model->logsFolderBrowsed(m_logs);
    model->videosFolderBrowsed(m_logs); // what the page does while no video folder was chosen
    runTasks();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->proxy()->rowCount(), 0) << "no video found yet";

    model->videosFolderBrowsed(m_media);
    runTasks();
    EXPECT_EQ(list->proxy()->rowCount(), 2);

    const auto flights = IngestFixture::model2Flights();
    ASSERT_EQ(flights.at(1).videos, 1);
    ASSERT_TRUE(QFile::remove(QDir(m_media).filePath(flights.at(1).stem + QStringLiteral("_001.MP4"))));
    model->findFlights(true); // Refresh
    runTasks();
    ASSERT_EQ(list->proxy()->rowCount(), 1);
    EXPECT_EQ(list->proxy()->index(0, 0).data(257).value<FlightDescriptorModel*>()->flightName(),
              flights.at(0).flightName);
}

// ---------------------------------------------------------------------------
// The newer model: the robot connection's test detector and creator

class Tarvo3ImporterTest : public ImporterTest
{
protected:
    ConnectedRobot* connectDrone(int id)
    {
        m_detector.fakeDetectRobot(id);
        return m_robots->robots()->robots().value(id);
    }

    static TestRobotStoragesManager* storagesOf(ConnectedRobot* robot)
    {
        return qobject_cast<TestRobotStoragesManager*>(robot->storages());
    }
};

TEST_F(Tarvo3ImporterTest, DetectedFollowsPendingConnections)
{
    Tarvo3FlightImporterModel importer(m_manager.get(), m_robots.get(), nullptr);
    QSignalSpy detected(&importer, &Tarvo3FlightImporterModel::detectedChanged);
    EXPECT_FALSE(importer.detected());
    m_creator.setKeepConnectionPending(true);
    m_detector.fakeDetectRobot(0);
    EXPECT_EQ(detected.count(), 1);
    EXPECT_TRUE(importer.detected());
    EXPECT_FALSE(importer.connecting());
    m_detector.fakeUndetectRobot(0);
    EXPECT_EQ(detected.count(), 2);
    EXPECT_FALSE(importer.detected());
}

TEST_F(Tarvo3ImporterTest, ReadinessFlagsFollowTheDrone)
{
    Tarvo3FlightImporterModel importer(m_manager.get(), m_robots.get(), nullptr);
    QSignalSpy connectedSpy(&importer, &FlightImporterModel::connectedChanged);
    QSignalSpy state(&importer, &Tarvo3FlightImporterModel::connectionStateChanged);
    EXPECT_FALSE(importer.connecting());

    ConnectedRobot* robot = connectDrone(0);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(connectedSpy.count(), 1);
    EXPECT_TRUE(importer.connecting());
    EXPECT_FALSE(importer.connected());

    TestRobotStoragesManager* storages = storagesOf(robot);
    storages->editStoragesState().cameraReady = true;
    storages->editStoragesState().obcLoginFailed = true;
    Q_EMIT storages->storagesStateChanged();
    EXPECT_EQ(state.count(), 1);
    EXPECT_TRUE(importer.cameraReady());
    EXPECT_TRUE(importer.obcLoginFailed());
    EXPECT_FALSE(importer.avionicsReady());
    EXPECT_FALSE(importer.obcReady());
    EXPECT_FALSE(importer.logbookDownloaded());

    dynamic_cast<Robot*>(robot->editRobot())->editFlightLogbook()->setComplete(true);
    EXPECT_TRUE(importer.logbookDownloaded());
    EXPECT_TRUE(importer.connected());
    EXPECT_FALSE(importer.connecting());
    EXPECT_EQ(connectedSpy.count(), 2);

    // A second drone (a higher id) does not replace the first.
    ConnectedRobot* second = connectDrone(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(importer.connected());

    m_detector.fakeUndetectRobot(0);
    EXPECT_EQ(connectedSpy.count(), 4);
    EXPECT_FALSE(importer.connected());
    EXPECT_TRUE(importer.connecting());
    EXPECT_FALSE(importer.cameraReady());
}

TEST_F(Tarvo3ImporterTest, DronesAlreadyConnectedAreFollowed)
{
    ConnectedRobot* robot = connectDrone(3);
    ASSERT_NE(robot, nullptr);
    Tarvo3FlightImporterModel importer(m_manager.get(), m_robots.get(), nullptr);
    QSignalSpy state(&importer, &Tarvo3FlightImporterModel::connectionStateChanged);
    storagesOf(robot)->editStoragesState().avionicsReady = true;
    Q_EMIT storagesOf(robot)->storagesStateChanged();
    EXPECT_EQ(state.count(), 1);
    EXPECT_TRUE(importer.avionicsReady());
}

TEST_F(Tarvo3ImporterTest, ListIdleStartsOneForcedSearch)
{
    Tarvo3FlightImporterModel importer(m_manager.get(), m_robots.get(), nullptr);
    QSignalSpy listIdle(&importer, &Tarvo3FlightImporterModel::listIdleChanged);
    importer.setListIdle(true);
    EXPECT_TRUE(tasks().isEmpty()); // no drone: nothing to search
    importer.setListIdle(false);

    ASSERT_NE(connectDrone(0), nullptr);
    importer.setListIdle(true);
    importer.setListIdle(true);
    EXPECT_EQ(taskIds(), QStringList{"find_flights_t3"});
    EXPECT_EQ(listIdle.count(), 3);
    EXPECT_TRUE(importer.listIdle());
}

TEST_F(Tarvo3ImporterTest, AClearedStorageSearchesAgainFromAnyThread)
{
    Tarvo3FlightImporterModel importer(m_manager.get(), m_robots.get(), nullptr);
    ConnectedRobot* robot = connectDrone(0);
    ASSERT_NE(robot, nullptr);
    IRobotStoragesManager* storages = robot->storages();

    Q_EMIT storages->storageCleared(false);
    QThread* thread = QThread::create([storages] { Q_EMIT storages->storageCleared(true); });
    thread->start();
    ASSERT_TRUE(thread->wait(Wait));
    delete thread;
    EXPECT_TRUE(tasks().isEmpty()); // queued: nothing before the event loop turns
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tasks().isEmpty(); }, Wait));
    QCoreApplication::processEvents();
    EXPECT_EQ(taskIds(), QStringList{"find_flights_t3"});
}

// A DELETE that removed nothing (a newer drone's flight while that drone
// is not connected) reports the failure and keeps its row; with the drone
// connected the same DELETE deletes it.
TEST_F(Tarvo3ImporterTest, ADeleteThatRemovedNothingKeepsItsRow)
{
    const QString avionics = m_root.filePath(QStringLiteral("share/avionics"));
    const QString log = QDir(avionics).filePath(QStringLiteral("logs/a/flight.kvn"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).path()));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("log");
    file.close();
    FlightDescriptorData data = flightData(QStringLiteral("a"), DroneSpecType::Tarvo3, 0);
    data.setVideoFilesPaths({});
    data.setFlightLogFilePath(log);
    addFlight(m_toImport, data);
    Tarvo3FlightImporterModel importer(m_manager.get(), m_robots.get(), nullptr);
    FlightDescriptorListModel* list = importer.flightToImport();
    auto testers = testAll(*list);
    importer.selectAll(true);
    list->remove();
    runTasks();
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_TRUE(m_toImport.contains(QStringLiteral("a")));
    ASSERT_EQ(posted().size(), 1);
    EXPECT_TRUE(posted().first().startsWith(QStringLiteral("Flight not deleted"))) << posted().first().toStdString();

    ConnectedRobot* robot = connectDrone(0);
    ASSERT_NE(robot, nullptr);
    storagesOf(robot)->setAvionicsRoot(avionics);
    EXPECT_EQ(list->numberSelected(), 1);
    list->remove();
    runTasks();
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(m_toImport.contains(QStringLiteral("a")));
    EXPECT_TRUE(posted().last().startsWith(QStringLiteral("Flight deleted")));
}

} // namespace
