// The central object over the real flight manager, scheduler, notifier,
// settings, user manager and analytics client (its event database read back
// with the sqlite3 tool), with the fake firmware update manager and drones
// built by the test robot creator and detector.

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <core/UserManager.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>

#include <analytics/AnalyticsDatabase.h>
#include <analytics/MixPanelApi.h>
#include <analytics/TaskAnalytics.h>
#include <importfakes/TestRobotStoragesManager.h>
#include <ingest/FlightFileEnvelope.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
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
#include <units/Radiation.h>
#include <unitsview/MeasurementSystemModel.h>
#include <updaterfakes/FakeUpdateManager.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/CoreServices.h"
#include "support/FlightFiles.h"
#include "support/TestFiles.h"

#include <memory>

using namespace korv;
using korv::coretest::sqliteRows;
using korv::coretest::writeFlight;

namespace {

struct UpToDateCase
{
    const char* latest;
    const char* current;
    bool upToDate;
};

class VeldraUpToDateTest : public ::testing::TestWithParam<UpToDateCase>
{
};

} // namespace

TEST_P(VeldraUpToDateTest, ComparesReleaseVersions)
{
    const UpToDateCase& row = GetParam();
    EXPECT_EQ(Veldra::isUpToDate(QString::fromUtf8(row.latest), QString::fromUtf8(row.current)), row.upToDate)
        << "latest " << row.latest << ", current " << row.current;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VeldraUpToDateTest,
    ::testing::Values(
        // Both release versions: plain text order.
        UpToDateCase{"2023.10", "2023.10", true}, UpToDateCase{"2023.10", "2023.09", false},
        UpToDateCase{"2023.10", "2023.11", true}, UpToDateCase{"2023.12.0", "2024.01.3", true},
        // Character by character: "1" precedes "9".
        UpToDateCase{"2023.10.9", "2023.10.10", false}, UpToDateCase{"2023.10.10", "2023.10.9", true},
        // A shorter prefix is the smaller text.
        UpToDateCase{"2023.10.1", "2023.10", false}, UpToDateCase{"2023.10", "2023.10.1", true},
        // Exactly one release version: it wins, whatever the texts.
        UpToDateCase{"2023.10", "2023.9", false}, UpToDateCase{"2023.9", "2023.10", true},
        UpToDateCase{"2023.10", "dev-9999", false}, UpToDateCase{"dev-build", "2000.01", true},
        // Empty texts are no release versions and the smallest text.
        UpToDateCase{"", "", true}, UpToDateCase{"2023.10", "", false}, UpToDateCase{"", "2023.10", true},
        UpToDateCase{"dev", "", false}, UpToDateCase{"", "dev", true},
        // Neither a release version: plain text order, case-sensitive.
        UpToDateCase{"1.4.0", "1.3.9", false}, UpToDateCase{"1.4.0", "1.4.0", true},
        UpToDateCase{"abc", "ABC", false}, UpToDateCase{"ABC", "abc", true}));

// The published object is null before it is set, after it is cleared and as
// soon as it is destroyed.
TEST(VeldraProviderTest, NullAfterDestruction)
{
    VeldraProvider::set(nullptr);
    EXPECT_EQ(VeldraProvider::get(), nullptr);
    auto veldra = std::make_unique<Veldra>(nullptr, nullptr, nullptr, nullptr, nullptr);
    VeldraProvider::set(veldra.get());
    EXPECT_EQ(VeldraProvider::get(), veldra.get());
    veldra.reset();
    EXPECT_EQ(VeldraProvider::get(), nullptr);

    Veldra other(nullptr, nullptr, nullptr, nullptr, nullptr);
    VeldraProvider::set(&other);
    EXPECT_EQ(VeldraProvider::get(), &other);
    VeldraProvider::set(nullptr);
    EXPECT_EQ(VeldraProvider::get(), nullptr);
}

namespace {

/// Counts the calls that reach the three operations an opened flight's
/// requests call virtually.
class RecordingVeldra : public Veldra
{
public:
    using Veldra::Veldra;

    void createDocxReport(Flight* flight, const QString& path) override
    {
        calls << QStringLiteral("report %1 %2").arg(flight->descriptor()->flight().uuid(), path);
    }
    void exportFilteredPoints(Flight* flight, const QString& path,
                              const std::function<bool(ColoredDataPoint&, bool)>& filter) override
    {
        calls << QStringLiteral("points %1 %2 %3").arg(flight->descriptor()->flight().uuid(), path).arg(bool(filter));
    }
    bool exportPointsOfInterest(Flight* flight, const QString& folder) override
    {
        calls << QStringLiteral("pois %1 %2").arg(flight->descriptor()->flight().uuid(), folder);
        return true;
    }

    QStringList calls;
};

class VeldraTest : public ::testing::Test, protected korv::coretest::CoreServices
{
protected:
    void SetUp() override
    {
        setUpServices();
        makeVeldra();
    }

    void TearDown() override
    {
        m_veldra.reset();
        MeasurementSystemModel::destroy();
    }

    void makeVeldra()
    {
        m_veldra.reset();
        m_veldra = std::make_unique<RecordingVeldra>(m_manager.get(), &m_scheduler, m_settings.get(), &m_center,
                                                     &m_network);
        m_veldra->setNotifier(&m_notifier);
    }

    /// The titles of the flight searches queued so far.
    QStringList searches() const
    {
        QStringList titles;
        for (const TaskPtr& task : m_tasks) {
            if (task->info()->id() == QLatin1String("find_flights_t3"))
                titles << task->info()->title();
        }
        return titles;
    }

    Flight* openFlight(const QString& uuid)
    {
        EXPECT_TRUE(m_manager->openFlightByFile(writeFlight(m_root, uuid).ekvoFilePath()));
        return m_manager->openedFlight(uuid);
    }

    std::unique_ptr<RecordingVeldra> m_veldra;
};

/// A robot manager over the test detector and creator; every drone it
/// connects gets the firmware version and serial number the test gave its
/// id before the central object hears of it.
class Drones
{
public:
    Drones() : m_manager(&m_detector, &m_creator)
    {
        QObject::connect(m_manager.robots(), &RobotList::robotAdded, m_manager.robots(), [this](ConnectedRobot* drone) {
            auto* model = qobject_cast<Robot*>(drone->editRobot());
            ASSERT_TRUE(model);
            model->editIdentification()->editRobot()->setFirmwareVersion(m_firmware.value(drone->id()));
            model->editIdentification()->editRobot()->setSerialNumber(QStringLiteral("T3-%1").arg(drone->id()));
            model->editFlightLogbook()->setComplete(m_complete.value(drone->id()));
        });
    }

    /// Connects drone `id` running `firmware`, its logbook already complete
    /// or not.
    ConnectedRobot* connect(int id, const QString& firmware, bool logbookComplete = false)
    {
        m_firmware.insert(id, firmware);
        m_complete.insert(id, logbookComplete);
        m_detector.fakeDetectRobot(id);
        return m_manager.robots()->robots().value(id);
    }
    void disconnect(int id) { m_detector.fakeUndetectRobot(id); }
    RobotManager* manager() { return &m_manager; }

private:
    TestRobotDetector m_detector;
    TestRobotCreator m_creator;
    RobotManager m_manager;
    QMap<int, QString> m_firmware;
    QMap<int, bool> m_complete;
};

using NotUpToDate = std::tuple<int, QString, QString>;

QList<NotUpToDate> notUpToDate(QSignalSpy& spy)
{
    QList<NotUpToDate> all;
    for (const QList<QVariant>& row : std::as_const(spy))
        all << NotUpToDate{row.at(0).toInt(), row.at(1).toString(), row.at(2).toString()};
    spy.clear();
    return all;
}

} // namespace

// Old firmware is reported only while the firmware update manager holds the
// module: at connection then, and for every listed drone (by list key, in
// key order) when the manager comes to hold it.
TEST_F(VeldraTest, OldFirmwareReportedOnlyWithTheModuleAvailable)
{
    FakeUpdateManager firmware(QStringLiteral("firmware"), QVersionNumber(), nullptr);
    firmware.setLatestVersion(QStringLiteral("2023.10"));
    Drones drones;
    m_veldra->setRobotUpdateManager(&firmware);
    m_veldra->setRobotManager(drones.manager());
    EXPECT_EQ(m_veldra->robotManager(), drones.manager());
    QSignalSpy reported(m_veldra.get(), &IVeldra::robotNotUpToDateConnected);

    drones.connect(7, QStringLiteral("2023.09"));
    drones.connect(5, QStringLiteral("2023.9"));
    drones.connect(3, QStringLiteral("2023.10"));
    drones.connect(2, QStringLiteral("2024.01.3"));
    firmware.checkUpdate();
    firmware.finishCheckUpdate();
    firmware.download();
    EXPECT_EQ(firmware.state(), IUpdateManager::DownloadModule);
    EXPECT_TRUE(reported.isEmpty()) << "no module yet";

    firmware.finishDownload();
    ASSERT_EQ(firmware.state(), IUpdateManager::ModuleAvailable);
    EXPECT_EQ(notUpToDate(reported), (QList<NotUpToDate>{{5, "2023.9", "2023.10"}, {7, "2023.09", "2023.10"}}));

    // While it holds the module, a connecting drone is checked at once.
    drones.connect(9, QString());
    drones.connect(4, QStringLiteral("2023.10.1"));
    EXPECT_EQ(notUpToDate(reported), (QList<NotUpToDate>{{9, "", "2023.10"}}));

    firmware.install();
    EXPECT_TRUE(reported.isEmpty());
    drones.connect(11, QStringLiteral("2020.01"));
    EXPECT_TRUE(reported.isEmpty()) << "installing: the module is not available";

    // A replaced manager is no longer followed.
    FakeUpdateManager other(QStringLiteral("firmware"), QVersionNumber(), nullptr);
    other.setLatestVersion(QStringLiteral("2023.12"));
    m_veldra->setRobotUpdateManager(&other);
    firmware.download();
    firmware.finishDownload();
    EXPECT_TRUE(reported.isEmpty());
    other.download();
    other.finishDownload();
    QList<int> ids;
    for (const NotUpToDate& row : notUpToDate(reported))
        ids << std::get<0>(row);
    EXPECT_EQ(ids, QList<int>({3, 4, 5, 7, 9, 11})) << "every listed drone older than 2023.12, in key order";

    // Without a firmware update manager, nothing is checked.
    m_veldra->setRobotUpdateManager(nullptr);
    other.download();
    other.finishDownload();
    drones.connect(12, QStringLiteral("2020.01"));
    EXPECT_TRUE(reported.isEmpty());
}

// A drone's flights are searched when it is import-ready: at once when it
// already is, else on each `flightImportReady`; a drone that goes is
// announced by its id.
TEST_F(VeldraTest, FlightsSearchedOnEachImportReady)
{
    Drones drones;
    m_veldra->setRobotManager(drones.manager());

    drones.connect(1, QStringLiteral("2023.10"), true);
    EXPECT_EQ(searches(), QStringList({"Searching flights on T3-1..."})) << "import-ready when added";

    ConnectedRobot* waiting = drones.connect(2, QStringLiteral("2023.10"));
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->isFlightImportReady());
    EXPECT_EQ(searches().size(), 1);

    auto* model = qobject_cast<Robot*>(waiting->editRobot());
    model->editFlightLogbook()->setComplete(true);
    EXPECT_EQ(searches(), QStringList({"Searching flights on T3-1...", "Searching flights on T3-2..."}));
    emit waiting->storages()->readyChanged();
    emit waiting->storages()->readyChanged();
    EXPECT_EQ(searches().count("Searching flights on T3-2..."), 3) << "again on every signal";

    QSignalSpy removed(m_veldra.get(), &IVeldra::robotRemoved);
    drones.disconnect(2);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 2);

    // A replaced robot manager is no longer followed; the new one is, but
    // its drones already listed are not visited.
    Drones others;
    others.connect(5, QStringLiteral("2023.10"), true);
    m_veldra->setRobotManager(others.manager());
    drones.connect(3, QStringLiteral("2023.10"), true);
    drones.disconnect(1);
    EXPECT_EQ(searches().size(), 4);
    EXPECT_EQ(removed.size(), 1);
    others.connect(6, QStringLiteral("2023.10"), true);
    EXPECT_EQ(searches().last(), "Searching flights on T3-6...");
    others.disconnect(5);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed.at(1).at(0).toInt(), 5);
    m_veldra->setRobotManager(nullptr);
    EXPECT_EQ(m_veldra->robotManager(), nullptr);
}

// From `flightOpened` to `flightClosed` an opened flight's five requests
// reach the central object, exactly once each, also after a reopening.
TEST_F(VeldraTest, ReopenedFlightRoutesEachRequestOnce)
{
    Flight* flight = openFlight(QStringLiteral("routed"));
    ASSERT_TRUE(flight);
    m_manager->closeFlight(flight->descriptor());
    EXPECT_FALSE(m_manager->openedFlight(QStringLiteral("routed")));
    ASSERT_TRUE(m_manager->openFlight(m_flights.flight(QStringLiteral("routed"))));
    flight = m_manager->openedFlight(QStringLiteral("routed"));
    ASSERT_TRUE(flight);

    emit flight->askCreateDocxReport(flight, QStringLiteral("/r.docx"));
    emit flight->askExportFilteredPoints(flight, QStringLiteral("/p.las"),
                                         [](ColoredDataPoint&, bool) { return true; });
    emit flight->askExportPointsOfInterest(flight, QStringLiteral("/pois"));
    EXPECT_EQ(m_veldra->calls,
              QStringList({"report routed /r.docx", "points routed /p.las 1", "pois routed /pois"}));

    // The two requests that reach non-virtual operations: one connection
    // each (a second removal finds none).
    EXPECT_TRUE(QObject::disconnect(flight, &Flight::askExportRadValues, m_veldra.get(), &Veldra::exportRadValues));
    EXPECT_FALSE(QObject::disconnect(flight, &Flight::askExportRadValues, m_veldra.get(), &Veldra::exportRadValues));
    EXPECT_TRUE(QObject::disconnect(flight, &Flight::askMapflight, m_veldra.get(), &Veldra::mapOpenFlightWhole));
    EXPECT_FALSE(QObject::disconnect(flight, &Flight::askMapflight, m_veldra.get(), &Veldra::mapOpenFlightWhole));

    // A closed flight's requests reach nothing (a flight of our own, as
    // the closed one is gone).
    m_veldra->calls.clear();
    Flight stray(flight->descriptor(), nullptr, nullptr);
    emit m_manager->flightOpened(&stray);
    emit m_manager->flightClosed(&stray);
    emit stray.askCreateDocxReport(&stray, QStringLiteral("/r.docx"));
    emit stray.askExportPointsOfInterest(&stray, QStringLiteral("/pois"));
    EXPECT_TRUE(m_veldra->calls.isEmpty());
    EXPECT_FALSE(QObject::disconnect(&stray, &Flight::askMapflight, m_veldra.get(), &Veldra::mapOpenFlightWhole));
}

// Logging out closes every opened flight; a replaced user manager's logout
// no longer does.
TEST_F(VeldraTest, LoggingOutClosesEveryOpenedFlight)
{
    UserManager first(nullptr);
    first.setUserFilePath(m_root.filePath(QStringLiteral("first/user.dat")));
    UserManager second(nullptr);
    second.setUserFilePath(m_root.filePath(QStringLiteral("second/user.dat")));
    m_veldra->setUserManager(&first);
    EXPECT_EQ(m_veldra->userManager(), &first);
    ASSERT_TRUE(openFlight(QStringLiteral("a")));
    ASSERT_TRUE(openFlight(QStringLiteral("b")));

    QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);
    first.logout();
    EXPECT_EQ(closed.size(), 2);
    EXPECT_TRUE(m_manager->openFlights().isEmpty());

    m_veldra->setUserManager(&second);
    ASSERT_TRUE(m_manager->openFlight(m_flights.flight(QStringLiteral("a"))));
    first.logout();
    EXPECT_EQ(m_manager->openFlights().size(), 1) << "the replaced manager";
    second.logout();
    EXPECT_TRUE(m_manager->openFlights().isEmpty());
    EXPECT_EQ(closed.size(), 3);
}

// Every task with an identifier gets a task-analytics object (its result is
// logged under that identifier when it ends); one without an identifier, or
// any task while no analytics client is set, gets none.
TEST_F(VeldraTest, TaskAnalyticsOnlyForTasksWithAnIdentifier)
{
    const auto queue = [this](const QString& id) {
        TaskPtr task = Task::create();
        task->info()->setInfo(QStringLiteral("Probe"), QString(), id, false);
        EXPECT_TRUE(m_scheduler.addTask(task));
        return task;
    };
    const TaskPtr beforeClient = queue(QStringLiteral("probe_before_client"));
    m_veldra->setAnalytics(m_analytics.get());
    EXPECT_EQ(m_veldra->analytics(), m_analytics.get());
    const TaskPtr named = queue(QStringLiteral("probe_named"));
    const TaskPtr anonymous = queue(QString());

    EXPECT_TRUE(beforeClient->findChildren<TaskAnalytics*>().isEmpty());
    EXPECT_EQ(named->findChildren<TaskAnalytics*>().size(), 1);
    EXPECT_TRUE(anonymous->findChildren<TaskAnalytics*>().isEmpty());

    for (const TaskPtr& task : {beforeClient, named, anonymous})
        task->info()->setSucceeded(QString());
    EXPECT_EQ(sqliteRows(m_analyticsDatabase->filePath(),
                         QStringLiteral("SELECT name, json_extract(properties, '$.result') FROM events ORDER BY id")),
              QStringList({"probe_named|1"}));
}

// The display units follow the core settings at construction and at once on
// every change; the analytics client records as the settings say.
TEST_F(VeldraTest, SettingsDriveUnitsAndAnalytics)
{
    m_veldra.reset();
    MeasurementSystemModel::destroy();
    m_settings->setRadiationUnit(CoreSettings::Rem);
    m_settings->setMeasurementSystem(MeasurementSystem::Imperial);
    makeVeldra();
    EXPECT_EQ(MeasurementSystemModel::radiationDoseRateUnit(), mremh);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseUnit(), mrem);
    EXPECT_EQ(MeasurementSystemModel::system(), MeasurementSystem::Imperial);

    QSignalSpy rateChanged(MeasurementSystemModel::instance(), &MeasurementSystemModel::radiationDoseRateUnitChanged);
    QSignalSpy doseChanged(MeasurementSystemModel::instance(), &MeasurementSystemModel::radiationDoseUnitChanged);
    m_settings->setRadiationUnit(CoreSettings::Sievert);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseRateUnit(), uSvh);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseUnit(), uSv);
    m_settings->setRadiationUnit(CoreSettings::Rem);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseRateUnit(), mremh);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseUnit(), mrem);
    EXPECT_EQ(rateChanged.size(), 2);
    EXPECT_EQ(doseChanged.size(), 2);
    m_settings->setMeasurementSystem(MeasurementSystem::Metric);
    EXPECT_EQ(MeasurementSystemModel::system(), MeasurementSystem::Metric);

    // The client takes the setting when it is set and on every change.
    m_settings->setAnalytics(false);
    m_veldra->setAnalytics(m_analytics.get());
    EXPECT_FALSE(m_analytics->isEnabled());
    m_settings->setAnalytics(true);
    EXPECT_TRUE(m_analytics->isEnabled());
    m_veldra->logAnalytics(QStringLiteral("probe_event"), {{"x", 1}});
    m_settings->setAnalytics(false);
    m_veldra->logAnalytics(QStringLiteral("probe_dropped"), {});
    EXPECT_EQ(sqliteRows(m_analyticsDatabase->filePath(), QStringLiteral("SELECT name FROM events")),
              QStringList({"probe_event"}));
    m_veldra->setAnalytics(nullptr);
    m_veldra->logAnalytics(QStringLiteral("probe_nowhere"), {});
    m_settings->setAnalytics(true);
    EXPECT_FALSE(m_analytics->isEnabled()) << "a client no longer set is left alone";
}

// The notifier's two user requests are relayed; a replaced notifier's are
// not, and setting the same one again relays once.
TEST_F(VeldraTest, NotifierRequestsRelayed)
{
    QSignalSpy open(m_veldra.get(), &IVeldra::askOpenFile);
    QSignalSpy relocate(m_veldra.get(), &IVeldra::askRelocateFlight);
    m_veldra->setNotifier(&m_notifier);
    EXPECT_EQ(m_veldra->notifier(), &m_notifier);
    emit m_notifier.openReadableFile(QStringLiteral("/report.docx"));
    emit m_notifier.relocateFlight(QStringLiteral("/old.ekvo"));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), "/report.docx");
    ASSERT_EQ(relocate.size(), 1);
    EXPECT_EQ(relocate.at(0).at(0).toString(), "/old.ekvo");

    CoreNotifier other(&m_center);
    m_veldra->setNotifier(&other);
    emit m_notifier.openReadableFile(QStringLiteral("/x"));
    emit m_notifier.relocateFlight(QStringLiteral("/y"));
    EXPECT_EQ(open.size(), 1);
    EXPECT_EQ(relocate.size(), 1);
    emit other.openReadableFile(QStringLiteral("/z"));
    EXPECT_EQ(open.size(), 2);
    m_veldra->setNotifier(nullptr);
    emit other.openReadableFile(QStringLiteral("/z"));
    EXPECT_EQ(open.size(), 2);
}

// What the central object was given, and the stores that do nothing else.
TEST_F(VeldraTest, HandsOutItsServices)
{
    EXPECT_EQ(m_veldra->tasks(), &m_scheduler);
    EXPECT_EQ(m_veldra->notifications(), &m_center);
    EXPECT_EQ(m_veldra->coreSettings(), m_settings.get());
    EXPECT_EQ(m_veldra->flightManager(), m_manager.get());
    EXPECT_EQ(m_veldra->userManager(), nullptr);
    EXPECT_EQ(m_veldra->updateManager(), nullptr);
    EXPECT_EQ(m_veldra->analytics(), nullptr);
    EXPECT_EQ(m_veldra->flightMapperFactory(), nullptr);
    EXPECT_FALSE(m_veldra->isMappingEngineUpdated());
    EXPECT_TRUE(m_veldra->reportTemplateFile().isEmpty());
    FakeUpdateManager application(QStringLiteral("application"), QVersionNumber(1, 0), nullptr);
    m_veldra->setUpdateManager(&application);
    EXPECT_EQ(m_veldra->updateManager(), &application);
    m_veldra->setReportTemplateFile(QStringLiteral("/templates/report_template.dfw"));
    EXPECT_EQ(m_veldra->reportTemplateFile(), "/templates/report_template.dfw");
    EXPECT_EQ(IVeldra::MappingQueue, "mapping");
    EXPECT_EQ(QMetaType::fromName("korv::MeasurementSystem::Type"), QMetaType::fromType<MeasurementSystem::Type>());
}
