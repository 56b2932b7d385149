// The root model over the real central object, flight manager, flight
// database (SQLite), scheduler and notification centre on temporary
// folders, with drones from the test detector and creator, the scripted
// update manager and the fake "shutdown" first on PATH.

#include <lumerisitems/StartupPopupModel.h>
#include <lumerisitems/TaskSchedulerModel.h>
#include <lumerisitems/UserLoginModel.h>
#include <lumerisitems/VeldraModel.h>

#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/FlightItemModel.h>
#include <lumerismodel/FlightListModel.h>
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightModelFactory.h>
#include <lumerismodel/FlightOpenModel.h>
#include <lumerismodel/RobotListModel.h>
#include <lumerismodel/Tarvo2FlightImporterModel.h>
#include <lumerismodel/Tarvo3FlightImporterModel.h>

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>
#include <ingest/FlightFileEnvelope.h>
#include <coretools/SystemInfo.h>
#include <cvcodecs/CvCodecs.h>
#include <mappingfixtures/FlightFixture.h>
#include <missionfixtures/FlightGenerator.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <robotlinkfakes/TestRobotCreator.h>
#include <robotlinkfakes/TestRobotDetector.h>
#include <shutdownfake/FakeShutdown.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <videodeckmodel/FlightVideoModel.h>
#include <updaterfakes/FakeUpdateManager.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <veldratest/HangGuard.h>
#include <veldratest/HostileFiles.h>

#include "../../tests/OpenableFlights.h"
#include "../../tests/TaskRecorder.h"

#include <memory>

using namespace korv;

namespace {

constexpr int Wait = 60000;
constexpr int FlightCount = 2;

/// Drones connected by hand through the test detector.
struct Drones
{
    TestRobotDetector detector;
    TestRobotCreator creator;
    RobotManager manager{&detector, &creator};
};

class VeldraModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path());
        m_database = std::make_unique<FlightDatabase>(m_root.filePath(QStringLiteral("db/flights.sqlite")));
        korv::testing::writeOpenableFlights(m_root, FlightCount, m_database.get(), m_uuids);
        if (HasFatalFailure())
            return;
        m_manager = std::make_unique<FlightManager>(&m_toImport, &m_flights, m_database.get(), &m_scheduler,
                                                    &m_settings);
        m_manager->loadFlights();
        m_manager->waitForFlightsLoaded();
        ASSERT_EQ(m_flights.flights().size(), FlightCount);
        m_veldra = std::make_unique<Veldra>(m_manager.get(), &m_scheduler, &m_settings, &m_center, &m_network);
        m_recorder = std::make_unique<korv::testing::TaskRecorder>(m_scheduler);
    }

    void TearDown() override
    {
        m_manager->closeAll();
        ASSERT_TRUE(m_recorder->runAll(Wait));
    }

    bool open(const QString& uuid) { return m_manager->openFlight(m_flights.flight(uuid)); }

    /// Opens the flight and makes its tab's model, as the program does (the
    /// root model reads the videos ahead as the flight opens); null when
    /// either fails.
    FlightModel* openInTab(const QString& uuid, QObject* tab)
    {
        return open(uuid) ? FlightModelFactory::get()->create(uuid, tab) : nullptr;
    }

    QString firstVideo(const QString& uuid) const
    {
        return m_flights.flight(uuid)->flight().videoFilesPaths().first();
    }

    static QStringList rows(const FlightListModel& list)
    {
        QStringList uuids;
        const QAbstractItemModel* model = list.model();
        for (int row = 0; row < model->rowCount(); ++row)
            uuids << model->index(row, 0).data(FlightItemModel::UuidRole).toString();
        return uuids;
    }

    QTemporaryDir m_dir;
    QDir m_root;
    QStringList m_uuids;
    QNetworkAccessManager m_network;
    std::unique_ptr<FlightDatabase> m_database;
    CoreSettings m_settings{QStringLiteral("/imports")};
    FlightDescriptorList m_toImport;
    FlightDescriptorList m_flights;
    NotificationCenter m_center;
    TaskScheduler m_scheduler{8.0};
    std::unique_ptr<korv::testing::TaskRecorder> m_recorder;
    std::unique_ptr<FlightManager> m_manager;
    std::unique_ptr<Veldra> m_veldra;
};

// Without a central object the lists are empty, the scheduler and popup
// models missing, every create and query answers null, false, 0 or empty,
// the actions do nothing and no signal goes out.
TEST(VeldraModelInertTest, WithoutCentralObjectEverythingIsInert)
{
    VeldraProvider::set(nullptr);
    VeldraModel model;
    QSignalSpy any(&model, &VeldraModel::flightOpened);
    ASSERT_TRUE(model.flights());
    ASSERT_TRUE(model.flightsOpened());
    EXPECT_EQ(model.flightsOpened()->model()->rowCount(), 0);
    EXPECT_FALSE(model.tasks());
    EXPECT_FALSE(model.popup());
    QObject parent;
    EXPECT_FALSE(model.createTarvo2ImporterModel(&parent));
    EXPECT_FALSE(model.createTarvo3ImporterModel(&parent));
    EXPECT_FALSE(model.createNotifyModel(&parent));
    EXPECT_FALSE(model.createNotificationsHistoryModel(&parent));
    EXPECT_FALSE(model.createUserLogin(&parent));
    EXPECT_FALSE(model.createRobotListModel(&parent));
    EXPECT_TRUE(parent.children().isEmpty());
    EXPECT_EQ(model.robotsCount(), 0);
    EXPECT_FALSE(model.hasPendingUpdates());
    EXPECT_TRUE(model.releaseNotes().isEmpty());
    EXPECT_TRUE(model.newVersion().isEmpty());
    EXPECT_EQ(model.mappingEnvSate(), EnvForMapping::EnvForMappingState(0));
    EXPECT_EQ(model.property("mappingEnvSate").toInt(), 0);
    EXPECT_FALSE(model.automaticEnvironmentSetupAvailable());
    EXPECT_FALSE(model.setupEnvironmentForMapping());
    FlightDescriptorModel descriptor;
    EXPECT_FALSE(model.isOpen(&descriptor));
    model.openFlight(QStringLiteral("/nowhere/flight.ekvo"));
    model.mapFlight(QStringLiteral("uuid"), 0, 10, 1, false, false);
    model.exportLidarData(nullptr, QStringLiteral("/nowhere"));
    model.relocateFlight(QStringLiteral("/a.ekvo"), QStringLiteral("/b.ekvo"));
    model.update();
    EXPECT_EQ(any.count(), 0);
}

// The QML constructor takes the published central object; every create
// call gives a model owned by the parent passed.
TEST_F(VeldraModelTest, BuildsOverThePublishedCentralObject)
{
    Drones drones;
    m_veldra->setRobotManager(&drones.manager);
    VeldraProvider::set(m_veldra.get());
    VeldraModel model;
    VeldraProvider::set(nullptr);
    ASSERT_TRUE(model.tasks());
    ASSERT_TRUE(model.popup());
    EXPECT_EQ(model.tasks()->parent(), &model);
    EXPECT_EQ(model.popup()->parent(), &model);
    EXPECT_EQ(model.flights()->parent(), &model);
    EXPECT_EQ(model.flightsOpened()->parent(), &model);

    QPointer<QObject> created[6];
    {
        QObject parent;
        created[0] = model.createTarvo2ImporterModel(&parent);
        created[1] = model.createTarvo3ImporterModel(&parent);
        created[2] = model.createNotifyModel(&parent);
        created[3] = model.createNotificationsHistoryModel(&parent);
        created[4] = model.createUserLogin(&parent);
        created[5] = model.createRobotListModel(&parent);
        for (const QPointer<QObject>& each : created) {
            ASSERT_TRUE(each);
            EXPECT_EQ(each->parent(), &parent);
        }
        QAbstractItemModelTester robotsTester(qobject_cast<QAbstractItemModel*>(created[5].data()),
                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    for (const QPointer<QObject>& each : created)
        EXPECT_FALSE(each) << "dies with the parent passed";
}

// A flight opened twice emits `flightAlreadyOpened` once and adds one
// row; `flightOpened` goes out before the row is there; closing removes the
// row and reopening adds it again.
TEST_F(VeldraModelTest, OpenedFlightsFollowTheManager)
{
    VeldraModel model(m_veldra.get(), nullptr);
    QAbstractItemModelTester tester(model.flightsOpened()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString uuid = m_uuids.at(1);
    QSignalSpy already(&model, &VeldraModel::flightAlreadyOpened);
    QStringList rowsAtSignal;
    QStringList opened;
    QObject::connect(&model, &VeldraModel::flightOpened, &model, [&](const QString& uid) {
        opened << uid;
        rowsAtSignal = rows(*model.flightsOpened());
    });

    ASSERT_TRUE(open(uuid));
    EXPECT_EQ(opened, QStringList({uuid}));
    EXPECT_TRUE(rowsAtSignal.isEmpty()) << "the signal goes out before the row is added";
    EXPECT_EQ(rows(*model.flightsOpened()), QStringList({uuid}));
    FlightDescriptorModel descriptor(m_flights.flight(uuid), nullptr);
    EXPECT_TRUE(model.isOpen(&descriptor));
    {
        // The root model handed the central object to the flight tabs' factory.
        QObject tab;
        FlightModel* flightModel = FlightModelFactory::get()->create(uuid, &tab);
        ASSERT_NE(flightModel, nullptr);
        EXPECT_EQ(flightModel->parent(), &tab);
    }

    open(uuid);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(already.count(), 1);
    EXPECT_EQ(already.at(0).at(0).toString(), uuid);
    EXPECT_EQ(rows(*model.flightsOpened()), QStringList({uuid}));

    m_manager->closeFlight(m_flights.flight(uuid));
    EXPECT_TRUE(rows(*model.flightsOpened()).isEmpty());
    EXPECT_FALSE(model.isOpen(&descriptor));

    ASSERT_TRUE(open(uuid));
    EXPECT_EQ(opened, QStringList({uuid, uuid}));
    EXPECT_EQ(rows(*model.flightsOpened()), QStringList({uuid}));
    EXPECT_EQ(already.count(), 1);
}

// A flight whose video is a named pipe opens and its tab's model is made
// at once, as the program does it (the root model reads the videos ahead
// when the flight opens, then the tab makes its model): nothing waits for a
// writer, and the player has no video.
TEST_F(VeldraModelTest, AFlightWhoseVideoIsANamedPipeOpensWithoutWaiting)
{
    VeldraModel model(m_veldra.get(), nullptr);
    const QString video = firstVideo(m_uuids.at(0));
    ASSERT_TRUE(veldratest::makeHostile(video, veldratest::Hostile::Pipe));

    veldratest::HangGuard guard({video});
    QObject tab;
    FlightModel* flightModel = openInTab(m_uuids.at(0), &tab);
    ASSERT_NE(flightModel, nullptr);
    CvCodecs::videoPool()->waitForDone(Wait);
    QCoreApplication::processEvents();
    EXPECT_TRUE(guard.done()) << "the named pipe was opened: the open waited for a writer";
    EXPECT_EQ(flightModel->video()->duration(), 0.0);
}

// A video that cannot be read (a file that is no video, a named pipe) is left
// out of the flight's player, and the user is told which file and why, once
// for the tab that reads it.
TEST_F(VeldraModelTest, AnUnreadableVideoIsLeftOutAndTold)
{
    CoreNotifier notifier(&m_center);
    m_veldra->setNotifier(&notifier);
    VeldraModel model(m_veldra.get(), nullptr);
    const struct
    {
        const char* name;
        bool pipe;
        const char* reason;
    } cases[] = {
        {"not a video", false, " cannot be read as a video"},
        {"named pipe", true, " is a named pipe, not a regular file"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString uuid = m_uuids.at(i);
        const QString video = firstVideo(uuid);
        if (cases[i].pipe) {
            ASSERT_TRUE(veldratest::makeHostile(video, veldratest::Hostile::Pipe));
        }
        veldratest::HangGuard guard({video});
        QObject tab;
        FlightModel* flightModel = openInTab(uuid, &tab);
        ASSERT_NE(flightModel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_center.notifications().isEmpty(); }, Wait));
        EXPECT_TRUE(guard.done());
        ASSERT_EQ(m_center.notifications().size(), 1);
        const NotificationData shown = m_center.notifications().first()->data();
        EXPECT_EQ(shown.title(), "Files left out");
        EXPECT_TRUE(shown.message().contains(m_flights.flight(uuid)->flight().flightDisplay()))
            << shown.message().toStdString();
        EXPECT_TRUE(shown.message().contains(video + QLatin1String(cases[i].reason))) << shown.message().toStdString();
        EXPECT_EQ(flightModel->video()->duration(), 0.0);
        m_center.notifications().first()->setAcked(true);
        m_manager->closeAll();
    }
}

// A point cloud whose file is read when the tab shows the map and does not
// read (a line past the bound, fewer points than its header says) is told,
// naming the file and why; the flight's other cloud is shown.
TEST_F(VeldraModelTest, APointCloudThatDoesNotReadIsTold)
{
    CoreNotifier notifier(&m_center);
    m_veldra->setNotifier(&notifier);
    VeldraModel model(m_veldra.get(), nullptr);
    const FlightDescriptorData data = m_flights.flight(m_uuids.at(0))->flight();
    const QDir folder = QFileInfo(data.ekvoFilePath()).dir();
    const auto write = [&folder](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QLatin1String(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write("good.pcd", "DATA ascii\n1 2 3 0\n"));
    ASSERT_TRUE(write("long.pcd", "DATA ascii\n" + QByteArray(70000, '1') + "\n"));
    ASSERT_TRUE(write("short.pcd", "POINTS 1000\nDATA ascii\n1 2 3 0\n"));
    const auto cloud = [](const char* file) { return QJsonObject{{"id", file}, {"name", file}, {"file", file}}; };
    const QJsonObject map{{"id", "map-1"},
                          {"name", "Run"},
                          {"point_clouds", QJsonArray{cloud("good.pcd"), cloud("long.pcd"), cloud("short.pcd")}}};
    ASSERT_TRUE(write(qPrintable(QFileInfo(data.ekvoFilePath()).fileName()),
                      FlightFileEnvelope::toBytes(data.ekvoFilePath(), data, QJsonObject{{"maps", QJsonArray{map}}})));

    QObject tab;
    FlightModel* flightModel = openInTab(m_uuids.at(0), &tab);
    ASSERT_NE(flightModel, nullptr);
    const auto told = [this](const QString& text) {
        for (const QSharedPointer<Notification>& one : m_center.notifications()) {
            if (one->data().title() == QLatin1String("Files left out") && one->data().message().contains(text))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return told(folder.filePath("long.pcd") + ": line too long"); }, Wait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return told(folder.filePath("short.pcd")); }, Wait));
    EXPECT_FALSE(told(QStringLiteral("good.pcd")));
    EXPECT_TRUE(told(data.flightDisplay()));
}

// `robotsCount` is 0 before a drone connects and follows every add and
// remove, each with one `robotsCountChanged`; `robotRemoved` is relayed.
TEST_F(VeldraModelTest, RobotsCountFollowsTheDrones)
{
    Drones drones;
    m_veldra->setRobotManager(&drones.manager);
    VeldraModel model(m_veldra.get(), nullptr);
    QSignalSpy changed(&model, &VeldraModel::robotsCountChanged);
    QSignalSpy removed(&model, &VeldraModel::robotRemoved);
    EXPECT_EQ(model.robotsCount(), 0);

    struct Step
    {
        bool connect;
        int id;
        int count;
    };
    const Step steps[] = {{true, 1, 1}, {true, 2, 2}, {false, 1, 1}, {true, 3, 2}, {false, 3, 1}, {false, 2, 0}};
    int notified = 0;
    for (const Step& step : steps) {
        if (step.connect)
            drones.detector.fakeDetectRobot(step.id);
        else
            drones.detector.fakeUndetectRobot(step.id);
        EXPECT_EQ(model.robotsCount(), step.count) << step.id;
        EXPECT_EQ(changed.count(), ++notified) << step.id;
    }
    ASSERT_EQ(removed.count(), 3);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
}

// The update properties are read from the manager, but QML hears of a
// change only when a check has finished.
TEST_F(VeldraModelTest, UpdatePropertiesChangeOnlyAfterACheck)
{
    FakeUpdateManager application(QStringLiteral("application"), QVersionNumber(1, 0), nullptr);
    m_veldra->setUpdateManager(&application);
    VeldraModel model(m_veldra.get(), nullptr);
    QSignalSpy changed(&model, &VeldraModel::updateChanged);
    EXPECT_TRUE(model.newVersion().isEmpty());

    application.setLatestVersion(QStringLiteral("2.0"));
    application.setReleaseNotes({QStringLiteral("faster"), QStringLiteral("safer")});
    application.checkUpdate();
    EXPECT_EQ(changed.count(), 0);
    application.finishCheckUpdate();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(model.newVersion(), "2.0");
    EXPECT_EQ(model.releaseNotes(), QStringList({"faster", "safer"}));
    EXPECT_EQ(model.hasPendingUpdates(), !application.upToDate());
}

// A relocation request for a file whose folder is gone gives the file's
// name and the URL of the nearest folder that still exists.
TEST_F(VeldraModelTest, RelocationStartsInTheNearestExistingFolder)
{
    VeldraModel model(m_veldra.get(), nullptr);
    QSignalSpy ask(&model, &VeldraModel::askRelocateFlight);
    ASSERT_TRUE(m_root.mkpath(QStringLiteral("library/2024")));
    const QString gone = m_root.filePath(QStringLiteral("library/2024/moved/deeper/flight-7.ekvo"));

    emit m_veldra->askRelocateFlight(gone);
    ASSERT_EQ(ask.count(), 1);
    EXPECT_EQ(ask.at(0).at(0).toString(), gone);
    EXPECT_EQ(ask.at(0).at(1).toString(), "flight-7.ekvo");
    EXPECT_EQ(ask.at(0).at(2).toUrl(), QUrl::fromLocalFile(m_root.filePath(QStringLiteral("library/2024"))));
}

// The restart runs "shutdown /r /f /t 0" once (the fake one, first on PATH).
TEST(VeldraModelRestartTest, RebootRunsShutdownWithItsArguments)
{
    korv::testing::FakeShutdown shutdown;
    ASSERT_TRUE(shutdown.isValid());
    VeldraModel model(nullptr, nullptr);
    model.rebootComputer();
    EXPECT_EQ(shutdown.calls(), QStringList({"/r /f /t 0"}));
}

TEST(VeldraModelRestartTest, WindowsVersionComesFromTheSystemInformation)
{
    const QByteArray saved = qgetenv(SystemInfo::windowsVersionVariable);
    const bool wasSet = qEnvironmentVariableIsSet(SystemInfo::windowsVersionVariable);
    qputenv(SystemInfo::windowsVersionVariable, "10.0.22631");
    VeldraModel model(nullptr, nullptr);
    EXPECT_EQ(model.currentWindowsVersion(), "10.0.22631");
    EXPECT_EQ(model.property("currentWindowsVersion").toString(), "10.0.22631");
    if (wasSet)
        qputenv(SystemInfo::windowsVersionVariable, saved);
    else
        qunsetenv(SystemInfo::windowsVersionVariable);
}

} // namespace
