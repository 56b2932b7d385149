// The flight manager over a real flight database (SQLite), real folders,
// the real scheduler, notifier and notification centre, and the import
// fixtures: the older model's drives, a newer drone's share, packet logs
// written by the runtime's logger and model-2 logs written by `LogWriter`.

#include "support/CoreServices.h"

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <coretools/WholeFileWriter.h>
#include <cvcodecs/CvCodecs.h>

#include <analytics/AnalyticsDatabase.h>
#include <analytics/MixPanelApi.h>
#include <cloudaccount/Credentials.h>
#include <importfakes/TestRobotStoragesManager.h>
#include <ingest/FileManager.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingestfixtures/IngestFixture.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <mission/PictureSource.h>
#include <mission/SnapshotFeed.h>
#include <mission/VisualParameters.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <robot/Robot.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <robotlinkfakes/TestRobotCreator.h>
#include <robotlinkfakes/TestRobotDetector.h>
#include <scenedata/MapData.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <videofixtures/VideoFixture.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <veldratest/HangGuard.h>
#include <veldratest/HeldFileOpens.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/FlightFiles.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <functional>
#include <memory>

using namespace korv;
using korv::testing::FlightFixture;
using korv::testing::IngestFixture;
using korv::testing::VideoFixture;

namespace {

constexpr int Wait = 60000;

using coretest::PostedNotification;
using coretest::readFile;
using coretest::sqliteRows;
using coretest::writeFlight;

class FlightManagerTest : public ::testing::Test, protected korv::coretest::CoreServices
{
protected:
    void SetUp() override { setUpServices(); }

    /// Lays out the older model's drives and searches them: the found uuids.
    QStringList findOlderModelFlights()
    {
        QString error;
        EXPECT_TRUE(IngestFixture::makeModel2Drives(m_root.path(), &error)) << error.toStdString();
        m_manager->findFlights({IngestFixture::logDrive(m_root.path())}, {IngestFixture::mediaDrive(m_root.path())},
                               false);
        runTasks();
        return m_toImport.flights().keys();
    }

    /// Stores `count` flights an hour apart from `first`, in no order of their dates.
    bool storeFlightsInNoOrder(int count, const QDateTime& first)
    {
        for (int i = 0; i < count; ++i) {
            FlightDescriptorData data =
                writeFlight(m_root, QStringLiteral("flight-%1").arg(i, 3, 10, QLatin1Char('0')));
            data.setDateTime(first.addSecs(3600 * ((i * 37) % count)));
            if (!FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data) || !m_database->addFlight(data))
                return false;
        }
        return true;
    }

    QStringList events() const
    {
        return sqliteRows(m_analyticsDatabase->filePath(), QStringLiteral("SELECT name FROM events ORDER BY id"));
    }

    /// Rewrites the flight's file with a descriptor that reads and a flight
    /// part that does not: the bytes written.
    static QByteArray makeUnloadable(const FlightDescriptorData& data)
    {
        const QByteArray bytes =
            FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, QJsonObject{{"pois", "not a list"}});
        QFile file(data.ekvoFilePath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return bytes;
    }

    QStringList storedPaths() const
    {
        return sqliteRows(m_databasePath, QStringLiteral("SELECT path FROM flight ORDER BY path"));
    }

    /// Imports the first older-model flight found, with delete, into a
    /// library that cannot take it: the import fails with the library's
    /// reason (holding `reason`), leaves nothing in the import folder, and
    /// the drone keeps its files.
    void expectImportRefused(const char* reason)
    {
        const QStringList uuids = findOlderModelFlights();
        ASSERT_FALSE(uuids.isEmpty());
        FlightDescriptor* found = m_toImport.flight(uuids.at(0));
        const QStringList droneFiles = found->flight().flightFiles();
        m_manager->importFlight(found, m_settings->importFolder(), true, false);
        runTasks();
        EXPECT_EQ(found->importState(), FlightDescriptor::NotImported);
        ASSERT_EQ(postedTitles(), QStringList{"Flight not imported"});
        EXPECT_TRUE(posted().first().message.contains(QLatin1String(reason))) << posted().first().message.toStdString();
        for (const QString& file : droneFiles)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(
            QDir(m_settings->importFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(m_flights.flights().isEmpty());
    }

    /// Runs the flight's autosave once, now.
    static void autosaveNow(Flight* flight)
    {
        auto* autosave = flight->findChild<QTimer*>(QStringLiteral("autosave"));
        ASSERT_TRUE(autosave);
        autosave->setInterval(1);
        QSignalSpy tick(autosave, &QTimer::timeout);
        ASSERT_TRUE(tick.wait(Wait));
        autosave->setInterval(FlightManager::AutosaveIntervalMs);
    }

    /// The ways a user closes an open flight: from its tab, with the window,
    /// by a logout.
    struct Close
    {
        const char* way;
        std::function<void(const QString&)> close;
    };
    QList<Close> closeWays(UserManager& users)
    {
        return {
            {"tab", [this](const QString& uuid) { m_manager->closeFlight(m_flights.flight(uuid)); }},
            {"window", [this](const QString&) { m_manager->closeAll(); }},
            {"logout", [&users](const QString&) { users.logout(); }},
        };
    }

    /// A close of a flight the user changed and that cannot be saved is
    /// refused: the flight stays open, "Flight not saved" is shown once with
    /// "Close without saving" (saying `reason` when given), the user stays
    /// logged in. Closed without saving, the flight goes and its file holds
    /// `bytes` still.
    void expectCloseRefusedUntilClosedWithoutSaving(UserManager& users, const QString& uuid, const Flight* flight,
                                                    const QSignalSpy& closed, const QList<PostedNotification>& shown,
                                                    const QString& file, const QByteArray& bytes,
                                                    const QString& reason = {})
    {
        EXPECT_EQ(m_manager->openedFlight(uuid), flight);
        EXPECT_EQ(closed.size(), 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.at(0).title, "Flight not saved");
        if (!reason.isEmpty()) {
            EXPECT_TRUE(shown.at(0).message.contains(reason)) << shown.at(0).message.toStdString();
        }
        EXPECT_EQ(shown.at(0).actions, QStringList{"Close without saving"});
        EXPECT_TRUE(users.isUserLoggedIn());
        m_manager->closeFlightWithoutSaving(uuid);
        EXPECT_FALSE(m_manager->openedFlight(uuid));
        EXPECT_EQ(readFile(file), bytes);
        users.logout();
        EXPECT_FALSE(users.isUserLoggedIn());
    }
};

} // namespace

// Stored flights load into the list; one whose file is gone, or does not
// read, is reported "Flight not found" with its actions and not listed.
TEST_F(FlightManagerTest, LoadingReportsMissingAndUnreadableFiles)
{
    const FlightDescriptorData kept = writeFlight(m_root, QStringLiteral("a-kept"));
    const FlightDescriptorData gone = writeFlight(m_root, QStringLiteral("b-gone"));
    const FlightDescriptorData cut = writeFlight(m_root, QStringLiteral("c-cut"));
    for (const FlightDescriptorData& data : {kept, gone, cut})
        ASSERT_TRUE(m_database->addFlight(data));
    QFile::remove(gone.ekvoFilePath());
    const QByteArray whole = readFile(cut.ekvoFilePath());
    QFile file(cut.ekvoFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(whole.size() / 2));
    file.close();

    EXPECT_TRUE(m_manager->loadFlights());
    m_manager->waitForFlightsLoaded();
    ASSERT_EQ(m_flights.flights().keys(), QStringList({"a-kept"}));
    EXPECT_EQ(m_flights.flight("a-kept")->importState(), FlightDescriptor::Imported);
    EXPECT_EQ(m_flights.flight("a-kept")->flight().ekvoFilePath(), kept.ekvoFilePath());

    QStringList reported;
    for (const PostedNotification& one : posted()) {
        EXPECT_EQ(one.title, "Flight not found");
        EXPECT_EQ(one.actions, QStringList({"Relocate", "Remove"}));
        reported << one.message;
    }
    reported.sort();
    EXPECT_EQ(reported, QStringList({gone.ekvoFilePath(), cut.ekvoFilePath()}));

    // "Remove" forgets the flight in the database.
    for (const auto& notification : m_center.notifications()) {
        if (notification->data().message() == gone.ekvoFilePath())
            emit notification->actions().at(1)->triggered();
    }
    runTasks();
    EXPECT_FALSE(storedPaths().contains(gone.ekvoFilePath()));
    EXPECT_TRUE(storedPaths().contains(cut.ekvoFilePath()));

    // A relocated flight reaches the list once relocated.
    const QString moved = m_root.filePath(QStringLiteral("moved.ekvo"));
    FlightDescriptorData relocated = cut;
    relocated.setUuid(QStringLiteral("d-relocated"));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(moved, relocated));
    m_manager->relocateFlight(cut.ekvoFilePath(), moved);
    runTasks();
    EXPECT_TRUE(m_flights.contains("d-relocated"));
    EXPECT_TRUE(storedPaths().contains(moved));
    // Onto a file that does not load: the library keeps its row as it was.
    m_manager->relocateFlight(moved, m_root.filePath(QStringLiteral("none.ekvo")));
    runTasks();
    EXPECT_TRUE(storedPaths().contains(moved));
    EXPECT_FALSE(storedPaths().contains(m_root.filePath(QStringLiteral("none.ekvo"))));
}

// The library's flights reach the list newest first, part by part: the
// first report holds only the newest of them, so the library shows its top
// before the rest are read; a wait for the loading lists them all.
TEST_F(FlightManagerTest, StoredFlightsReachTheListNewestFirstInParts)
{
    constexpr int Count = 100;
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    ASSERT_TRUE(storeFlightsInNoOrder(Count, first));
    QSignalSpy added(&m_flights, &FlightDescriptorList::flightsAdded);

    ASSERT_TRUE(m_manager->loadFlights());
    ASSERT_TRUE(QTest::qWaitFor([&added] { return added.count() > 0; }, Wait));
    const QStringList firstPart = added.first().first().toStringList();
    ASSERT_FALSE(firstPart.isEmpty());
    ASSERT_LT(firstPart.size(), Count);
    QDateTime oldestListed = first.addSecs(3600 * Count);
    for (const QString& uuid : firstPart)
        oldestListed = std::min(oldestListed, m_flights.flight(uuid)->flight().dateTime());

    m_manager->waitForFlightsLoaded();
    ASSERT_EQ(m_flights.flights().size(), Count);
    for (const FlightDescriptor* flight : m_flights.flights()) {
        if (!firstPart.contains(flight->flight().uuid())) {
            EXPECT_LE(flight->flight().dateTime(), oldestListed) << qPrintable(flight->flight().uuid());
        }
    }
    int listed = 0;
    for (const QList<QVariant>& report : std::as_const(added))
        listed += int(report.first().toStringList().size());
    EXPECT_EQ(listed, Count) << "each flight listed once";
}

TEST_F(FlightManagerTest, HeldReadingListsTheNewestPartUntilReleased)
{
    constexpr int Count = 100;
    ASSERT_TRUE(storeFlightsInNoOrder(Count, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
    QSignalSpy added(&m_flights, &FlightDescriptorList::flightsAdded);

    m_manager->holdLibraryReading(std::chrono::minutes(10));
    ASSERT_TRUE(m_manager->loadFlights());
    ASSERT_TRUE(QTest::qWaitFor([&added] { return added.count() > 0; }, Wait));
    QTest::qWait(300);
    EXPECT_EQ(added.count(), 1) << "nothing past the first part while held";
    EXPECT_LT(m_flights.flights().size(), Count);

    m_manager->releaseLibraryReading();
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_flights.flights().size() == Count; }, Wait));
}

TEST_F(FlightManagerTest, HeldReadingGoesOnAtItsLimitWhenWaitedForOrWhenTheManagerGoes)
{
    constexpr int Count = 100;
    ASSERT_TRUE(storeFlightsInNoOrder(Count, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
    QElapsedTimer elapsed;
    elapsed.start();

    // Never released: read on once the limit has passed.
    m_manager->holdLibraryReading(std::chrono::milliseconds(50));
    ASSERT_TRUE(m_manager->loadFlights());
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_flights.flights().size() == Count; }, Wait));

    // Waited for: the wait reads everything, the hold's limit is not waited out.
    for (const QString& uuid : m_flights.flights().keys())
        m_flights.remove(uuid);
    m_manager->holdLibraryReading(std::chrono::minutes(10));
    ASSERT_TRUE(m_manager->loadFlights());
    m_manager->waitForFlightsLoaded();
    EXPECT_EQ(m_flights.flights().size(), Count);

    // Deleted while held: the run ends without its release.
    m_manager->holdLibraryReading(std::chrono::minutes(10));
    ASSERT_TRUE(m_manager->loadFlights());
    m_manager.reset();
    EXPECT_LT(elapsed.elapsed(), Wait);
}

TEST_F(FlightManagerTest, FolderSearchSkipsSamePathsUnlessForcedOrAborted)
{
    QString error;
    ASSERT_TRUE(IngestFixture::makeModel2Drives(m_root.path(), &error)) << error.toStdString();
    const QStringList logs{IngestFixture::logDrive(m_root.path())};
    const QStringList videos{IngestFixture::mediaDrive(m_root.path())};
    m_manager->findFlights(logs, videos, false);
    ASSERT_EQ(m_tasks.size(), 1);
    EXPECT_EQ(m_tasks.at(0)->info()->id(), "find_flights_t2");
    EXPECT_EQ(m_tasks.at(0)->info()->title(), "Searching flights...");
    runTasks();
    EXPECT_EQ(m_toImport.flights().size(), 2);

    m_manager->findFlights(logs, videos, false);
    EXPECT_EQ(m_tasks.size(), 1) << "same paths: no search";
    m_manager->findFlights(logs, videos, true);
    EXPECT_EQ(m_tasks.size(), 2) << "forced";
    runTasks();

    m_manager->findFlights(logs, {}, false);
    ASSERT_EQ(m_tasks.size(), 3);
    m_tasks.last()->info()->abort();
    m_manager->findFlights(logs, {}, false);
    EXPECT_EQ(m_tasks.size(), 4) << "an aborted search forgets its paths";
}

// Found older-model flights: a copy keeps the found entry at state 3, a move
// removes it; both list the flight, store it and report it.
TEST_F(FlightManagerTest, OlderModelFlightsFoundAndImported)
{
    const QStringList uuids = findOlderModelFlights();
    ASSERT_EQ(uuids.size(), 2);
    for (FlightDescriptor* found : m_toImport.flights())
        EXPECT_EQ(found->importState(), FlightDescriptor::NotImported);

    const QString importFolder = m_settings->importFolder();
    FlightDescriptor* copied = m_toImport.flight(uuids.at(0));
    m_manager->importFlight(copied, importFolder, false, false);
    EXPECT_EQ(copied->importState(), FlightDescriptor::Importing);
    EXPECT_EQ(m_tasks.last()->info()->id(), "import_flight");
    m_manager->importFlight(m_toImport.flight(uuids.at(1)), importFolder, true, false);
    runTasks();

    ASSERT_TRUE(m_toImport.contains(uuids.at(0)));
    EXPECT_EQ(m_toImport.flight(uuids.at(0))->importState(), FlightDescriptor::Imported);
    EXPECT_FALSE(m_toImport.contains(uuids.at(1))) << "moved";
    EXPECT_TRUE(m_flights.contains(uuids.at(0)));
    EXPECT_TRUE(m_flights.contains(uuids.at(1)));
    EXPECT_EQ(m_flights.flight(uuids.at(1))->importState(), FlightDescriptor::Imported);
    EXPECT_EQ(storedPaths().size(), 2);
    for (const QString& path : storedPaths())
        EXPECT_TRUE(path.startsWith(importFolder)) << path.toStdString();
    EXPECT_EQ(postedTitles(), QStringList({"Flight imported", "Flight imported"}));
    EXPECT_EQ(events().count("import_flight_result"), 2);
    EXPECT_EQ(events().count("import_flight_result_detail"), 2);

    // Found again: an imported flight is marked so.
    m_manager->findFlights({IngestFixture::logDrive(m_root.path())}, {IngestFixture::mediaDrive(m_root.path())}, true);
    runTasks();
    EXPECT_EQ(m_toImport.flight(uuids.at(0))->importState(), FlightDescriptor::Imported);
    EXPECT_FALSE(m_toImport.contains(uuids.at(1))) << "its files were moved away";

    const QStringList details = sqliteRows(m_analyticsDatabase->filePath(),
                                       "SELECT properties FROM events WHERE name = 'import_flight_result_detail'");
    ASSERT_FALSE(details.isEmpty());
    const QJsonObject detail = QJsonDocument::fromJson(details.first().toUtf8()).object();
    EXPECT_EQ(detail.value("drone_type").toString(), "Tarvo 2");
    EXPECT_EQ(detail.value("drone_id").toString(), "T2-0042");
}

// A newer drone's flights are searched on its storages from its logbook;
// a failed import leaves the entry at state 1 and reports it.
TEST_F(FlightManagerTest, NewerModelFlightsFoundOnTheDrone)
{
    QString error;
    const QString share = m_root.filePath(QStringLiteral("share"));
    ASSERT_TRUE(IngestFixture::makeModel3Share(share, &error)) << error.toStdString();
    // A drone as the robot connection builds it, its storages pointed at the share.
    TestRobotCreator creator;
    std::unique_ptr<ConnectedRobot> made(
        creator.createRobot(1, QHostAddress::LocalHost, 0, 1, 2, QHostAddress::LocalHost, 0, 4));
    ConnectedRobot& connected = *made;
    auto* storages = qobject_cast<TestRobotStoragesManager*>(connected.storages());
    ASSERT_TRUE(storages);
    storages->setCameraRoot(QDir(share).filePath("camera"));
    storages->setAvionicsRoot(QDir(share).filePath("avionics"));
    storages->setObcRoot(QDir(share).filePath("obc"));
    auto* robot = qobject_cast<Robot*>(connected.editRobot());
    ASSERT_TRUE(robot);
    robot->editIdentification()->editRobot()->setSerialNumber(QStringLiteral("T3-1001"));
    for (const auto& flight : IngestFixture::model3Logbook())
        robot->editFlightLogbook()->add(QJsonDocument(flight.entry));

    m_manager->findFlights(&connected, false);
    ASSERT_EQ(m_tasks.size(), 1);
    EXPECT_EQ(m_tasks.at(0)->info()->title(), "Searching flights on T3-1001...");
    EXPECT_EQ(m_tasks.at(0)->info()->id(), "find_flights_t3");
    runTasks();
    EXPECT_EQ(m_toImport.flights().size(), 2);
    m_manager->findFlights(&connected, true);
    runTasks();
    EXPECT_EQ(m_toImport.flights().size(), 3) << "idle phase listed too";

    // Without the storage roots the import may touch nothing and fails.
    FlightDescriptor* found = m_toImport.flight(IngestFixture::model3Logbook().at(0).uid);
    m_manager->importFlight(found, m_settings->importFolder(), true, false);
    runTasks();
    EXPECT_EQ(found->importState(), FlightDescriptor::NotImported);
    EXPECT_EQ(postedTitles(), QStringList({"Flight not imported"}));
    EXPECT_TRUE(m_flights.flights().isEmpty());

    m_manager->setSetupFileManagerCallback([storages](FileManager* files) {
        for (const QString& root : {storages->cameraRoot(), storages->avionicsRoot(), storages->obcRoot()})
            files->addStorageRoot(root);
    });
    m_manager->importFlight(found, m_settings->importFolder(), false, true);
    runTasks();
    EXPECT_EQ(found->importState(), FlightDescriptor::Imported);
    ASSERT_TRUE(m_flights.contains(found->flight().uuid()));
    EXPECT_EQ(m_flights.flight(found->flight().uuid())->flight().debugFilesPaths().size(), 1);

    // An empty search empties the list and says so.
    robot->editFlightLogbook()->copyValuesFrom(FlightLogbook());
    m_manager->findFlights(&connected, true);
    runTasks();
    EXPECT_TRUE(m_toImport.flights().isEmpty());
    EXPECT_TRUE(postedTitles().contains("No flight found"));
}

// Deletion counts only listed flights in its title, all given ones in
// analytics; files a descriptor lists outside its folders are kept.
TEST_F(FlightManagerTest, DeletingFoundFlights)
{
    const QStringList uuids = findOlderModelFlights();
    ASSERT_EQ(uuids.size(), 2);

    m_manager->deleteImportFlights({"not-listed"});
    EXPECT_EQ(m_tasks.size(), 1) << "nothing listed: nothing queued";

    const QString outside = m_root.filePath(QStringLiteral("outside/keep.MP4"));
    QDir().mkpath(QFileInfo(outside).path());
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();
    FlightDescriptor* forged = m_toImport.flight(uuids.at(1));
    forged->editFlight().setVideoFilesPaths({outside});
    const QString log = m_toImport.flight(uuids.at(0))->flight().flightLogFilePath();

    // The program's set-up (no drone connected): the older model's flights
    // are deleted from the folders searched.
    TestRobotDetector detector;
    TestRobotCreator creator;
    RobotManager robots(&detector, &creator);
    m_manager->setSetupFileManagerCallback(FlightManager::connectedDronesSetup(&robots));
    m_manager->deleteImportFlights({uuids.at(0), "not-listed", uuids.at(1)});
    ASSERT_EQ(m_tasks.size(), 2);
    EXPECT_EQ(m_tasks.last()->info()->title(), "Deleting 2 flights");
    EXPECT_EQ(m_tasks.last()->info()->id(), "delete_flight");
    runTasks();
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(readFile(outside), "keep");
    // The flight whose file lies elsewhere was not wholly deleted: it is
    // reported and keeps its entry.
    EXPECT_EQ(m_toImport.flights().keys(), QStringList{uuids.at(1)});
    EXPECT_EQ(postedTitles(), QStringList({"Flight deleted", "Flight not deleted"}));
    const QStringList result = sqliteRows(m_analyticsDatabase->filePath(),
                                      "SELECT properties FROM events WHERE name = 'delete_flight_result'");
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(result.first().toUtf8()).object().value("number_of_flights").toInt(), 3);
}

// A flight in the library is never imported over: imported again with
// delete, its flight file (the user's work) stays byte for byte, and the
// drone's copy goes since the library's copy is whole.
TEST_F(FlightManagerTest, AFlightInTheLibraryIsNeverImportedOver)
{
    const QStringList uuids = findOlderModelFlights();
    ASSERT_EQ(uuids.size(), 2);
    FlightDescriptor* found = m_toImport.flight(uuids.at(0));
    const QStringList droneFiles = found->flight().flightFiles();
    m_manager->importFlight(found, m_settings->importFolder(), false, false);
    runTasks();
    ASSERT_TRUE(m_flights.contains(uuids.at(0)));

    // The user renames the imported flight.
    FlightDescriptor* listed = m_flights.flight(uuids.at(0));
    ASSERT_TRUE(m_manager->openFlight(listed));
    runTasks();
    listed->editFlight().setMission(QStringLiteral("Boiler"), QStringLiteral("Renamed"), 1, listed->flight().dateTime());
    m_manager->closeFlight(listed);
    const QString flightFile = listed->flight().ekvoFilePath();
    const QByteArray work = readFile(flightFile);
    ASSERT_TRUE(work.contains("Renamed"));

    m_manager->importFlight(m_toImport.flight(uuids.at(0)), m_settings->importFolder(), true, false);
    runTasks();
    EXPECT_EQ(readFile(flightFile), work);
    for (const QString& file : droneFiles)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(m_toImport.contains(uuids.at(0)));
    EXPECT_EQ(m_flights.flights().size(), 1);
    EXPECT_EQ(storedPaths(), QStringList{flightFile});
    ASSERT_FALSE(posted().isEmpty());
    EXPECT_EQ(posted().last().title, "Flight not imported");
    EXPECT_TRUE(posted().last().message.contains("not imported again")) << posted().last().message.toStdString();
}

// A library locked by another process: the import fails with SQLite's
// reason; once the lock is gone the import goes through.
TEST_F(FlightManagerTest, ALockedLibraryFailsTheImportWithItsReason)
{
    m_database->containsFlight(QStringLiteral("/none")); // the file exists
    QProcess holder;
    holder.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-batch"), m_databasePath});
    ASSERT_TRUE(holder.waitForStarted(Wait));
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += holder.readAllStandardOutput();
        return out.contains("held");
    }, Wait));
    expectImportRefused("locked");

    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(Wait));
    FlightDescriptor* found = m_toImport.flights().first();
    const QString uuid = found->flight().uuid(); // an import with delete drops the found row
    m_manager->importFlight(found, m_settings->importFolder(), true, false);
    runTasks();
    EXPECT_TRUE(m_flights.contains(uuid));
    EXPECT_EQ(storedPaths().size(), 1);
}

// A library written by a newer version of the program is left alone: every
// import fails, saying so.
TEST_F(FlightManagerTest, ALibraryOfANewerVersionFailsTheImportWithItsReason)
{
    QDir().mkpath(QFileInfo(m_databasePath).path());
    QProcess sqlite;
    sqlite.start(QStringLiteral(SQLITE3_PROGRAM),
                 {m_databasePath, QStringLiteral("CREATE TABLE scheme (version INTEGER NOT NULL); "
                                                 "INSERT INTO scheme VALUES (2);")});
    ASSERT_TRUE(sqlite.waitForFinished(Wait));
    ASSERT_EQ(sqlite.exitCode(), 0);
    expectImportRefused("newer version");
}

namespace {

/// The flight library, counting the calls made on the GUI thread.
class RecordingDatabase : public FlightDatabase
{
public:
    using FlightDatabase::FlightDatabase;
    mutable QAtomicInt onGuiThread;

    bool addFlight(const FlightDescriptorData& data) override { return note(), FlightDatabase::addFlight(data); }
    bool removeFlight(const QString& path) const override { return note(), FlightDatabase::removeFlight(path); }
    bool containsFlight(const QString& path) const override { return note(), FlightDatabase::containsFlight(path); }
    bool relocateFlight(const QString& oldPath, const QString& newPath) override
    {
        return note(), FlightDatabase::relocateFlight(oldPath, newPath);
    }
    bool setLastOpened(const QString& path, const QDateTime& dateTimeUtc) override
    {
        return note(), FlightDatabase::setLastOpened(path, dateTimeUtc);
    }
    QList<FlightDescriptorData> listFlights() const override { return note(), FlightDatabase::listFlights(); }

private:
    void note() const
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onGuiThread.ref();
    }
};

} // namespace

// Loading, importing, forgetting, relocating and adding a flight opened by
// its file: the library is never used on the GUI thread.
TEST_F(FlightManagerTest, NoLibraryAccessOnTheGuiThread)
{
    RecordingDatabase library(m_root.filePath(QStringLiteral("db/recorded.sqlite")));
    const FlightDescriptorData stored = writeFlight(m_root, QStringLiteral("stored"));
    const FlightDescriptorData lost = writeFlight(m_root, QStringLiteral("lost"));
    ASSERT_TRUE(library.addFlight(stored));
    ASSERT_TRUE(library.addFlight(lost));
    QFile::remove(lost.ekvoFilePath());
    library.onGuiThread = 0;

    FlightDescriptorList toImport;
    FlightDescriptorList flights;
    CoreNotifier notifier(&m_center);
    FlightManager manager(&toImport, &flights, &library, &m_scheduler, m_settings.get());
    manager.setNotifier(&notifier);
    manager.loadFlights();
    manager.waitForFlightsLoaded();
    ASSERT_TRUE(flights.contains(QStringLiteral("stored")));

    QString error;
    ASSERT_TRUE(IngestFixture::makeModel2Drives(m_root.path(), &error)) << error.toStdString();
    manager.findFlights({IngestFixture::logDrive(m_root.path())}, {IngestFixture::mediaDrive(m_root.path())}, false);
    runTasks();
    ASSERT_FALSE(toImport.flights().isEmpty());
    manager.importFlight(toImport.flights().first(), m_settings->importFolder(), false, false);
    runTasks();

    const FlightDescriptorData moved = writeFlight(m_root, QStringLiteral("moved"));
    manager.relocateFlight(lost.ekvoFilePath(), moved.ekvoFilePath());
    emit notifier.forgetFlight(stored.ekvoFilePath());
    const FlightDescriptorData byFile = writeFlight(m_root, QStringLiteral("by-file"));
    ASSERT_TRUE(manager.openFlightByFile(byFile.ekvoFilePath()));
    runTasks();
    manager.closeAll();
    EXPECT_EQ(int(library.onGuiThread), 0);
    EXPECT_EQ(flights.flights().size(), 4);
}

// What an import interrupted by a kill may leave: a partial copy under the
// staging name (removed at the next start) and a whole flight folder that
// the library does not list yet (listed and stored at the next start).
TEST_F(FlightManagerTest, TheNextStartTidiesWhatAnInterruptedImportLeft)
{
    const QDir import(m_settings->importFolder());
    ASSERT_TRUE(import.mkpath(QStringLiteral(".importing-partial")));
    QFile partial(import.filePath(QStringLiteral(".importing-partial/flight.vlog")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("half a log");
    partial.close();
    const FlightDescriptorData whole = writeFlight(import, QStringLiteral("whole"));

    m_manager->loadFlights();
    m_manager->waitForFlightsLoaded();
    EXPECT_TRUE(m_flights.contains(QStringLiteral("whole")));
    EXPECT_EQ(storedPaths(), QStringList{whole.ekvoFilePath()});
    EXPECT_EQ(import.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"whole"});
}

// The reader is chosen by the log's content: packet logs named "x.kvn" and
// "x.KVN", and a model-2 log.
TEST_F(FlightManagerTest, OpeningReadsTheLogByItsContent)
{
    struct Case
    {
        const char* uuid;
        const char* logName;
        bool packetLog;
    };
    const Case cases[] = {{"open-kvn", "x.kvn", true}, {"open-KVN", "x.KVN", true}, {"open-t2", "flight.vlog", false}};
    constexpr int Frames = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const FlightDescriptorData data = writeFlight(m_root, c.uuid, c.logName);
        QString error;
        ASSERT_TRUE(c.packetLog ? FlightFixture::writePacketLog(data.flightLogFilePath(), Frames, &error)
                                : FlightFixture::writeModel2Log(data.flightLogFilePath(), Frames, &error))
            << error.toStdString();
        QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
        EXPECT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        ASSERT_EQ(opened.size(), 1);
        Flight* flight = m_manager->openedFlight(c.uuid);
        ASSERT_TRUE(flight);
        EXPECT_EQ(m_tasks.last()->info()->id(), "open_flight");
        runTasks();
        ASSERT_TRUE(flight->robot());
        EXPECT_EQ(flight->robot()->parent(), flight);
        if (c.packetLog)
            EXPECT_EQ(flight->robot()->videoSync()->size(), Frames);
        else
            EXPECT_TRUE(flight->robot()->flight()->start().isValid());
        EXPECT_TRUE(flight->descriptor()->flight().lastOpenedDateTimeUtc().isValid());

        QSignalSpy already(m_manager.get(), &IFlightManager::flightAlreadyOpened);
        EXPECT_FALSE(m_manager->openFlight(flight->descriptor()));
        ASSERT_EQ(already.size(), 1);
        EXPECT_EQ(already.at(0).at(0).value<Flight*>(), flight);
    }
    EXPECT_EQ(events().count("open_flight_result_detail"), 3);
    QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);
    m_manager->closeAll();
    EXPECT_EQ(closed.size(), 3);
    EXPECT_TRUE(m_manager->openFlights().isEmpty());
    m_manager->closeAll();
    m_manager->closeFlight(nullptr);
}

// The open task fails with the reason when the flight's log does not read
// (missing, a pipe, not a log); the flight still opens, with an empty drone
// model.
TEST_F(FlightManagerTest, OpenTaskFailsWithTheReasonWhenTheLogDoesNotRead)
{
    struct Case
    {
        const char* uuid;
        const char* log;
        /// What the task's failure says; empty for a success.
        const char* why;
    };
    const Case cases[] = {
        {"log-read", "x.kvn", ""},
        {"log-missing", "missing.kvn", "The flight log cannot be read"},
        {"log-pipe", "pipe.kvn", "is a named pipe, not a regular file"},
        {"log-garbage", "garbage.kvn", "The flight log cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const FlightDescriptorData data = writeFlight(m_root, c.uuid, c.log);
        const QString log = data.flightLogFilePath();
        if (QLatin1String(c.uuid) == QLatin1String("log-read")) {
            ASSERT_TRUE(FlightFixture::writePacketLog(log, 30));
        }
        if (QLatin1String(c.uuid) == QLatin1String("log-pipe")) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        }
        if (QLatin1String(c.uuid) == QLatin1String("log-garbage")) {
            QFile garbage(log);
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write("no log at all");
        }
        ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        const TaskPtr task = m_tasks.last();
        ASSERT_EQ(task->info()->id(), "open_flight");
        runTasks();
        Flight* flight = m_manager->openedFlight(c.uuid);
        ASSERT_TRUE(flight);
        EXPECT_TRUE(flight->robot());
        if (QLatin1String(c.why).isEmpty()) {
            EXPECT_EQ(task->info()->result(), Tasks::Success);
        } else {
            EXPECT_EQ(task->info()->result(), Tasks::Failure);
            EXPECT_TRUE(task->info()->message().contains(QLatin1String(c.why))) << task->info()->message().toStdString();
        }
    }
}

// A stored point whose picture no file holds (it was made where no video
// holds a picture: at the video's end, or on a flight without video) is
// asked of the video once the flight is open, and then awaits no picture:
// whether the flight has a trajectory or not.
TEST_F(FlightManagerTest, AStoredPointWithoutPictureAwaitsNoneOnceTheFlightIsOpen)
{
    const FlightDescriptorData data = writeFlight(m_root, "no-picture", "flight.vlog");
    ASSERT_TRUE(FlightFixture::writeModel2Log(data.flightLogFilePath(), 30));
    {
        FlightDescriptor descriptor(data);
        PointOfInterestManager pois;
        MapManager maps;
        Flight stored(&descriptor, &pois, &maps);
        ASSERT_TRUE(FlightFile::loadFlight(&stored));
        auto* poi = new PointOfInterest(QStringLiteral("poi-1"));
        auto* snapshot = new Snapshot(QStringLiteral("shot-1"), new Picture());
        snapshot->setLogTime(Time(12, sec, true));
        poi->addSnapshot(snapshot);
        pois.addPoi(poi);
        ASSERT_TRUE(FlightFile::saveFlight(&stored));
    }
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    Flight* flight = m_manager->openedFlight("no-picture");
    ASSERT_TRUE(flight);
    const IPointOfInterest* poi = flight->pois()->pois().value(QStringLiteral("poi-1"));
    ASSERT_TRUE(poi);
    ASSERT_EQ(poi->snapshots().size(), 1);
    const ISnapshot* snapshot = poi->snapshots().first();
    EXPECT_FALSE(snapshot->isLoaded());
    runTasks();
    ASSERT_TRUE(flight->robot());
    EXPECT_FALSE(snapshot->isLoaded());
    EXPECT_FALSE(snapshot->awaitsPicture());
}

// Opening the file of an open flight again, by any path that leads to it
// (a symbolic or a hard link), shows that flight and reads nothing: its
// edits not yet saved stay, and are saved when it closes (beside the file,
// which was written over meanwhile).
TEST_F(FlightManagerTest, OpeningAnOpenFlightsFileAgainShowsItAndReadsNothing)
{
    const FlightDescriptorData data = writeFlight(m_root, "edited");
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    Flight* flight = m_manager->openedFlight("edited");
    ASSERT_TRUE(flight);
    flight->descriptor()->editFlight().setMission("Tank", "Renamed", 7, data.missionDate());
    flight->pois()->addPoi(new PointOfInterest("poi-1"));
    const qsizetype tasks = m_tasks.size();
    QSignalSpy already(m_manager.get(), &IFlightManager::flightAlreadyOpened);
    QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);

    EXPECT_FALSE(m_manager->openFlightByFile(data.ekvoFilePath()));
    // Nothing is read: what the file holds does not matter.
    QFile file(data.ekvoFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not a flight file");
    file.close();
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(data.ekvoFilePath(), m_root.filePath("elsewhere/link.ekvo")));
    const QByteArray hardLink = QFile::encodeName(m_root.filePath("elsewhere/hard.ekvo"));
    ASSERT_EQ(::link(QFile::encodeName(data.ekvoFilePath()).constData(), hardLink.constData()), 0);
    EXPECT_FALSE(m_manager->openFlightByFile(m_root.filePath("edited/../edited/edited.ekvo")));
    EXPECT_FALSE(m_manager->openFlightByFile(m_root.filePath("elsewhere/link.ekvo")));
    EXPECT_FALSE(m_manager->openFlightByFile(m_root.filePath("elsewhere/hard.ekvo")));

    ASSERT_EQ(already.size(), 4);
    for (const QList<QVariant>& shown : already)
        EXPECT_EQ(shown.at(0).value<Flight*>(), flight);
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(m_manager->openedFlight("edited"), flight);
    EXPECT_EQ(m_tasks.size(), tasks);
    EXPECT_TRUE(postedTitles().isEmpty());

    m_manager->closeAll();
    EXPECT_EQ(postedTitles(), QStringList{"Flight file changed elsewhere"});
    EXPECT_EQ(readFile(data.ekvoFilePath()), "{ not a flight file");
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(m_root.filePath("edited/edited-1.ekvo"), contents));
    EXPECT_EQ(contents.descriptor.flightName(), "Renamed");
    const QJsonArray pois = contents.flight.value("pois").toArray();
    ASSERT_EQ(pois.size(), 1);
    EXPECT_EQ(pois.at(0).toObject().value("id").toString(), "poi-1");
}

// A save replaces the flight's file, so a hard link made before it leads to
// the file as it was: opened from there, before or after further saves, it
// is still the open flight's, which is shown with its edits while the
// library keeps listing the flight from its own path. Once that older file
// was changed, it is another file of the same flight: it is opened as one,
// and the user is told which file the library now lists.
TEST_F(FlightManagerTest, AHardLinkMadeBeforeASaveStillLeadsToTheOpenFlight)
{
    const FlightDescriptorData data = writeFlight(m_root, "linked");
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("elsewhere")));
    const QString hardLink = m_root.filePath("elsewhere/linked.ekvo");
    ASSERT_EQ(::link(QFile::encodeName(data.ekvoFilePath()).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    Flight* flight = m_manager->openedFlight("linked");
    ASSERT_TRUE(flight);
    const auto inode = [](const QString& path) {
        struct stat status{};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    auto* autosave = flight->findChild<QTimer*>(QStringLiteral("autosave"));
    ASSERT_TRUE(autosave);
    const auto save = [&] {
        autosave->setInterval(1);
        QSignalSpy tick(autosave, &QTimer::timeout);
        EXPECT_TRUE(tick.wait(Wait));
        autosave->setInterval(FlightManager::AutosaveIntervalMs);
    };
    QSignalSpy already(m_manager.get(), &IFlightManager::flightAlreadyOpened);
    QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);
    for (int saves = 1; saves <= 2; ++saves) {
        SCOPED_TRACE(saves);
        flight->pois()->addPoi(new PointOfInterest(QStringLiteral("poi-%1").arg(saves)));
        save();
        ASSERT_NE(inode(hardLink), inode(data.ekvoFilePath())) << "the save replaced the file";
        EXPECT_FALSE(m_manager->openFlightByFile(hardLink));
        ASSERT_EQ(already.size(), saves);
        EXPECT_EQ(already.last().at(0).value<Flight*>(), flight);
        EXPECT_EQ(closed.size(), 0);
        EXPECT_EQ(flight->pois()->pois().size(), saves);
        EXPECT_EQ(m_flights.flight("linked")->flight().ekvoFilePath(), data.ekvoFilePath());
    }
    runTasks();
    EXPECT_EQ(storedPaths(), QStringList{data.ekvoFilePath()});
    EXPECT_TRUE(postedTitles().isEmpty());

    // The older file written to in place: it is no state of the open file.
    QFile older(hardLink);
    ASSERT_TRUE(older.open(QIODevice::Append));
    older.write("\n");
    older.close();
    EXPECT_TRUE(m_manager->openFlightByFile(hardLink));
    runTasks();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(m_flights.flight("linked")->flight().ekvoFilePath(), hardLink);
    EXPECT_EQ(storedPaths(), QStringList{hardLink});
    ASSERT_EQ(postedTitles(), QStringList{"Flight listed from another file"});
    EXPECT_TRUE(posted().at(0).message.contains("It no longer lists " + data.ekvoFilePath()))
        << posted().at(0).message.toStdString();
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
    EXPECT_EQ(contents.flight.value("pois").toArray().size(), 2) << "the edits were saved when it closed";
}

// The flight's views open its videos through the codecs' plug-in on the main
// thread; the open has it loaded beforehand, while the main thread turns.
// The check runs in a process of its own (this test program again, for this
// test alone), where nothing has loaded the codecs yet, however the program
// is run.
TEST_F(FlightManagerTest, OpeningLoadsTheCodecsBeforeTheFlightIsShown)
{
    const char* const child = "VELDRA_CODECS_FIRST_LOAD";
    if (qEnvironmentVariableIsSet(child)) {
        ASSERT_FALSE(CvCodecs::pluginLoaded()) << "the codecs were loaded before the flight was opened";
        const FlightDescriptorData data = writeFlight(m_root, "codecs");
        bool loadedWhenShown = false;
        QObject::connect(m_manager.get(), &IFlightManager::flightOpened, m_manager.get(),
                         [&loadedWhenShown] { loadedWhenShown = CvCodecs::pluginLoaded(); });
        ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        EXPECT_TRUE(loadedWhenShown);
        runTasks();
        return;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(child), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(self->test_suite_name()),
                                                               QLatin1String(self->name()))});
    ASSERT_TRUE(process.waitForFinished(Wait)) << process.errorString().toStdString();
    const QByteArray output = process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Snapshot readings whose video opens wait (a stalled network drive) do not
// delay opening a flight, however many there are: the flight file is read
// while they wait. Qt's global pool has two threads here, fewer than the
// readings, so a reading there would hold the flight file's read back.
TEST_F(FlightManagerTest, HeldSnapshotReadingsDoNotDelayAFlightFileRead)
{
    const FlightDescriptorData data = writeFlight(m_root, "beside-held-readings");
    const QString video = m_root.filePath("held.mp4");
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not read before the hold ends");
    file.close();
    QThreadPool* global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    global->setMaxThreadCount(2);
    const std::shared_ptr<void> restore(nullptr, [global, threads](void*) { global->setMaxThreadCount(threads); });

    veldratest::HeldFileOpens held(video);
    ASSERT_TRUE(held.isHeld()) << held.error().toStdString();
    std::vector<std::unique_ptr<SnapshotFeed>> feeds;
    for (int i = 0; i < 8; ++i) {
        feeds.push_back(std::make_unique<SnapshotFeed>());
        feeds.back()->setVideoFiles({video});
        feeds.back()->fetchData(Time(0.5, sec, true), QString());
    }
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.opensWaiting(); }, Wait)) << "no reading opened the video";

    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    EXPECT_TRUE(held.isHeld()) << "the flight file was read only once the readings' opens went on";
    held.release();
    feeds.clear();
    EXPECT_TRUE(CvCodecs::videoPool()->waitForDone(Wait));
    runTasks();
    EXPECT_TRUE(m_manager->openedFlight("beside-held-readings"));
}

TEST_F(FlightManagerTest, NullDescriptorsAreSkipped)
{
    EXPECT_FALSE(m_manager->openFlight(nullptr));
    m_manager->importFlight(nullptr, m_settings->importFolder(), true, true);
    EXPECT_TRUE(m_tasks.isEmpty());
    EXPECT_FALSE(m_manager->openFlightByUid("none"));
}

// Closing while the open task runs: nothing is attached (the drone model is
// deleted, which the sanitizer run's leak check sees).
TEST_F(FlightManagerTest, ClosingDuringTheOpenTask)
{
    const FlightDescriptorData data = writeFlight(m_root, "closing", "x.kvn");
    ASSERT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    m_manager->closeFlight(m_flights.flight("closing"));
    EXPECT_FALSE(m_manager->openedFlight("closing"));
    runTasks();
    EXPECT_FALSE(m_manager->openedFlight("closing"));
    EXPECT_FALSE(postedTitles().contains("Could not open flight"));
}

// An open flight whose row leaves the library keeps its file: its edits are
// saved there, by the autosave and by a close from its tab or with the
// others. One whose descriptor went another way (a caller's own, deleted)
// has no file to be saved to: that is told, and the close waits for "Close
// without saving".
TEST_F(FlightManagerTest, AFlightWhoseRowLeftTheLibraryIsStillSavedToItsFile)
{
    struct Close
    {
        const char* way;
        std::function<void(FlightManager&, Flight*)> close;
    };
    const QList<Close> closes{
        {"its tab", [](FlightManager& manager, Flight* flight) { manager.closeFlight(flight->descriptor()); }},
        {"with the others", [](FlightManager& manager, Flight*) { manager.closeAll(); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.way);
        const QString uuid = QStringLiteral("gone-") + QLatin1String(c.way).left(3);
        const FlightDescriptorData data = writeFlight(m_root, uuid);
        ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        runTasks();
        Flight* flight = m_manager->openedFlight(uuid);
        ASSERT_TRUE(flight);
        flight->pois()->addPoi(new PointOfInterest("poi-1"));
        ASSERT_TRUE(m_flights.remove(uuid));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(flight->descriptor());
        EXPECT_EQ(flight->descriptor()->flight().ekvoFilePath(), data.ekvoFilePath());

        auto* autosave = flight->findChild<QTimer*>(QStringLiteral("autosave"));
        ASSERT_TRUE(autosave);
        autosave->setInterval(1);
        QSignalSpy tick(autosave, &QTimer::timeout);
        ASSERT_TRUE(tick.wait(Wait));
        FlightFileEnvelope::Contents contents;
        ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
        EXPECT_EQ(contents.flight.value("pois").toArray().size(), 1);

        flight->pois()->addPoi(new PointOfInterest("poi-2"));
        c.close(*m_manager, flight);
        EXPECT_FALSE(m_manager->openedFlight(uuid));
        ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
        EXPECT_EQ(contents.flight.value("pois").toArray().size(), 2);
        EXPECT_FALSE(m_flights.contains(uuid));
    }
    EXPECT_TRUE(postedTitles().isEmpty());

    // A descriptor of the caller's own, not listed, deleted while its flight is open.
    auto* own = new FlightDescriptor(writeFlight(m_root, "unknown"));
    ASSERT_TRUE(m_manager->openFlight(own));
    runTasks();
    Flight* flight = m_manager->openedFlight("unknown");
    ASSERT_TRUE(flight);
    flight->pois()->addPoi(new PointOfInterest("poi-1"));
    delete own;
    m_manager->closeAll();
    EXPECT_EQ(m_manager->openedFlight("unknown"), flight);
    ASSERT_EQ(postedTitles(), QStringList{"Flight not saved"});
    EXPECT_TRUE(posted().at(0).message.contains("its flight file is no longer known"))
        << posted().at(0).message.toStdString();
    EXPECT_EQ(posted().at(0).actions, QStringList{"Close without saving"});
    m_manager->closeFlightWithoutSaving("unknown");
    EXPECT_FALSE(m_manager->openedFlight("unknown"));
}

// An open task that ends without a drone model (aborted before it ran)
// reports "Could not open flight".
TEST_F(FlightManagerTest, OpenTaskWithoutARobot)
{
    const FlightDescriptorData data = writeFlight(m_root, "aborted", "x.kvn");
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    m_tasks.last()->info()->abort();
    runTasks();
    Flight* flight = m_manager->openedFlight("aborted");
    ASSERT_TRUE(flight);
    EXPECT_FALSE(flight->robot());
    EXPECT_EQ(postedTitles(), QStringList({"Could not open flight"}));
}

// Before another flight file is read, the open flights are saved: a file
// that is one of theirs by a way the manager cannot tell is read with their
// edits.
TEST_F(FlightManagerTest, OpenFlightsAreSavedBeforeAnotherFileIsRead)
{
    const FlightDescriptorData first = writeFlight(m_root, "first");
    const FlightDescriptorData second = writeFlight(m_root, "second");
    ASSERT_TRUE(m_manager->openFlightByFile(first.ekvoFilePath()));
    runTasks();
    m_manager->openedFlight("first")->pois()->addPoi(new PointOfInterest("poi-1"));
    ASSERT_TRUE(m_manager->openFlightByFile(second.ekvoFilePath()));
    runTasks();
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(first.ekvoFilePath(), contents));
    EXPECT_EQ(contents.flight.value("pois").toArray().size(), 1);
}

// A flight file given by its path that cannot be opened is told with its
// reason: a missing file or a link to nothing as not found, anything else
// (a pipe, a folder, a file past the bound, a cut or garbled file) with
// what the reader said of it.
TEST_F(FlightManagerTest, AFlightFileThatCannotBeOpenedIsToldWithItsReason)
{
    const FlightDescriptorData whole = writeFlight(m_root, "whole");
    const QByteArray bytes = readFile(whole.ekvoFilePath());
    const auto write = [](const QString& path, const QByteArray& contents) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    };
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> make;
        /// What the message says after the path; empty: exactly "Flight
        /// file not found: <path>".
        QString says;
    };
    const QList<Case> cases{
        {"missing.ekvo", [](const QString&) { return true; }, {}},
        {"dangling.ekvo",
         [this](const QString& path) { return QFile::link(m_root.filePath("nowhere.ekvo"), path); }, {}},
        {"pipe.ekvo",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         " is a named pipe, not a regular file"},
        {"folder.ekvo", [this](const QString& path) { return m_root.mkdir(QFileInfo(path).fileName()); },
         " is a folder, not a regular file"},
        {"huge.ekvo",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.resize(FlightFileEnvelope::MaxFileSize + 1);
         },
         QStringLiteral(" is larger than %1 bytes").arg(FlightFileEnvelope::MaxFileSize)},
        {"cut.ekvo", [&](const QString& path) { return write(path, bytes.left(bytes.size() / 2)); },
         " is not valid JSON at offset"},
        {"garbage.ekvo", [&](const QString& path) { return write(path, "\x01\x02 no flight here"); },
         " is not valid JSON at offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_root.filePath(QLatin1String(c.name));
        ASSERT_TRUE(c.make(path));
        veldratest::HangGuard guard(QFileInfo(path).isFile() || !QFileInfo::exists(path) ? QStringList()
                                                                                          : QStringList{path});
        const qsizetype before = posted().size();
        EXPECT_FALSE(m_manager->openFlightByFile(path));
        const QList<PostedNotification> shown = posted().mid(before);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.at(0).title, "Could not open flight");
        if (c.says.isEmpty())
            EXPECT_EQ(shown.at(0).message, "Flight file not found: " + path);
        else
            EXPECT_TRUE(shown.at(0).message.contains(path + c.says)) << shown.at(0).message.toStdString();
    }
    EXPECT_TRUE(m_flights.flights().isEmpty());
}

TEST_F(FlightManagerTest, UnreadableFileByPath)
{
    const QString path = m_root.filePath(QStringLiteral("nothing.ekvo"));
    EXPECT_FALSE(m_manager->openFlightByFile(path));
    EXPECT_EQ(postedTitles(), QStringList({"Could not open flight"}));
    EXPECT_EQ(events(), QStringList({"open_flight", "open_flight_failed"}));
    const QStringList reason = sqliteRows(m_analyticsDatabase->filePath(),
                                      "SELECT json_extract(properties, '$.reason') FROM events WHERE id = 2");
    EXPECT_EQ(reason, QStringList({"file_not_existing"}));
}

// The same uuid entered again from another file replaces the list and
// database entries, the open flight being closed first, and the user is told
// which file the library now lists the flight from, and which it left.
TEST_F(FlightManagerTest, SameUuidReEnteredReplacesItsEntries)
{
    const FlightDescriptorData first = writeFlight(m_root, "same");
    ASSERT_TRUE(m_manager->openFlightByFile(first.ekvoFilePath()));
    runTasks();
    FlightDescriptorData second = first;
    second.setEkvoFilePath(m_root.filePath(QStringLiteral("copy/same.ekvo")));
    QDir().mkpath(m_root.filePath("copy"));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(second.ekvoFilePath(), second));

    QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);
    ASSERT_TRUE(m_manager->openFlightByFile(second.ekvoFilePath()));
    runTasks();
    EXPECT_EQ(closed.size(), 1);
    ASSERT_EQ(m_flights.flights().size(), 1);
    EXPECT_EQ(m_flights.flight("same")->flight().ekvoFilePath(), second.ekvoFilePath());
    EXPECT_EQ(storedPaths(), QStringList({second.ekvoFilePath()}));
    EXPECT_EQ(m_manager->openedFlight("same")->descriptor(), m_flights.flight("same"));
    ASSERT_EQ(postedTitles(), QStringList{"Flight listed from another file"});
    EXPECT_EQ(posted().at(0).message, first.flightDisplay() + "\nThe library now lists this flight from "
                                          + second.ekvoFilePath() + ".\nIt no longer lists " + first.ekvoFilePath()
                                          + ", which is left as it is.");
}

// A version-2 file is converted (pictures extracted) and then opened; one
// cut short fails the conversion and stays as it was.
TEST_F(FlightManagerTest, OlderFlightFileConvertedThenOpened)
{
    const auto png = [](int seed) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(qRgb(seed * 40, 255 - seed * 30, 90));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const auto poi = [&](const QString& id, int seed) {
        return QJsonObject{{"id", id},
                           {"name", id},
                           {"snapshots", QJsonArray{QJsonObject{
                                             {"id", id + "-snap"},
                                             {"picture", QJsonObject{{"png_base64", QString::fromLatin1(png(seed).toBase64())}}}}}}};
    };
    const QJsonObject flight{{"points_of_interest", QJsonArray{poi("p1", 1), poi("p2", 2)}}};
    const QDir folder(m_root.filePath("older"));
    folder.mkpath(".");
    FlightDescriptorData data("older-flight");
    data.setDateTime(QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
    const QString path = folder.filePath("older.ekvo");
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(path, data, FlightFileEnvelope::OlderVersion, flight));

    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
    EXPECT_FALSE(m_manager->openFlightByFile(path));
    ASSERT_EQ(m_tasks.size(), 1);
    EXPECT_EQ(m_tasks.at(0)->info()->id(), "convert_flight");
    EXPECT_EQ(m_tasks.at(0)->info()->title(), "Convert old flight");
    runTasks();
    runTasks();
    ASSERT_EQ(opened.size(), 1);
    Flight* converted = m_manager->openedFlight("older-flight");
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->isLoaded());
    EXPECT_EQ(converted->pois()->pois().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("snapshots/p1-snap.png")));
    EXPECT_EQ(FlightFileEnvelope::findVersion(path), 3);

    const QString cutPath = folder.filePath("cut.ekvo");
    FlightDescriptorData cutData("cut-flight");
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(cutPath, cutData, FlightFileEnvelope::OlderVersion, flight));
    const QByteArray whole = readFile(cutPath);
    QFile cut(cutPath);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(whole.left(whole.size() - 40));
    cut.close();
    const QByteArray before = readFile(cutPath);
    EXPECT_EQ(FlightFileEnvelope::findVersion(cutPath), 0) << "cut short: not recognised";
    // Recognised as version 2 only while whole: force the conversion path.
    m_manager->convertFlight(cutPath);
    runTasks();
    EXPECT_TRUE(postedTitles().contains("Could not convert flight"));
    EXPECT_EQ(readFile(cutPath), before);
    EXPECT_FALSE(m_manager->openedFlight("cut-flight"));
}

// A flight whose file fails to load is told as it opens, and is never saved
// over: not on an autosave tick, not on an added map, not at close; no map is
// attached to it. Its save fails with the reason, so the close keeps it open
// until it is closed without saving.
TEST_F(FlightManagerTest, FailedLoadIsToldAndNeverSavedOver)
{
    FlightDescriptorData data = writeFlight(m_root, "broken");
    const QByteArray bytes = makeUnloadable(data);

    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    Flight* flight = m_manager->openedFlight("broken");
    ASSERT_TRUE(flight);
    EXPECT_TRUE(flight->loadFailed());
    runTasks();
    ASSERT_EQ(postedTitles(), QStringList{"Flight not loaded"});
    const QString told = posted().first().message;
    EXPECT_TRUE(told.startsWith(data.flightDisplay() + "\nFlight file " + data.ekvoFilePath() + ": "))
        << told.toStdString();

    auto* autosave = flight->findChild<QTimer*>(QStringLiteral("autosave"));
    ASSERT_TRUE(autosave);
    EXPECT_EQ(autosave->interval(), FlightManager::AutosaveIntervalMs);
    autosave->setInterval(1);
    QSignalSpy tick(autosave, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(Wait));
    QCoreApplication::processEvents();
    EXPECT_EQ(readFile(data.ekvoFilePath()), bytes);

    flight->maps()->add(new MapData(QStringLiteral("map-1"), QStringLiteral("Run"), true, QMatrix4x4()));
    EXPECT_EQ(readFile(data.ekvoFilePath()), bytes);
    EXPECT_EQ(postedTitles(), QStringList{"Flight not loaded"}) << "its failing saves are told at close";

    m_manager->closeFlight(m_flights.flight("broken"));
    EXPECT_EQ(readFile(data.ekvoFilePath()), bytes);
    ASSERT_EQ(m_manager->openedFlight("broken"), flight) << "a close that did not save keeps the flight";
    ASSERT_EQ(postedTitles(), QStringList({"Flight not loaded", "Flight not saved"}));
    const QString notSaved = posted().last().message;
    EXPECT_TRUE(notSaved.contains("The flight file " + data.ekvoFilePath() + " did not load, so it is not saved over"))
        << notSaved.toStdString();

    m_manager->closeFlightWithoutSaving("broken");
    EXPECT_FALSE(m_manager->openedFlight("broken"));
    EXPECT_EQ(readFile(data.ekvoFilePath()), bytes);
}

// A flight whose file did not load has nothing to lose until the user
// changes it: closed from its tab, with the window or by a logout, it closes
// and its file stays as it was, also once the drone's log has been read
// into it. Changed (a new point, before or after the log was read, a new
// name, another colouring of its trajectory), its close is refused as a
// close that cannot save, until it is closed without saving.
TEST_F(FlightManagerTest, AFlightWhoseFileDidNotLoadClosesUnlessTheUserChangedIt)
{
    Accounts accounts(*this);
    UserManager& users = accounts.users;

    const QList<Close> closes = closeWays(users);
    struct Change
    {
        const char* what;
        /// Made before the drone's log is read into the flight, or after.
        bool beforeTheLog;
        std::function<void(Flight&)> make;
    };
    const QList<Change> changes{
        {"none", false, [](Flight&) {}},
        {"point", false, [](Flight& f) { f.pois()->addPoi(new PointOfInterest("poi-1")); }},
        {"early-point", true, [](Flight& f) { f.pois()->addPoi(new PointOfInterest("poi-1")); }},
        {"name",
         false,
         [](Flight& f) {
             FlightDescriptorData& data = f.descriptor()->editFlight();
             data.setMission(data.inspectionName(), "Renamed", data.flightNumber(), data.missionDate());
         }},
        {"colouring",
         false,
         [](Flight& f) {
             f.visualParameters()->setAutoAssociateData(false);
             f.visualParameters()->setDataAssociatedWithTrajectory(AssociatedData::Radiation);
         }},
    };
    for (const Close& close : closes) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(close.way) + " after " + change.what);
            const QString uuid = QStringLiteral("%1-%2").arg(QLatin1String(close.way), QLatin1String(change.what));
            const FlightDescriptorData data = writeFlight(m_root, uuid, "x.kvn");
            ASSERT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
            const QByteArray bytes = makeUnloadable(data);
            QSignalSpy loggedIn(&users, &UserManager::userLoginSuccess);
            users.login(Credentials(QStringLiteral("Ann"), QString()));
            ASSERT_TRUE(loggedIn.wait(Wait));

            ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
            Flight* flight = m_manager->openedFlight(uuid);
            ASSERT_TRUE(flight);
            ASSERT_TRUE(flight->loadFailed());
            if (change.beforeTheLog)
                change.make(*flight);
            runTasks();
            ASSERT_TRUE(flight->robot());
            if (!change.beforeTheLog)
                change.make(*flight);
            const qsizetype told = posted().size();
            QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);

            close.close(uuid);
            EXPECT_EQ(readFile(data.ekvoFilePath()), bytes);
            const QList<PostedNotification> shown = posted().mid(told);
            if (QLatin1String(change.what) == QLatin1String("none")) {
                EXPECT_FALSE(m_manager->openedFlight(uuid));
                EXPECT_EQ(closed.size(), 1);
                EXPECT_TRUE(shown.isEmpty()) << shown.value(0).title.toStdString();
                EXPECT_EQ(users.isUserLoggedIn(), QLatin1String(close.way) != QLatin1String("logout"));
                users.logout();
                continue;
            }
            expectCloseRefusedUntilClosedWithoutSaving(users, uuid, flight, closed, shown, data.ekvoFilePath(), bytes);
        }
    }
}

// A loaded flight whose pictures folder is a named pipe: its point's picture
// is not there, the program takes it again, and every save that writes it
// fails on the pipe. Closed from its tab, with the window or by a logout, it
// closes, nothing written, unless the user changed it since it opened;
// changed, its close is refused until it is closed without saving. The pipe
// gone, a close of the changed flight saves it and its picture.
TEST_F(FlightManagerTest, ALoadedFlightThatCannotBeSavedClosesUnlessTheUserChangedIt)
{
    Accounts accounts(*this);
    UserManager& users = accounts.users;

    const QList<Close> closes = closeWays(users);
    enum class Before
    {
        Nothing,
        Edit,
        PipeGone,
    };
    const QList<std::pair<const char*, Before>> befores{
        {"none", Before::Nothing}, {"point", Before::Edit}, {"pipe-gone", Before::PipeGone}};
    for (const Close& close : closes) {
        for (const auto& [what, before] : befores) {
            SCOPED_TRACE(std::string(close.way) + " after " + what);
            const QString uuid = QStringLiteral("%1-%2").arg(QLatin1String(close.way), QLatin1String(what));
            const FlightDescriptorData data = writeFlight(m_root, uuid, "x.kvn");
            ASSERT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
            const QDir folder = QFileInfo(data.ekvoFilePath()).dir();
            const QString pipe = folder.filePath("snapshots");
            ASSERT_TRUE(veldratest::makeHostile(pipe, veldratest::Hostile::Pipe));
            const QJsonObject snapshot{{"id", "poi-1-s0"},
                                       {"picture", QJsonObject{{"file", "snapshots/poi-1-s0.png"}}}};
            const QJsonObject part{{"pois", QJsonArray{QJsonObject{{"id", "poi-1"},
                                                                   {"name", "Crack"},
                                                                   {"snapshots", QJsonArray{snapshot}}}}}};
            {
                QFile file(data.ekvoFilePath());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, part));
            }
            const QByteArray bytes = readFile(data.ekvoFilePath());
            QSignalSpy loggedIn(&users, &UserManager::userLoginSuccess);
            users.login(Credentials(QStringLiteral("Ann"), QString()));
            ASSERT_TRUE(loggedIn.wait(Wait));

            veldratest::HangGuard guard({pipe});
            ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
            Flight* flight = m_manager->openedFlight(uuid);
            ASSERT_TRUE(flight);
            ASSERT_FALSE(flight->loadFailed());
            runTasks();
            ASSERT_TRUE(flight->robot());
            const IPointOfInterest* poi = flight->pois()->pois().value("poi-1");
            ASSERT_TRUE(poi);
            ASSERT_EQ(poi->snapshots().size(), 1);
            // The picture taken again, as from the video: it goes in the pipe.
            auto* picture = qobject_cast<Picture*>(poi->snapshots().first()->picture());
            ASSERT_TRUE(picture);
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            picture->setImage(image);
            if (before != Before::Nothing)
                flight->pois()->addPoi(new PointOfInterest("poi-2"));
            if (before == Before::PipeGone) {
                ASSERT_TRUE(QFile::remove(pipe));
            }
            const qsizetype told = posted().size();
            QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);
            const veldratest::LogCapture log;

            close.close(uuid);
            EXPECT_TRUE(guard.done()) << "the close waited on the pipe";
            const QList<PostedNotification> shown = posted().mid(told);
            if (before != Before::Edit) {
                EXPECT_FALSE(m_manager->openedFlight(uuid));
                EXPECT_EQ(closed.size(), 1);
                EXPECT_TRUE(shown.isEmpty()) << shown.value(0).title.toStdString();
                EXPECT_EQ(users.isUserLoggedIn(), QLatin1String(close.way) != QLatin1String("logout"));
                users.logout();
                EXPECT_TRUE(log.find(QtInfoMsg, QStringLiteral("Flight closed unsaved")).isEmpty());
                if (before == Before::Nothing) {
                    EXPECT_EQ(readFile(data.ekvoFilePath()), bytes) << "nothing changed, nothing written";
                    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile()) << "the pipe stays";
                } else {
                    EXPECT_NE(readFile(data.ekvoFilePath()), bytes) << "saved at close";
                    EXPECT_EQ(QImage(folder.filePath("snapshots/poi-1-s0.png")).size(), image.size())
                        << "the picture was written";
                }
                continue;
            }
            expectCloseRefusedUntilClosedWithoutSaving(users, uuid, flight, closed, shown, data.ekvoFilePath(), bytes,
                                                       QStringLiteral("Cannot make the pictures folder"));
        }
    }
}

// Two flights in one folder with the user's files beside them. Flight A's
// points name their pictures as the program would not: "holiday.png" beside
// the flight file and "Reports/figure.png" in a folder of the user's (named
// as a context picture too), "snapshots/shared.png" that flight B names too,
// a JPEG, and "snapshots/a-own.png" for its snapshot "poi-0000-s0", whose
// own name "snapshots/poi-0000-s0.png" holds B's picture of its own point
// "poi-0000-s0". Both open; nobody changes anything, or the user renames a
// point of A, or A's first picture is also taken again with new pixels.
// Every file of the folder but A's flight file keeps its bytes, its times
// and its name; with no edit nothing at all is written (autosave or close)
// and A's file is as it was; a save names each picture as it was read (no
// copy, nothing decoded); the one new picture goes to a free name. Both
// flights open again with their pictures.
TEST_F(FlightManagerTest, ASaveLeavesEveryFileItDidNotMakeAsItIs)
{
    // Bytes after a PNG's end are no part of its picture: an encoder does
    // not write them again.
    const auto pictureBytes = [](const char* format, Qt::GlobalColor color) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return buffer.data() + QByteArrayLiteral("written by another tool");
    };
    struct Shot
    {
        const char* point;
        const char* file;
        bool alsoContext = false;
    };
    const QList<Shot> shotsOfA{
        {"poi-0000", "snapshots/a-own.png"}, {"poi-0001", "holiday.png"},
        {"poi-0002", "Reports/figure.png", true}, {"poi-0003", "snapshots/shared.png"},
        {"poi-0004", "snapshots/scan.jpg"},
    };
    const QList<Shot> shotsOfB{{"poi-0000", "snapshots/poi-0000-s0.png"}, {"poi-0001", "snapshots/shared.png"}};
    enum class Change
    {
        Nothing,
        Edit,
        EditAndNewPicture,
    };
    for (const auto& [what, change] : {std::pair{"nothing", Change::Nothing}, std::pair{"edit", Change::Edit},
                                       std::pair{"new picture", Change::EditAndNewPicture}}) {
        SCOPED_TRACE(what);
        const QString tag = QString::fromLatin1(what).replace(' ', '-');
        const QDir folder(m_root.filePath("shared-" + tag));
        ASSERT_TRUE(folder.mkpath("snapshots") && folder.mkpath("Reports"));
        const auto writeFlightOf = [&](const QString& uuid, const QList<Shot>& shots) {
            FlightDescriptorData data(uuid);
            data.setMission("Tank", uuid, 1, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
            data.setDateTime(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
            data.editRobot()->setRobotType(DroneSpecType::Tarvo3);
            data.setFlightLogFilePath(folder.filePath(uuid + ".kvn"));
            data.setEkvoFilePath(folder.filePath(uuid + ".ekvo"));
            EXPECT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
            QJsonArray pois;
            for (const Shot& shot : shots) {
                const QString file = QLatin1String(shot.file);
                if (!QFileInfo::exists(folder.filePath(file))) {
                    const char* format = file.endsWith(".jpg") ? "JPEG" : "PNG";
                    EXPECT_TRUE(WholeFileWriter::writeFile(folder.filePath(file),
                                                           pictureBytes(format, Qt::GlobalColor(7 + pois.size()))));
                }
                const QJsonObject snapshot{
                    {"id", QLatin1String(shot.point) + QStringLiteral("-s0")},
                    {"context_pictures", shot.alsoContext ? QJsonArray{file} : QJsonArray{}},
                    {"picture", QJsonObject{{"file", file}}}};
                pois.append(QJsonObject{{"id", shot.point}, {"name", "Crack"}, {"snapshots", QJsonArray{snapshot}}});
            }
            EXPECT_TRUE(WholeFileWriter::writeFile(
                data.ekvoFilePath(), FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, {{"pois", pois}})));
            return data;
        };
        // B's pictures are written first: "snapshots/shared.png" is B's.
        const QString uuidA = "flight-a-" + tag;
        const QString uuidB = "flight-b-" + tag;
        const FlightDescriptorData b = writeFlightOf(uuidB, shotsOfB);
        const FlightDescriptorData a = writeFlightOf(uuidA, shotsOfA);
        ASSERT_TRUE(WholeFileWriter::writeFile(folder.filePath("notes.txt"), "the user's notes\n"));
        ASSERT_TRUE(WholeFileWriter::writeFile(folder.filePath("Reports/report.txt"), "the user's report\n"));
        // Files a minute old, so that a rewrite within the same tick shows.
        const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-60);
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(past, QFileDevice::FileModificationTime));
        }
        const QStringList before = coretest::folderState(folder);

        for (const FlightDescriptorData& data : {a, b})
            ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        runTasks();
        Flight* flightA = m_manager->openedFlight(uuidA);
        ASSERT_TRUE(flightA && m_manager->openedFlight(uuidB));
        ASSERT_TRUE(flightA->robot());
        if (change != Change::Nothing)
            flightA->pois()->pois().value("poi-0001")->setName("Crack, renamed");
        QImage taken(8, 6, QImage::Format_RGB32);
        taken.fill(Qt::darkMagenta);
        if (change == Change::EditAndNewPicture)
            qobject_cast<Picture*>(flightA->pois()->pois().value("poi-0000")->snapshots().first()->picture())
                ->setImage(taken);
        PictureCache::get().clear();

        autosaveNow(flightA);
        EXPECT_EQ(PictureCache::get().bytes(), 0) << "a picture was decoded";
        m_manager->closeAll();
        EXPECT_TRUE(postedTitles().isEmpty()) << postedTitles().join(", ").toStdString();

        // Every file as it was, but A's flight file once A changed, and the
        // new picture.
        const QString newPicture = "snapshots/poi-0000-s0-1.png";
        QStringList after = coretest::folderState(folder);
        QStringList expected = before;
        if (change != Change::Nothing) {
            const auto isA = [&](const QString& line) { return line.startsWith(uuidA + ".ekvo "); };
            EXPECT_NE(std::find_if(after.cbegin(), after.cend(), isA), std::find_if(before.cbegin(), before.cend(), isA))
                << "A was saved";
            after.erase(std::remove_if(after.begin(), after.end(), isA), after.end());
            expected.erase(std::remove_if(expected.begin(), expected.end(), isA), expected.end());
        }
        if (change == Change::EditAndNewPicture) {
            EXPECT_EQ(QImage(folder.filePath(newPicture)).size(), taken.size());
            after.erase(std::remove_if(after.begin(), after.end(),
                                       [&](const QString& line) { return line.startsWith(newPicture + ' '); }),
                        after.end());
        }
        EXPECT_EQ(after, expected);

        FlightFileEnvelope::Contents contents;
        ASSERT_TRUE(FlightFileEnvelope::read(a.ekvoFilePath(), contents));
        QStringList named;
        for (const QJsonValue& poi : contents.flight.value("pois").toArray())
            named << poi["snapshots"][0]["picture"]["file"].toString();
        QStringList read;
        for (const Shot& shot : shotsOfA)
            read << QLatin1String(shot.file);
        if (change == Change::EditAndNewPicture)
            read.replace(0, newPicture);
        EXPECT_EQ(named, read);

        // Both open again, each picture as it was saved.
        for (const FlightDescriptorData& data : {a, b})
            ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        runTasks();
        for (const auto& [uuid, shots] : {std::pair{uuidA, shotsOfA}, std::pair{uuidB, shotsOfB}}) {
            const Flight* flight = m_manager->openedFlight(uuid);
            ASSERT_TRUE(flight);
            for (const Shot& shot : shots) {
                SCOPED_TRACE((uuid + " " + QLatin1String(shot.point)).toStdString());
                const IPointOfInterest* poi = flight->pois()->pois().value(QLatin1String(shot.point));
                ASSERT_TRUE(poi && !poi->snapshots().isEmpty() && poi->snapshots().first()->picture());
                const bool isNew = change == Change::EditAndNewPicture && poi->id() == "poi-0000" && uuid == uuidA;
                EXPECT_EQ(poi->snapshots().first()->picture()->properties()->imageSize(),
                          isNew ? taken.size() : QSize(40, 30));
            }
        }
        m_manager->closeAll();
    }
}

// A map element or a point's picture whose file cannot be read (a named pipe,
// a trajectory with a line past the bound) is left out: the flight opens with
// its points and its other elements, the file stays named in the flight file,
// and the user is told which file was left out and why.
TEST_F(FlightManagerTest, AnUnreadableMapElementOrPictureIsLeftOutAndTold)
{
    const FlightDescriptorData data = writeFlight(m_root, "left-out");
    const QDir folder = QFileInfo(data.ekvoFilePath()).dir();
    ASSERT_TRUE(folder.mkpath("maps/run1"));
    ASSERT_TRUE(folder.mkpath("snapshots"));
    const QString pipe = folder.filePath("maps/run1/pipe.pcd");
    const QString picturePipe = folder.filePath("snapshots/poi-1-s0.png");
    for (const QString& fifo : {pipe, picturePipe})
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto write = [&folder](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("maps/run1/cloud.pcd", "DATA ascii\n1 2 3 0\n");
    write("maps/run1/good.traj", "t x y z qx qy qz qw\n1 0 0 0 0 0 0 1\n2 1 0 0 0 0 0 1\n");
    write("maps/run1/long.traj", "t x y z qx qy qz qw\n" + QByteArray(70000, '1') + "\n");
    const auto element = [](const char* id, const char* file) {
        return QJsonObject{{"id", id}, {"name", id}, {"file", file}};
    };
    const QJsonObject map{{"id", "map-1"},
                          {"name", "Run"},
                          {"path", "maps/run1"},
                          {"point_clouds", QJsonArray{element("cloud", "maps/run1/cloud.pcd"),
                                                      element("pipe", "maps/run1/pipe.pcd")}},
                          {"trajectories", QJsonArray{element("good", "maps/run1/good.traj"),
                                                      element("long", "maps/run1/long.traj")}}};
    const QJsonObject snapshot{{"id", "poi-1-s0"}, {"picture", QJsonObject{{"file", "snapshots/poi-1-s0.png"}}}};
    const QJsonObject part{
        {"pois", QJsonArray{QJsonObject{{"id", "poi-1"}, {"name", "Crack"}, {"snapshots", QJsonArray{snapshot}}}}},
        {"maps", QJsonArray{map}}};
    {
        QFile file(data.ekvoFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, part));
    }

    veldratest::HangGuard guard({pipe, picturePipe});
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    EXPECT_TRUE(guard.done()) << "the open waited on a pipe";
    Flight* flight = m_manager->openedFlight("left-out");
    ASSERT_TRUE(flight);
    EXPECT_FALSE(flight->loadFailed());
    const IPointOfInterest* poi = flight->pois()->pois().value("poi-1");
    ASSERT_TRUE(poi);
    ASSERT_EQ(poi->snapshots().size(), 1);
    EXPECT_FALSE(poi->snapshots().first()->isLoaded()) << "no picture read from the pipe";
    const MapData* opened = flight->maps()->maps().value("map-1");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->pointClouds().contains("cloud"));
    ASSERT_TRUE(opened->trajectories().contains("good"));
    EXPECT_EQ(opened->trajectories().value("good")->points().size(), 2);

    const QList<PostedNotification> shown = posted();
    ASSERT_EQ(shown.size(), 1) << postedTitles().join(", ").toStdString();
    EXPECT_EQ(shown.at(0).title, "Files left out");
    const QString message = shown.at(0).message;
    EXPECT_TRUE(message.contains(data.flightDisplay())) << message.toStdString();
    for (const QString& fifo : {pipe, picturePipe})
        EXPECT_TRUE(message.contains(fifo + " is a named pipe, not a regular file")) << message.toStdString();
    EXPECT_TRUE(message.contains(folder.filePath("maps/run1/long.traj") + ": line too long")) << message.toStdString();
    EXPECT_FALSE(message.contains("cloud.pcd")) << message.toStdString();
    EXPECT_FALSE(message.contains("good.traj")) << message.toStdString();

    // The elements left out stay named: the file is saved as it was read.
    m_manager->closeAll();
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
    const QJsonObject saved = contents.flight.value("maps").toArray().at(0).toObject();
    EXPECT_EQ(saved.value("point_clouds").toArray().size(), 2);
    EXPECT_EQ(saved.value("trajectories").toArray().size(), 2);
    const QJsonObject savedSnapshot = contents.flight.value("pois")[0]["snapshots"][0].toObject();
    EXPECT_EQ(savedSnapshot.value("picture")["file"].toString(), "snapshots/poi-1-s0.png");
    const QFileInfo pictureFile(picturePipe);
    EXPECT_TRUE(pictureFile.exists() && !pictureFile.isFile()) << "the pipe stays as it was";
}

namespace {

/// A flight folder with a flight of one of everything the user changes: a
/// point with a snapshot whose picture ("snapshots/poi-1-s0.png") has a
/// point and a line annotation, a second point, a map with a point cloud;
/// and its drone's log.
FlightDescriptorData writeRichFlight(const QDir& root, const QString& uuid)
{
    FlightDescriptorData data = writeFlight(root, uuid, "x.kvn");
    EXPECT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
    const QDir folder = QFileInfo(data.ekvoFilePath()).dir();
    folder.mkpath("snapshots");
    folder.mkpath("maps/run1");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(folder.filePath("snapshots/poi-1-s0.png")));
    EXPECT_TRUE(WholeFileWriter::writeFile(folder.filePath("maps/run1/cloud.pcd"), "DATA ascii\n1 2 3 0\n"));
    const QJsonArray annotations{
        QJsonObject{{"type", 1}, {"text", "1"}, {"position", QJsonArray{4.5, 6.25}}},
        QJsonObject{{"type", 2}, {"text", "gap"}, {"line", QJsonArray{1, 2, 30, 20}}, {"measured", true}}};
    const QJsonObject snapshot{
        {"id", "poi-1-s0"},
        {"log_time_s", 1.0},
        {"comment", "seen once"},
        {"picture", QJsonObject{{"file", "snapshots/poi-1-s0.png"},
                                {"next_annotation_id", 2},
                                {"annotations", annotations},
                                {"properties", QJsonObject{{"contrast", 1.0}, {"brightness", 0.0}}}}}};
    const QJsonArray pois{QJsonObject{{"id", "poi-1"},
                                      {"name", "Crack"},
                                      {"comment", "left of the door"},
                                      {"tags", QJsonArray{"concrete"}},
                                      {"criticality", 2},
                                      {"snapshots", QJsonArray{snapshot}}},
                          QJsonObject{{"id", "poi-2"}, {"name", "Rust"}}};
    const QJsonObject map{{"id", "map-1"},
                          {"name", "Run"},
                          {"path", "maps/run1"},
                          {"point_clouds", QJsonArray{QJsonObject{
                                               {"id", "cloud"}, {"name", "cloud"}, {"file", "maps/run1/cloud.pcd"}}}}};
    EXPECT_TRUE(WholeFileWriter::writeFile(
        data.ekvoFilePath(),
        FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, {{"pois", pois}, {"maps", QJsonArray{map}}})));
    return data;
}

ISnapshot* firstSnapshot(Flight& flight)
{
    return flight.pois()->pois().value("poi-1")->snapshots().first();
}

IPicture* firstPicture(Flight& flight)
{
    return firstSnapshot(flight)->picture();
}

/// An edit a user makes to an open flight.
struct UserEdit
{
    const char* name;
    std::function<void(Flight&)> make;
};

void PrintTo(const UserEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

class UserEditTest : public FlightManagerTest, public ::testing::WithParamInterface<UserEdit>
{
};

} // namespace

// Every edit a user makes counts as a change: the autosave writes the
// flight, and it opens again with the edit. A close after that writes
// nothing more. Without an edit, neither the autosave nor the close writes
// anything in the flight's folder.
TEST_P(UserEditTest, IsSavedAndNothingElseIs)
{
    const FlightDescriptorData data = writeRichFlight(m_root, "edited");
    const QDir folder = QFileInfo(data.ekvoFilePath()).dir();
    const QStringList unopened = coretest::folderState(folder);
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    Flight* flight = m_manager->openedFlight("edited");
    ASSERT_TRUE(flight && flight->robot());
    const bool edits = QLatin1String(GetParam().name) != QLatin1String("nothing");

    GetParam().make(*flight);
    const QJsonObject edited = FlightFile::editableContents(*flight);
    const FlightDescriptorData editedDescriptor = flight->descriptor()->flight();
    autosaveNow(flight);
    const QStringList saved = coretest::folderState(folder);
    EXPECT_EQ(saved != unopened, edits) << "the autosave wrote " << (edits ? "nothing" : "an unchanged flight");
    m_manager->closeAll();
    EXPECT_EQ(coretest::folderState(folder), saved) << "the close wrote what the autosave had";
    EXPECT_TRUE(postedTitles().isEmpty()) << postedTitles().join(", ").toStdString();

    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    Flight* again = m_manager->openedFlight("edited");
    ASSERT_TRUE(again);
    EXPECT_EQ(FlightFile::editableContents(*again), edited);
    EXPECT_EQ(again->descriptor()->flight().flightName(), editedDescriptor.flightName());
    m_manager->closeAll();
}

INSTANTIATE_TEST_SUITE_P(
    FlightManagerTest, UserEditTest,
    ::testing::Values(
        UserEdit{"nothing", [](Flight&) {}},
        UserEdit{"flight_renamed",
                 [](Flight& f) {
                     FlightDescriptorData& data = f.descriptor()->editFlight();
                     data.setMission(data.inspectionName(), "Renamed", data.flightNumber(), data.missionDate());
                 }},
        UserEdit{"point_renamed", [](Flight& f) { f.pois()->pois().value("poi-1")->setName("Crack, wider"); }},
        UserEdit{"point_comment", [](Flight& f) { f.pois()->pois().value("poi-1")->setComment("right of it"); }},
        UserEdit{"point_tags", [](Flight& f) { f.pois()->pois().value("poi-1")->setTags({"concrete", "urgent"}); }},
        UserEdit{"point_criticality",
                 [](Flight& f) { f.pois()->pois().value("poi-1")->setCriticality(Criticality::High); }},
        UserEdit{"point_hidden", [](Flight& f) { f.pois()->pois().value("poi-2")->setEnabled(false); }},
        UserEdit{"point_added", [](Flight& f) { f.pois()->addPoi(new PointOfInterest("poi-3")); }},
        UserEdit{"point_removed",
                 [](Flight& f) {
                     f.pois()->removePoi("poi-2");
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 }},
        UserEdit{"snapshot_comment", [](Flight& f) { firstSnapshot(f)->setComment("seen twice"); }},
        UserEdit{"snapshot_moved", [](Flight& f) { firstSnapshot(f)->setLogTime(Time(2.5, sec, true)); }},
        UserEdit{"context_picture_added",
                 [](Flight& f) {
                     const QDir folder = QFileInfo(f.descriptor()->flight().ekvoFilePath()).dir();
                     firstSnapshot(f)->addContextPicture(folder.filePath("snapshots/poi-1-s0.png"));
                 }},
        UserEdit{"annotation_added",
                 [](Flight& f) {
                     IPicture* picture = firstPicture(f);
                     auto* point = new PointAnnotation(picture->properties());
                     point->setText(QString::number(picture->createAnnotationId()));
                     picture->addAnnotation(point);
                 }},
        UserEdit{"annotation_removed",
                 [](Flight& f) { firstPicture(f)->removeAnnotation(firstPicture(f)->annotations().first()); }},
        UserEdit{"annotation_text", [](Flight& f) { firstPicture(f)->annotations().first()->setText("A"); }},
        UserEdit{"annotation_moved",
                 [](Flight& f) {
                     qobject_cast<PointAnnotation*>(firstPicture(f)->annotations().first())->setPosition({9, 9});
                 }},
        UserEdit{"line_redrawn",
                 [](Flight& f) {
                     qobject_cast<LineAnnotation*>(firstPicture(f)->annotations().last())->setLine({0, 0, 5, 5});
                 }},
        UserEdit{"line_not_measured",
                 [](Flight& f) { qobject_cast<LineAnnotation*>(firstPicture(f)->annotations().last())->setMeasured(false); }},
        UserEdit{"brightness", [](Flight& f) { firstPicture(f)->editProperties()->setBrightness(0.25); }},
        UserEdit{"contrast", [](Flight& f) { firstPicture(f)->editProperties()->setContrast(1.5); }},
        UserEdit{"thermal_colours",
                 [](Flight& f) { firstPicture(f)->editProperties()->setThermalColorMap(ColorMap::Iron); }},
        UserEdit{"trajectory_colouring",
                 [](Flight& f) {
                     f.visualParameters()->setAutoAssociateData(false);
                     f.visualParameters()->setDataAssociatedWithTrajectory(AssociatedData::Radiation);
                 }},
        UserEdit{"radiation_bounds",
                 [](Flight& f) {
                     f.visualParameters()->editRadiationDoseRateRange().setBounds(RadiationDoseRate(0.1, uSvh, true),
                                                                                 RadiationDoseRate(2, uSvh, true));
                 }},
        UserEdit{"map_attached",
                 [](Flight& f) { f.maps()->add(new MapData("map-2", "Run 2", true, QMatrix4x4())); }},
        UserEdit{"map_removed",
                 [](Flight& f) {
                     f.maps()->remove("map-1");
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 }},
        UserEdit{"map_renamed", [](Flight& f) { f.maps()->maps().value("map-1")->setName("Run, renamed"); }},
        UserEdit{"map_hidden", [](Flight& f) { f.maps()->maps().value("map-1")->setActive(false); }},
        UserEdit{"map_moved",
                 [](Flight& f) {
                     QMatrix4x4 moved;
                     moved.translate(1, 2, 3);
                     f.maps()->maps().value("map-1")->setTransform(moved);
                 }},
        UserEdit{"cloud_hidden",
                 [](Flight& f) { f.maps()->maps().value("map-1")->pointClouds().value("cloud")->setActive(false); }}),
    [](const ::testing::TestParamInfo<UserEdit>& info) { return std::string(info.param.name); });

// A flight file opened through a symbolic link from another folder is the
// file the link leads to: its log, pictures and maps are found beside it,
// and an edit is saved there, the links left as they are.
TEST_F(FlightManagerTest, AFlightFileOpenedThroughALinkIsReadAndSavedWhereItLies)
{
    const FlightDescriptorData data = writeRichFlight(m_root, "linked");
    const QDir elsewhere(m_root.filePath("elsewhere"));
    ASSERT_TRUE(elsewhere.mkpath("."));
    // A link, and a relative link to that link.
    ASSERT_TRUE(QFile::link(data.ekvoFilePath(), elsewhere.filePath("flight.ekvo")));
    ASSERT_EQ(::symlink("flight.ekvo", QFile::encodeName(elsewhere.filePath("again.ekvo")).constData()), 0);
    const QStringList links{"again.ekvo", "flight.ekvo"};
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        ASSERT_TRUE(m_manager->openFlightByFile(elsewhere.filePath(link)));
        runTasks();
        Flight* flight = m_manager->openedFlight("linked");
        ASSERT_TRUE(flight && flight->robot()) << "the flight's log is found";
        EXPECT_EQ(flight->descriptor()->flight().ekvoFilePath(), QFileInfo(data.ekvoFilePath()).canonicalFilePath());
        EXPECT_TRUE(firstSnapshot(*flight)->isLoaded()) << "its picture is found";
        EXPECT_TRUE(flight->maps()->maps().contains("map-1"));
        flight->pois()->pois().value("poi-2")->setName("Rust, opened by " + link);

        m_manager->closeAll();
        EXPECT_EQ(m_manager->openedFlight("linked"), nullptr) << "the close was refused";
        EXPECT_TRUE(postedTitles().isEmpty()) << postedTitles().join(", ").toStdString();
        FlightFileEnvelope::Contents contents;
        ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), contents));
        EXPECT_EQ(contents.flight.value("pois")[1]["name"].toString(), "Rust, opened by " + link);
        EXPECT_EQ(elsewhere.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), links);
        for (const QString& name : links)
            EXPECT_TRUE(QFileInfo(elsewhere.filePath(name)).isSymLink());
    }
}

// Another program writes an open flight's file (it renames the flight and
// a point). When the user changed nothing, nothing is written, nothing told.
// When the user changed the flight, whatever saves it (the autosave, an
// added map, opening another file, a close from the tab, the window or a
// logout) leaves that file as the other program wrote it, saves the user's
// flight to "<name>-1.ekvo" beside it and says so, naming both; the flight
// is saved there from then on, the user told once. A file taken away is
// not made again either.
TEST_F(FlightManagerTest, AFlightFileChangedOnDiskIsNeverWrittenOver)
{
    Accounts accounts(*this);
    UserManager& users = accounts.users;
    const FlightDescriptorData other = writeFlight(m_root, "other-flight");
    struct Save
    {
        const char* way;
        std::function<void(Flight*, const QString&)> save;
        bool closes;
    };
    const QList<Save> saves{
        {"autosave", [](Flight* f, const QString&) { autosaveNow(f); }, false},
        {"map", [](Flight* f, const QString&) { f->maps()->add(new MapData("map-9", "Run", true, QMatrix4x4())); },
         false},
        {"another-file",
         [&](Flight*, const QString&) {
             ASSERT_TRUE(m_manager->openFlightByFile(other.ekvoFilePath()));
             m_manager->closeFlight(m_flights.flight("other-flight"));
         },
         false},
        {"tab", [this](Flight*, const QString& uuid) { m_manager->closeFlight(m_flights.flight(uuid)); }, true},
        {"window", [this](Flight*, const QString&) { m_manager->closeAll(); }, true},
        {"logout", [&users](Flight*, const QString&) { users.logout(); }, true},
    };
    for (const Save& save : saves) {
        for (const char* change : {"none", "edit", "removed"}) {
            SCOPED_TRACE(std::string(save.way) + " after " + change);
            // An added map is the user's change too.
            const bool renamed = QLatin1String(change) != QLatin1String("none");
            const bool edits = renamed || QLatin1String(save.way) == QLatin1String("map");
            const QString uuid = QStringLiteral("%1-%2").arg(QLatin1String(save.way), QLatin1String(change));
            const FlightDescriptorData data = writeRichFlight(m_root, uuid);
            const QString beside = QFileInfo(data.ekvoFilePath()).dir().filePath(uuid + "-1.ekvo");
            QSignalSpy loggedIn(&users, &UserManager::userLoginSuccess);
            users.login(Credentials(QStringLiteral("Ann"), QString()));
            ASSERT_TRUE(loggedIn.wait(Wait));
            ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
            runTasks();
            Flight* flight = m_manager->openedFlight(uuid);
            ASSERT_TRUE(flight && flight->robot());
            if (renamed)
                flight->pois()->pois().value("poi-2")->setName("Rust, the user's");

            // The other program's version, written as a program writes it.
            FlightFileEnvelope::Contents theirs;
            ASSERT_TRUE(FlightFileEnvelope::read(data.ekvoFilePath(), theirs));
            theirs.descriptor.setMission("Tank", "Theirs", 1, data.missionDate());
            QJsonArray pois = theirs.flight.value("pois").toArray();
            QJsonObject first = pois.at(0).toObject();
            first.insert("name", "Crack, theirs");
            pois.replace(0, first);
            theirs.flight.insert("pois", pois);
            const QByteArray theirBytes = FlightFileEnvelope::toBytes(data.ekvoFilePath(), theirs.descriptor, theirs.flight);
            if (QLatin1String(change) == QLatin1String("removed"))
                ASSERT_TRUE(QFile::remove(data.ekvoFilePath()));
            else
                ASSERT_TRUE(WholeFileWriter::writeFile(data.ekvoFilePath(), theirBytes));
            const QStringList before = coretest::folderState(QFileInfo(data.ekvoFilePath()).dir());
            const qsizetype told = posted().size();

            save.save(flight, uuid);
            EXPECT_EQ(m_manager->openedFlight(uuid) == nullptr, save.closes);
            const QList<PostedNotification> shown = posted().mid(told);
            if (QLatin1String(change) == QLatin1String("removed"))
                EXPECT_FALSE(QFileInfo::exists(data.ekvoFilePath())) << "made again";
            else
                EXPECT_EQ(readFile(data.ekvoFilePath()), theirBytes) << "written over";
            if (!edits) {
                EXPECT_EQ(coretest::folderState(QFileInfo(data.ekvoFilePath()).dir()), before) << "written";
                EXPECT_TRUE(shown.isEmpty()) << shown.value(0).title.toStdString();
            } else {
                ASSERT_EQ(shown.size(), 1);
                EXPECT_EQ(shown.at(0).title, "Flight file changed elsewhere");
                EXPECT_TRUE(shown.at(0).message.contains(data.ekvoFilePath() + " changed on disk"))
                    << shown.at(0).message.toStdString();
                EXPECT_TRUE(shown.at(0).message.contains("Your changes are saved in " + beside))
                    << shown.at(0).message.toStdString();
                FlightFileEnvelope::Contents ours;
                ASSERT_TRUE(FlightFileEnvelope::read(beside, ours));
                const QJsonArray saved = ours.flight.value("pois").toArray();
                ASSERT_GE(saved.size(), 2);
                EXPECT_EQ(saved.at(0)["name"].toString(), "Crack");
                EXPECT_EQ(saved.at(1)["name"].toString(), renamed ? "Rust, the user's" : "Rust");
                EXPECT_EQ(ours.descriptor.flightName(), uuid);
            }
            // Saved on beside it from now on, told once; the file the other
            // program wrote stays as it is.
            if (edits && !save.closes) {
                const QByteArray first = readFile(beside);
                flight->pois()->pois().value("poi-2")->setComment("and again");
                autosaveNow(flight);
                EXPECT_NE(readFile(beside), first) << "saved beside";
                EXPECT_EQ(posted().size(), told + 1);
                EXPECT_FALSE(QFileInfo::exists(QFileInfo(data.ekvoFilePath()).dir().filePath(uuid + "-2.ekvo")));
                if (QLatin1String(change) != QLatin1String("removed")) {
                    EXPECT_EQ(readFile(data.ekvoFilePath()), theirBytes) << "written over";
                }
            }
            m_manager->closeAll();
            users.logout();
        }
    }
}

// Opening a flight from the library and closing it without an edit writes
// nothing to its file, yet the library keeps when it was opened: after a
// restart the flight is listed with that time (the "last opened" order
// holds) although its file still holds an older one. The later of the two
// times is listed: another program's later writing of the file (the flight
// renamed, its time older) keeps the library's; a file that says it was
// opened later keeps its own; a file that now holds another flight is
// listed as it says.
TEST_F(FlightManagerTest, TheLastOpenedTimeOutlivesARestartWithoutAWriteOfTheFile)
{
    const QDateTime older = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    struct Case
    {
        const char* uuid;
        // What another program makes of the file after the close: none
        // when it is left alone.
        std::function<void(FlightDescriptorData&, const QDateTime& opened)> rewrite;
        // Whether the file's own time is listed, not the open's.
        bool fileTimeListed;
    };
    const QList<Case> cases{
        {"left-alone", {}, false},
        {"renamed-elsewhere",
         [&](FlightDescriptorData& data, const QDateTime&) {
             data.setMission("Tank", "Renamed elsewhere", 1, data.missionDate());
             data.setLastOpenedDateTimeUtc(older.addDays(1));
         },
         false},
        {"opened-later-elsewhere",
         [](FlightDescriptorData& data, const QDateTime& opened) {
             data.setLastOpenedDateTimeUtc(opened.addSecs(3600));
         },
         true},
        {"now-another-flight",
         [&](FlightDescriptorData& data, const QDateTime&) {
             data.setUuid("another-flight");
             data.setLastOpenedDateTimeUtc(older);
         },
         true},
    };
    QHash<QString, FlightDescriptorData> written;
    for (const Case& c : cases) {
        FlightDescriptorData data = writeFlight(m_root, c.uuid, "flight.kvn");
        ASSERT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
        data.setLastOpenedDateTimeUtc(older);
        ASSERT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data));
        ASSERT_TRUE(m_database->addFlight(data));
        written.insert(c.uuid, data);
    }
    m_manager->loadFlights();
    m_manager->waitForFlightsLoaded();

    QHash<QString, QDateTime> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const QDir folder = QFileInfo(written.value(c.uuid).ekvoFilePath()).dir();
        const QStringList before = coretest::folderState(folder);
        FlightDescriptor* listed = m_flights.flight(c.uuid);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->flight().lastOpenedDateTimeUtc(), older);
        ASSERT_TRUE(m_manager->openFlight(listed));
        runTasks();
        Flight* flight = m_manager->openedFlight(c.uuid);
        ASSERT_TRUE(flight && flight->robot());
        opened.insert(c.uuid, listed->flight().lastOpenedDateTimeUtc());
        EXPECT_GT(opened.value(c.uuid), older);
        autosaveNow(flight);
        m_manager->closeFlight(listed);
        ASSERT_FALSE(m_manager->openedFlight(c.uuid));
        runTasks();
        EXPECT_EQ(coretest::folderState(folder), before) << "the flight's folder was written";
        if (c.rewrite) {
            FlightDescriptorData theirs = written.value(c.uuid);
            c.rewrite(theirs, opened.value(c.uuid));
            ASSERT_TRUE(WholeFileWriter::writeFile(theirs.ekvoFilePath(),
                                                   FlightFileEnvelope::toBytes(theirs.ekvoFilePath(), theirs, {})));
            written.insert(c.uuid, theirs);
        }
    }
    EXPECT_TRUE(postedTitles().isEmpty()) << postedTitles().join(", ").toStdString();

    // The next start: the library and the list made anew over the same file.
    FlightDatabase library(m_databasePath);
    FlightDescriptorList toImport;
    FlightDescriptorList flights;
    FlightManager restarted(&toImport, &flights, &library, &m_scheduler, m_settings.get());
    restarted.loadFlights();
    restarted.waitForFlightsLoaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const FlightDescriptorData& file = written.value(c.uuid);
        const FlightDescriptor* listed = flights.flight(file.uuid());
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->flight().lastOpenedDateTimeUtc().toString(Qt::ISODateWithMs),
                  (c.fileTimeListed ? file.lastOpenedDateTimeUtc() : opened.value(c.uuid)).toString(Qt::ISODateWithMs));
        EXPECT_EQ(listed->flight().flightName(), file.flightName());
        FlightDescriptorData read;
        ASSERT_TRUE(FlightFile::loadFlightDescriptor(read, file.ekvoFilePath()));
        EXPECT_EQ(read.lastOpenedDateTimeUtc().toString(Qt::ISODateWithMs),
                  file.lastOpenedDateTimeUtc().toString(Qt::ISODateWithMs))
            << "the file was written";
    }
}

// A flight file the library did not list, written by another tool with no
// size of its files, is listed after the next start with the size measured
// when it was opened, though its file was not written.
TEST_F(FlightManagerTest, AnOpenedFilesSizeOutlivesARestartWithoutAWriteOfTheFile)
{
    FlightDescriptorData data = writeFlight(m_root, "sized", "flight.kvn");
    ASSERT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30));
    const QByteArray unopened = readFile(data.ekvoFilePath());
    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    FlightDescriptor* listed = m_flights.flight("sized");
    ASSERT_TRUE(listed);
    const qint64 measured = listed->flight().flightFilesSize();
    EXPECT_GT(measured, QFileInfo(data.flightLogFilePath()).size());
    m_manager->closeFlight(listed);
    runTasks();
    ASSERT_EQ(readFile(data.ekvoFilePath()), unopened) << "the file was written";

    FlightDatabase library(m_databasePath);
    FlightDescriptorList toImport;
    FlightDescriptorList flights;
    FlightManager restarted(&toImport, &flights, &library, &m_scheduler, m_settings.get());
    restarted.loadFlights();
    restarted.waitForFlightsLoaded();
    ASSERT_TRUE(flights.flight("sized"));
    EXPECT_EQ(flights.flight("sized")->flight().flightFilesSize(), measured);
}

TEST_F(FlightManagerTest, NotifierOpenAndForget)
{
    const FlightDescriptorData data = writeFlight(m_root, "by-notifier");
    ASSERT_TRUE(m_database->addFlight(data));
    m_manager->loadFlights();
    m_manager->waitForFlightsLoaded();
    emit m_notifier.openFlight(QStringLiteral("by-notifier"));
    EXPECT_TRUE(m_manager->openedFlight("by-notifier"));
    emit m_notifier.openFlight(QStringLiteral("unknown"));
    emit m_notifier.forgetFlight(data.ekvoFilePath());
    runTasks();
    EXPECT_TRUE(storedPaths().isEmpty());

    // Another notifier replaces the first, which no longer reaches the manager.
    CoreNotifier other(&m_center);
    m_manager->setNotifier(&other);
    m_manager->closeAll();
    emit m_notifier.openFlight(QStringLiteral("by-notifier"));
    EXPECT_FALSE(m_manager->openedFlight("by-notifier"));
    emit other.openFlight(QStringLiteral("by-notifier"));
    EXPECT_TRUE(m_manager->openedFlight("by-notifier"));
    runTasks();
    m_manager->setNotifier(nullptr);
}

// An older-model flight whose videos play 6 s is found, imported and listed
// again at the next start with those 6 s as its duration.
TEST_F(FlightManagerTest, AnOlderModelFlightKeepsItsVideosLength)
{
    QString error;
    ASSERT_TRUE(IngestFixture::makeModel2Drives(m_root.path(), &error)) << error.toStdString();
    const IngestFixture::Model2Flight first = IngestFixture::model2Flights().at(0);
    const QDir media(IngestFixture::mediaDrive(m_root.path()));
    const QString made = m_root.filePath(QStringLiteral("made.mp4"));
    ASSERT_TRUE(VideoFixture::makeCounterVideo(made, 3, 5, 160, 120, &error)) << error.toStdString();
    ASSERT_TRUE(IngestFixture::replaceModel2Videos(m_root.path(), 0, made, &error)) << error.toStdString();
    m_manager->findFlights({IngestFixture::logDrive(m_root.path())}, {media.path()}, false);
    runTasks();
    FlightDescriptor* found = nullptr;
    for (FlightDescriptor* descriptor : m_toImport.flights()) {
        if (descriptor->flight().flightName() == first.flightName)
            found = descriptor;
    }
    ASSERT_TRUE(found);
    const QString uuid = found->flight().uuid();
    m_manager->importFlight(found, m_settings->importFolder(), false, false);
    runTasks();
    ASSERT_TRUE(m_flights.contains(uuid));

    m_flights.remove(uuid);
    makeManager();
    m_manager->loadFlights();
    m_manager->waitForFlightsLoaded();
    ASSERT_TRUE(m_flights.contains(uuid));
    EXPECT_NEAR(m_flights.flight(uuid)->flight().duration().value(sec), 6.0, 0.01);
}
