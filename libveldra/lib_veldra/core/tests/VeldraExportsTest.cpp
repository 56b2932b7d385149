// The report, point-cloud, radiation and lidar exports of the central object,
// on a flight opened by the real flight manager (flight file, packet log,
// flight database), run by the real scheduler; what they write is read back
// by tools nobody here wrote: python-docx, poppler's pdfinfo and pdftotext,
// Python's csv module and the npm LAS reader copc.

#include "support/CoreServices.h"

#include <core/CoreTasks.h>
#include <core/Veldra.h>

#include <analytics/AnalyticsDatabase.h>
#include <ingest/FlightFileEnvelope.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <missionfixtures/FlightGenerator.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <robot/Robot.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>

using namespace korv;
using korv::testing::FlightFixture;

namespace {

// Runs a tool to its end and returns its standard output. A program that does not start, takes
// longer than 120 s, crashes or exits with a code other than 0 adds a test failure with its error
// output and yields empty bytes. The failure does not end the test, because a function that
// returns a value cannot use the ASSERT macros, so callers go on with the empty result.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << " failed: "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// Has the Python script read the file as the given kind ("docx" or "csv") and print what it found
// as JSON. Output that is no JSON object, the empty bytes of a failed run included, becomes an
// empty object: its arrays then read as empty and its numbers as 0, so the comparisons that follow
// fail instead of crashing.
QJsonObject readBack(const QString& kind, const QString& path)
{
    return QJsonDocument::fromJson(
               run(QStringLiteral(EXPORTS_DOCX_PYTHON), {QStringLiteral(EXPORTS_READ_BACK), kind, path}))
        .object();
}

// Replaces what the file held. A failed ASSERT leaves just this function and not the calling test,
// which carries on with the failure recorded; the file is closed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What the tests check of a notification, copied out when it is added, so that no check depends on
// how long the Notification object lives.
struct Posted
{
    QString title;
    QString message;
    NotificationData::Level level;
    Time timeout;
    QStringList actions;
};

/// The central object with the real flight manager, scheduler, notifier,
/// notification centre and local analytics, and one opened flight: a packet
/// log read into its drone model, lidar files beside its flight file.
class VeldraExportsTest : public ::testing::Test, protected korv::coretest::CoreServices
{
protected:
    // One task at a time, so that the start order shows the priorities.
    VeldraExportsTest() : CoreServices(1.0) {}

    // The order matters: the services exist before the central object that gets pointers to them,
    // and the notifier and the analytics are set before the flight is opened. A fatal failure here
    // makes the test body be skipped, so the tests can use m_flight without a check.
    void SetUp() override
    {
        setUpServices();
        m_veldra = std::make_unique<Veldra>(m_manager.get(), &m_scheduler, m_settings.get(), &m_center, &m_network,
                                            nullptr);
        m_veldra->setNotifier(&m_notifier);
        m_veldra->setAnalytics(m_analytics.get());
        m_veldra->setReportTemplateFile(QStringLiteral(EXPORTS_REPORT_TEMPLATE));
        m_flight = openFlight(QStringLiteral("north-7"));
        ASSERT_TRUE(m_flight);
        // Opening the flight has queued and run tasks of its own. They are dropped so that the
        // tests can count and index just the tasks they start, as the report test does when it
        // expects exactly two.
        m_tasks.clear();
        // What the exports post from here on.
        QObject::connect(&m_center, &NotificationCenter::notificationAdded, &m_center, [this](Notification* n) {
            // The actions start out empty and are filled by the loop with their titles, which is
            // the part the tests compare.
            Posted one{n->data().title(), n->data().message(), n->data().level(), n->timeout(), {}};
            for (const NotificationAction* action : n->actions())
                one.actions << action->title();
            m_posted << one;
        });
    }

    // The flights are closed while the central object still exists, and that goes before the
    // services of the base class it points to. m_flight must not be used after closeAll.
    void TearDown() override
    {
        m_manager->closeAll();
        m_veldra.reset();
    }

    /// A flight file with a packet log and lidar files, opened through the
    /// flight manager and read.
    Flight* openFlight(const QString& uuid)
    {
        // The descriptor is filled first and the files are then written at the paths read back
        // from it, so the two cannot drift apart. The flight file comes last, once what it refers
        // to is there.
        const QDir folder(m_root.filePath(uuid));
        folder.mkpath(QStringLiteral("lidar"));
        FlightDescriptorData data(uuid);
        data.setMission(QStringLiteral("Boiler hall"), QStringLiteral("Flight ") + uuid, 7,
                        QDateTime(QDate(2024, 5, 1), QTime(10, 20), Qt::UTC));
        data.setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 20), Qt::UTC));
        data.editRobot()->setRobotType(DroneSpecType::Tarvo3);
        data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
        data.setObcBagFilePath(folder.filePath(QStringLiteral("obc.bag")));
        data.setLidarMetadataFilesPaths({folder.filePath(QStringLiteral("lidar/sensor.json"))});
        data.setEkvoFilePath(folder.filePath(uuid + QStringLiteral(".ekvo")));
        // The lidar export copies this file and the sensor metadata below. Their contents do not
        // matter to the tests, which look just for the names obc.bag and sensor.json in the target
        // folder.
        writeFile(data.obcBagFilePath(), QByteArray(4096, 'b'));
        writeFile(data.lidarMetadataFilesPaths().at(0), "{\"model\": \"L1\"}\n");
        QString error;
        EXPECT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 30, &error)) << error.toStdString();
        EXPECT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data));
        EXPECT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        // Opening goes on in tasks; the flight and its drone model are looked up after these have
        // run. The checks here are EXPECT, as the function returns a value. A null flight is
        // passed on and stops the test at the ASSERT in SetUp.
        runTasks();
        Flight* flight = m_manager->openedFlight(uuid);
        EXPECT_TRUE(flight && flight->robot());
        return flight;
    }

    /// The analytics events of a name, their properties as JSON objects.
    QList<QJsonObject> events(const QString& name) const
    {
        // Matches the whole name and keeps the order of the database, so results.at(0) is the
        // first recorded event of that name. An unknown name gives an empty list, which the tests
        // catch by asserting the size before they index.
        QList<QJsonObject> found;
        for (const AnalyticsDatabase::Event& event : m_analyticsDatabase->events()) {
            if (event.name == name)
                found << event.properties;
        }
        return found;
    }

    /// A point of interest with a picture and a map with a cloud of one
    /// point: every file export has something to write.
    void addPointsOfInterestAndACloud()
    {
        // Without this content an export could fail for want of data, and the tests of bad paths
        // would pass or fail for the wrong reason.
        missionfixtures::fillFlight(*m_flight, 1, 1, QSize(64, 48));
        const QString cloud = m_root.filePath(QStringLiteral("cloud.las"));
        ASSERT_TRUE(LasLoader::encode(
            cloud, {ColoredDataPoint(QVector3D(1, 2, 3), Qt::red, 1.0f, Time(1, sec, true))}, 3, {}));
        // The map is the last constructor argument of the cloud, and the map goes to the flight's
        // maps. The cloud refers to the LAS file by path, so that file has to stay in place until
        // the export has run.
        auto* map = new MapData(QStringLiteral("map"), QStringLiteral("map"), m_root.path(), true, QMatrix4x4());
        map->addPointCloud(new PointCloudData(QStringLiteral("cloud"), QStringLiteral("cloud"), cloud, true,
                                              QMatrix4x4(), 1.0f, map));
        ASSERT_TRUE(m_flight->maps()->add(map));
    }

    // Grows over the whole test unless the test clears it, so checks after a second export look at
    // last() or clear the list first.
    QList<Posted> m_posted;
    // Holds raw pointers to members of the base class. TearDown destroys it explicitly, and as a
    // member of the derived class it would go before them in any case.
    std::unique_ptr<Veldra> m_veldra;
    // Not owned here: it is the pointer the flight manager returned for the opened flight.
    Flight* m_flight = nullptr;
};

} // namespace

// The four exports start with their identifiers and titles; one task at a
// time, they start by priority (report, point cloud and radiation at 2, the
// lidar export at 0), first in first out within one.
TEST_F(VeldraExportsTest, TasksStartByTheirPriorities)
{
    QStringList started;
    // Queues a task that does nothing but succeed. Its name is recorded when it starts, which
    // marks the place of a priority among the exports: 1 lies between the lidar export and the
    // others, 3 lies above them.
    const auto probe = [&](const QString& name, int priority) {
        const auto task = BoolTask::create([](TaskInfoPtr) { return true; });
        QObject::connect(task->info().data(), &TaskInfo::started, task.data(), [&started, name] { started << name; });
        m_scheduler.addTask(task, priority);
    };
    probe(QStringLiteral("probe 1"), 1);
    // The exports are queued in the reverse of what their priorities ask for, lidar first, so a
    // scheduler that simply kept the queue order would fail the check at the end.
    EXPECT_TRUE(m_veldra->exportLidarData(m_flight, m_root.filePath(QStringLiteral("varaziv"))));
    m_veldra->exportRadValues(m_flight, m_root.filePath(QStringLiteral("radiation.csv")));
    m_veldra->exportFilteredPoints(m_flight, m_root.filePath(QStringLiteral("points.las")), {});
    m_veldra->createDocxReport(m_flight, m_root.filePath(QStringLiteral("report.docx")));
    probe(QStringLiteral("probe 3"), 3);
    // The exports create their tasks themselves, so their start can be watched just from here on.
    // This relies on no task starting before runTasks.
    for (const TaskPtr& task : m_tasks) {
        const QString id = task->info()->id();
        // The probes have no identifier and already record their names; without this check they
        // would show up a second time as empty strings.
        if (!id.isEmpty())
            QObject::connect(task->info().data(), &TaskInfo::started, task.data(), [&started, id] { started << id; });
    }
    QStringList ids;
    QStringList titles;
    for (const TaskPtr& task : m_tasks) {
        ids << task->info()->id();
        titles << task->info()->title();
        EXPECT_TRUE(task->info()->description().isEmpty());
    }
    // This is the order of queuing, with the two probes as the empty entries at both ends. The
    // order of starting is checked after the run.
    EXPECT_EQ(ids, QStringList({"", "export_varaziv", "generate_rad_values_export", "generate_point_cloud_export",
                                "generate_report", ""}));
    EXPECT_EQ(titles, QStringList({"", "Exporting data for Varaziv Connect...",
                                   "Creating radiation values export for flight...",
                                   "Creating point cloud export for flight...", "Creating report for flight...",
                                   ""}));
    runTasks();
    // Traced by priority: probe 3 (3), then radiation, point cloud and report (2, in the order
    // they were queued), then probe 1 (1) and the lidar export (0).
    EXPECT_EQ(started, QStringList({"probe 3", "generate_rad_values_export", "generate_point_cloud_export",
                                    "generate_report", "probe 1", "export_varaziv"}));
}

// A null flight is turned down at the call itself: there is no task, no finished signal, and false
// from the one export whose return value is checked here.
TEST_F(VeldraExportsTest, NullFlightQueuesNothing)
{
    QSignalSpy finished(m_veldra.get(), &IVeldra::exportFinishedCalled);
    m_veldra->createDocxReport(nullptr, m_root.filePath(QStringLiteral("report.docx")));
    m_veldra->exportFilteredPoints(nullptr, m_root.filePath(QStringLiteral("points.las")), {});
    m_veldra->exportRadValues(nullptr, m_root.filePath(QStringLiteral("radiation.csv")));
    EXPECT_FALSE(m_veldra->exportLidarData(nullptr, m_root.filePath(QStringLiteral("varaziv"))));
    // Gives signals that were queued instead of sent directly the chance to arrive, so that the
    // spy would see a late one before it is checked to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_tasks.isEmpty());
    EXPECT_TRUE(finished.isEmpty());
}

// The report of the flight's own request, as a .docx and as a .pdf: the
// flight as it was when asked (a point added afterwards is not in it), one
// picture per point of interest; then an unwritable path fails.
TEST_F(VeldraExportsTest, ReportAsDocxAndPdf)
{
    // Three points of interest, so the three pictures expected below mean one for each point.
    missionfixtures::fillFlight(*m_flight, 3, 2, QSize(64, 48));
    const QString docx = m_root.filePath(QStringLiteral("report.docx"));
    const QString pdf = m_root.filePath(QStringLiteral("report.pdf"));
    QSignalSpy finished(m_veldra.get(), &IVeldra::exportFinishedCalled);
    // The request goes out as the flight's own signal, so this also covers the connection from an
    // opened flight to the central object. The same request serves both formats; the path's suffix
    // is the difference between the two calls.
    emit m_flight->askCreateDocxReport(m_flight, docx);
    emit m_flight->askCreateDocxReport(m_flight, pdf);
    // Both tasks exist as soon as the signals have returned, but have not run. The point added
    // next therefore falls between request and run, which is the gap the test needs.
    ASSERT_EQ(m_tasks.size(), 2);
    m_flight->pois()->addPoi(new PointOfInterest(QStringLiteral("late")));
    runTasks();

    ASSERT_EQ(finished.size(), 2);
    // The results can be compared by index because the scheduler runs one task at a time and both
    // reports have the same priority, so the .docx finishes first.
    EXPECT_EQ(finished.at(0), QVariantList({true, docx}));
    EXPECT_EQ(finished.at(1), QVariantList({true, pdf}));

    const QJsonObject doc = readBack(QStringLiteral("docx"), docx);
    QStringList paragraphs;
    for (const QJsonValue& p : doc.value(QStringLiteral("paragraphs")).toArray())
        paragraphs << p.toString();
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Inspection report: Flight north-7"))) << paragraphs.join('|').toStdString();
    for (const char* name : {"Point 0", "Point 1", "Point 2"})
        EXPECT_TRUE(paragraphs.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(doc.value(QStringLiteral("pictures")).toInt(), 3);

    const QString info = QString::fromUtf8(run(QStringLiteral(EXPORTS_PDFINFO), {pdf}));
    // The first digit must be 1 to 9, so "Pages: 0" does not match while "Pages: 12" does.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]")))) << info.toStdString();
    // The argument "-" makes pdftotext write to standard output, where run() picks the text up,
    // instead of to a file beside the PDF.
    const QString text = QString::fromUtf8(run(QStringLiteral(EXPORTS_PDFTOTEXT), {pdf, QStringLiteral("-")}));
    for (const char* expected : {"Inspection report: Flight north-7", "Boiler hall", "Point 0", "Point 2"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();

    ASSERT_EQ(m_posted.size(), 2);
    QStringList saidWhere;
    for (const Posted& one : m_posted) {
        EXPECT_EQ(one.title, "Report created");
        EXPECT_EQ(one.level, NotificationData::Information);
        EXPECT_EQ(one.actions, QStringList({"Open report"}));
        // Takes the last line of the message, which names the saved file; the lines before it are
        // not checked here.
        saidWhere << one.message.section(QLatin1Char('\n'), -1);
    }
    // Sorted so that the check does not depend on the order of the notifications. "report.docx"
    // sorts before "report.pdf", which is the order expected below.
    saidWhere.sort();
    EXPECT_EQ(saidWhere, QStringList({QStringLiteral("Saved to ") + docx, QStringLiteral("Saved to ") + pdf}));
    const QList<QJsonObject> results = events(QStringLiteral("generate_report_result"));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).value(QStringLiteral("uuid")).toString(), "north-7");
    // Would be 4 if the report had read the flight when the task ran instead of when it was asked
    // for, as the point "late" was added in between.
    EXPECT_EQ(results.at(0).value(QStringLiteral("pois")).toInt(), 3);

    m_tasks.clear();
    // The folder "missing" does not exist, and the export is expected to fail rather than to make
    // it. The finished signal still comes, with false and the path that was asked for.
    const QString nowhere = m_root.filePath(QStringLiteral("missing/report.docx"));
    m_veldra->createDocxReport(m_flight, nowhere);
    runTasks();
    ASSERT_EQ(finished.size(), 3);
    EXPECT_EQ(finished.at(2), QVariantList({false, nowhere}));
    EXPECT_EQ(m_posted.last().title, "Report creation failed");
    EXPECT_EQ(m_posted.last().level, NotificationData::Error);
    EXPECT_TRUE(m_posted.last().actions.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The radiation values of the flight's own request, read back by Python's
// csv module, equal the drone model's series as it was when asked.
TEST_F(VeldraExportsTest, RadiationCsvEqualsTheRobotsSeries)
{
    // The samples are added to whatever series the packet log gave the drone model, so the
    // expected row count is taken from the series and not from the 40.
    TimeVector<RadiationLevel>* levels = m_flight->robot()->editRadiationLevel();
    for (int i = 0; i < 40; ++i)
        levels->append(RadiationLevel(Time(0.25 * i + 1.0 / 3, sec, true),
                                      RadiationDoseRate(0.12 + std::sin(i) * 0.05, uSvh, true),
                                      RadiationDose(i * 0.0137, uSv, true)));
    // A copy, so that the sample appended after the request changes the model but not the expected
    // rows.
    const TimeVector<RadiationLevel> series = *levels;
    const QString path = m_root.filePath(QStringLiteral("radiation.csv"));
    QSignalSpy finished(m_veldra.get(), &IVeldra::exportFinishedCalled);
    emit m_flight->askExportRadValues(m_flight, path);
    // Stands for a flight that goes on while its export waits. If the task read the live series,
    // the file would have one row more than the copy.
    levels->append(RadiationLevel(Time(100, sec, true), RadiationDoseRate(9, uSvh, true), RadiationDose(9, uSv, true)));
    runTasks();

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0), QVariantList({true, path}));
    const QJsonObject csv = readBack(QStringLiteral("csv"), path);
    EXPECT_EQ(csv.value(QStringLiteral("header")).toArray(),
              QJsonArray({"time_s", "dose_rate_uSv_h", "accumulated_dose_uSv"}));
    const QJsonArray rows = csv.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), series.size());
    for (int i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonArray row = rows[i].toArray();
        // Compared exactly and without a tolerance: the text in the file has to carry enough
        // digits to restore the same double.
        EXPECT_EQ(row[0].toDouble(), series.at(i).timeStamp().value(sec));
        EXPECT_EQ(row[1].toDouble(), series.at(i).doseRate().value(uSvh));
        EXPECT_EQ(row[2].toDouble(), series.at(i).accumulatedDose().value(uSv));
    }
    ASSERT_EQ(m_posted.size(), 1);
    EXPECT_EQ(m_posted.at(0).title, "Radiation export created");
    EXPECT_EQ(m_posted.at(0).actions, QStringList({"Open radiation export"}));
    const QList<QJsonObject> results = events(QStringLiteral("generate_rad_values_export_result"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0).value(QStringLiteral("uuid")).toString(), "north-7");
    EXPECT_TRUE(results.at(0).value(QStringLiteral("metrics")).isObject());
}

// The flight's own point-cloud request: the active clouds of the active maps
// (the drone's map with recording times, the desktop engine's without),
// filtered, in one LAS file that copc reads back with the kept points'
// count and bounds; a filter that keeps nothing fails.
TEST_F(VeldraExportsTest, FilteredPointCloudReadBackByCopc)
{
    // Coordinates in whole millimetres, so that the file holds them exactly.
    const auto cloud = [](int n, float shift) {
        QList<ColoredDataPoint> points;
        for (int i = 0; i < n; ++i)
            points << ColoredDataPoint(QVector3D(shift + 0.25f * (i - n / 2), 0.5f * i, -0.125f * i), Qt::red,
                                       float(i), Time(i, sec, true));
        return points;
    };
    struct File
    {
        const char* name;
        QList<ColoredDataPoint> points;
    };
    // The first and the third cloud are to be exported. The other two would give themselves away:
    // "drone-off" lies at x of 48.75 and more, so its points would pass the filter and move the
    // bounds, and the points of "hidden", all at negative x, would still raise the count of points
    // seen.
    const File files[] = {{"drone.las", cloud(40, 0)}, {"drone-off.las", cloud(10, 50)},
                          {"desktop.las", cloud(30, 3)}, {"hidden.las", cloud(10, -50)}};
    // The clouds lie in the flight's folder, as a flight keeps its maps.
    const QDir maps(QFileInfo(m_flight->descriptor()->flight().ekvoFilePath()).dir().filePath(QStringLiteral("maps")));
    ASSERT_TRUE(maps.mkpath(QStringLiteral(".")));
    for (const File& file : files)
        ASSERT_TRUE(LasLoader::encode(maps.filePath(QString::fromLatin1(file.name)), file.points, 3, {}));
    // Adds a map whose clouds are given as pairs of file name and active flag. The source decides
    // what the filter is told about times, and map and cloud each have their own active flag, so
    // both ways of leaving a cloud out are covered.
    const auto addMap = [&](const QString& id, MapData::Source source, bool active,
                            const QList<QPair<const char*, bool>>& clouds) {
        auto* map = new MapData(id, id, maps.path(), active, QMatrix4x4());
        map->setSource(source);
        for (const auto& [name, cloudActive] : clouds)
            map->addPointCloud(new PointCloudData(QString::fromLatin1(name), QString::fromLatin1(name),
                                                  maps.filePath(QString::fromLatin1(name)), cloudActive,
                                                  QMatrix4x4(), 1.0f, map));
        ASSERT_TRUE(m_flight->maps()->add(map));
    };
    addMap(QStringLiteral("a-drone"), MapData::Lvio, true, {{"drone.las", true}, {"drone-off.las", false}});
    addMap(QStringLiteral("b-desktop"), MapData::Cartiva, true, {{"desktop.las", true}});
    addMap(QStringLiteral("c-hidden"), MapData::Lvio, false, {{"hidden.las", true}});

    // Called on the worker: keeps x >= 0 and counts the files' time flags.
    struct Seen
    {
        // Atomic because the filter counts on the worker while the test's own thread reads the
        // totals.
        std::atomic<int> withTime{0};
        std::atomic<int> withoutTime{0};
    };
    // Shared with the filter, which holds its own reference: the counters stay alive as long as
    // any copy of the filter does, wherever the task keeps it.
    const auto seen = std::make_shared<Seen>();
    const Flight::PointFilter filter = [seen](ColoredDataPoint& point, bool hasTime) {
        // Counts before deciding, so the totals are the points offered to the filter and not the
        // points kept: 40 from the drone's cloud and 30 from the desktop one.
        ++(hasTime ? seen->withTime : seen->withoutTime);
        return point.v().x() >= 0;
    };
    // The expected points, worked out with the same rule. The drone's cloud keeps i = 20 to 39,
    // which is 20 points; the desktop cloud has x = 3 + 0.25 * (i - 15), which is 0 at i = 3, so
    // it keeps 27. Together that makes 47.
    QList<ColoredDataPoint> kept;
    for (const File& file : {files[0], files[2]}) {
        for (const ColoredDataPoint& point : file.points) {
            if (point.v().x() >= 0)
                kept << point;
        }
    }

    const QString path = m_root.filePath(QStringLiteral("export/points.las"));
    // Made beforehand, since an export into a missing folder fails.
    QDir().mkpath(m_root.filePath(QStringLiteral("export")));
    QSignalSpy finished(m_veldra.get(), &IVeldra::exportFinishedCalled);
    emit m_flight->askExportFilteredPoints(m_flight, path, filter);
    runTasks();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0), QVariantList({true, path}));
    EXPECT_EQ(seen->withTime, 40);
    EXPECT_EQ(seen->withoutTime, 30);

    const QJsonObject read = QJsonDocument::fromJson(run(QStringLiteral(EXPORTS_NODE),
                                                         {QStringLiteral(EXPORTS_LASCHECK), QStringLiteral("print"), path}))
                                 .object();
    const QJsonObject header = read.value(QStringLiteral("header")).toObject();
    // The count in the header and the points actually read are checked apart, as a file could
    // state one number and hold another.
    EXPECT_EQ(header.value(QStringLiteral("pointCount")).toInt(), kept.size());
    EXPECT_EQ(read.value(QStringLiteral("points")).toArray().size(), kept.size());
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        // The bounds must be those of the kept points and not of the source clouds. For x that is
        // 0 to 6.5, where the high end comes from the desktop cloud at i = 29: 3 + 0.25 * 14.
        float low = kept.first().v()[axis];
        float high = low;
        for (const ColoredDataPoint& point : kept) {
            low = std::min(low, point.v()[axis]);
            high = std::max(high, point.v()[axis]);
        }
        EXPECT_NEAR(header.value(QStringLiteral("min")).toArray().at(axis).toDouble(), low, 1e-9);
        EXPECT_NEAR(header.value(QStringLiteral("max")).toArray().at(axis).toDouble(), high, 1e-9);
    }
    ASSERT_EQ(m_posted.size(), 1);
    EXPECT_EQ(m_posted.at(0).title, "LAS file created");
    EXPECT_TRUE(m_posted.at(0).actions.isEmpty());
    const QList<QJsonObject> results = events(QStringLiteral("generate_point_cloud_export_result"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0).value(QStringLiteral("uuid")).toString(), "north-7");
    EXPECT_EQ(results.at(0).value(QStringLiteral("metrics")).toObject().value(QStringLiteral("numPointsAfter")).toInt(),
              kept.size());

    m_tasks.clear();
    const QString none = m_root.filePath(QStringLiteral("export/none.las"));
    // Refuses each point offered, so the clouds load but nothing is left to write. That counts as
    // a failure, and no empty LAS file may be left behind.
    m_veldra->exportFilteredPoints(m_flight, none, [](ColoredDataPoint&, bool) { return false; });
    runTasks();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.at(1), QVariantList({false, none}));
    EXPECT_EQ(m_posted.last().title, "LAS file creation failed");
    EXPECT_FALSE(QFileInfo::exists(none));
}

// A report, LAS file or radiation export that could not be written is
// logged as a failure, with why, never as a file written.
TEST_F(VeldraExportsTest, AFailedFileExportIsLoggedAsAFailureWithWhy)
{
    // The flight has something to write for each case, so the missing folder is the one reason
    // left for a failure.
    addPointsOfInterestAndACloud();
    const QString nowhere = m_root.filePath(QStringLiteral("missing"));
    struct Case
    {
        const char* name;
        QString path;
        std::function<void(const QString&)> start;
        // The start of the log line for a file written, which must not appear, and below it the
        // start of the one for a failure, which must appear exactly once.
        const char* written;
        const char* failed;
    };
    const Case cases[] = {
        {"report", nowhere + QStringLiteral("/report.docx"),
         [this](const QString& path) { m_veldra->createDocxReport(m_flight, path); }, "Report written to",
         "Could not write the report to"},
        {"las", nowhere + QStringLiteral("/points.las"),
         [this](const QString& path) { m_veldra->exportFilteredPoints(m_flight, path, {}); }, "LAS file saved to",
         "Could not save the LAS file to"},
        {"radiation", nowhere + QStringLiteral("/radiation.csv"),
         [this](const QString& path) { m_veldra->exportRadValues(m_flight, path); }, "Radiation values written to",
         "Could not write the radiation values to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes last() below the task of this case. The log capture is local to the loop for the
        // same reason: lines of an earlier case cannot satisfy a later one.
        m_tasks.clear();
        veldratest::LogCapture log;
        c.start(c.path);
        runTasks();
        ASSERT_FALSE(m_tasks.isEmpty());
        // The task's own message is the measure: the log line has to end with it, so the log and
        // the task give the same reason.
        const QString why = m_tasks.last()->info()->message();
        ASSERT_FALSE(why.isEmpty());
        EXPECT_TRUE(log.find(QtInfoMsg, QString::fromLatin1(c.written)).isEmpty())
            << log.texts().join('\n').toStdString();
        const auto failed = log.find(QtWarningMsg, QString::fromLatin1(c.failed));
        ASSERT_EQ(failed.size(), 1) << log.texts().join('\n').toStdString();
        EXPECT_TRUE(failed.first().text.contains(c.path)) << failed.first().text.toStdString();
        EXPECT_TRUE(failed.first().text.endsWith(why)) << failed.first().text.toStdString();
        // The expected text comes from the system's error code, not from a literal, because its
        // wording depends on the platform and the language.
        EXPECT_TRUE(why.contains(qt_error_string(ENOENT))) << why.toStdString();
    }
}

// A report, LAS file or radiation export whose path leads to a device (a
// link to a null device of the test's own) or is a named pipe writes
// nothing there: the task fails with why, the user is told, and what stands
// there stays as it was.
TEST_F(VeldraExportsTest, AFileExportIntoADeviceOrAPipeIsRefused)
{
    addPointsOfInterestAndACloud();
    const QDir targets(m_root.filePath(QStringLiteral("targets")));
    ASSERT_TRUE(targets.mkpath(QStringLiteral(".")));
    struct Export
    {
        const char* file;
        std::function<void(const QString&)> start;
        const char* failed;
    };
    // Both report formats are listed although they start with the same call, so that writing the
    // .docx and writing the .pdf are each tried on a device and on a pipe.
    const Export exports[] = {
        {"report.docx", [this](const QString& path) { m_veldra->createDocxReport(m_flight, path); },
         "Report creation failed"},
        {"report.pdf", [this](const QString& path) { m_veldra->createDocxReport(m_flight, path); },
         "Report creation failed"},
        {"points.las", [this](const QString& path) { m_veldra->exportFilteredPoints(m_flight, path, {}); },
         "LAS file creation failed"},
        {"radiation.csv", [this](const QString& path) { m_veldra->exportRadValues(m_flight, path); },
         "Radiation export creation failed"},
    };
    const struct
    {
        veldratest::Hostile kind;
        // The task's message is expected to be the path followed directly by this text, hence the
        // space at its start.
        const char* why;
    } kinds[] = {
        {veldratest::Hostile::DeviceLink, " is a character device, not a regular file"},
        {veldratest::Hostile::Pipe, " is a named pipe, not a regular file"},
    };
    for (const auto& kind : kinds) {
        for (const Export& e : exports) {
            SCOPED_TRACE(std::string(veldratest::hostileName(kind.kind)) + " " + e.file);
            // The kind goes in front and the file name stays at the end, so each pair has a path
            // of its own and keeps the suffix, such as "report.pdf", that tells the report formats
            // apart.
            const QString path = targets.filePath(QStringLiteral("%1-%2").arg(
                QString::fromLatin1(veldratest::hostileName(kind.kind)), QString::fromLatin1(e.file)));
            // Not each system lets a test make a device node, so that kind may be skipped. A pipe
            // that cannot be made fails the test instead, which keeps it from passing with nothing
            // checked.
            if (!veldratest::makeHostile(path, kind.kind, m_root.filePath(QStringLiteral("devices")))) {
                ASSERT_EQ(kind.kind, veldratest::Hostile::DeviceLink) << "cannot be made";
                continue; // no device node can be made here
            }
            // Taken before the export and compared afterwards, to show that the link or pipe was
            // neither replaced by a regular file nor removed.
            const QString before = veldratest::describe(path);
            m_tasks.clear();
            e.start(path);
            runTasks();
            ASSERT_FALSE(m_tasks.isEmpty());
            EXPECT_EQ(m_tasks.last()->info()->result(), Tasks::Failure);
            EXPECT_EQ(m_tasks.last()->info()->message(), path + QString::fromLatin1(kind.why));
            EXPECT_EQ(m_posted.last().title, QString::fromLatin1(e.failed));
            EXPECT_EQ(veldratest::describe(path), before);
        }
    }
}

// A map of the drone's own whose cloud is a PCD file of x, y, z and colour
// (as a flight's map holds it): its points carry no recording time, so the
// time window of the 3D view keeps them all and only the height cuts; a
// window that keeps no point says so, without a word on the path.
TEST_F(VeldraExportsTest, ACloudWithoutTimesIsCutByHeightOnly)
{
    const QDir maps(QFileInfo(m_flight->descriptor()->flight().ekvoFilePath()).dir().filePath(QStringLiteral("maps")));
    ASSERT_TRUE(maps.mkpath(QStringLiteral(".")));
    // WIDTH times HEIGHT and POINTS must match the 20 lines the loop appends. The fields hold no
    // time, which is the point of the test.
    QByteArray pcd = "# .PCD v0.7\nVERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\n"
                     "WIDTH 20\nHEIGHT 1\nPOINTS 20\nDATA ascii\n";
    for (int i = 0; i < 20; ++i)
        pcd += QByteArray::number(0.5 * i) + " 1.5 " + QByteArray::number(i) + " 16711680\n";
    writeFile(maps.filePath(QStringLiteral("cloud.pcd")), pcd);
    auto* map = new MapData(QStringLiteral("drone"), QStringLiteral("drone"), maps.path(), true, QMatrix4x4());
    map->setSource(MapData::Lvio);
    map->addPointCloud(new PointCloudData(QStringLiteral("cloud"), QStringLiteral("cloud"),
                                          maps.filePath(QStringLiteral("cloud.pcd")), true, QMatrix4x4(), 1.0f, map));
    ASSERT_TRUE(m_flight->maps()->add(map));
    // As the 3D view's cut-offs filter: a time window, then the height.
    const auto cut = [](float timeMin, float timeMax, double heightMin, double heightMax) {
        return Flight::PointFilter([=](ColoredDataPoint& point, bool testTime) {
            if (testTime) {
                const float t = static_cast<float>(point.timeRecorded().value(sec));
                if (timeMin > t || t > timeMax)
                    return false;
            }
            return !(heightMin > point.v().z() || point.v().z() > heightMax);
        });
    };
    QSignalSpy finished(m_veldra.get(), &IVeldra::exportFinishedCalled);

    const QString path = m_root.filePath(QStringLiteral("cut.las"));
    // Heights 5 to 14 with both ends included leave 10 of the 20 points, which gives the count and
    // the lowest and highest z checked below. The time window of 2 to 9 s must have no effect.
    emit m_flight->askExportFilteredPoints(m_flight, path, cut(2.0f, 9.0f, 5.0, 14.0));
    runTasks();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0), QVariantList({true, path}));
    const QJsonObject header =
        QJsonDocument::fromJson(
            run(QStringLiteral(EXPORTS_NODE), {QStringLiteral(EXPORTS_LASCHECK), QStringLiteral("print"), path}))
            .object()
            .value(QStringLiteral("header"))
            .toObject();
    EXPECT_EQ(header.value(QStringLiteral("pointCount")).toInt(), 10);
    EXPECT_EQ(header.value(QStringLiteral("min")).toArray().at(2).toDouble(), 5.0);
    EXPECT_EQ(header.value(QStringLiteral("max")).toArray().at(2).toDouble(), 14.0);

    const QString none = m_root.filePath(QStringLiteral("none.las"));
    // The highest point lies at 19, so nothing falls between 50 and 60. The path itself could be
    // written, so the message must name the chosen range as the reason and not the file.
    emit m_flight->askExportFilteredPoints(m_flight, none, cut(2.0f, 9.0f, 50.0, 60.0));
    runTasks();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.at(1), QVariantList({false, none}));
    EXPECT_EQ(m_posted.last().title, "LAS file creation failed");
    EXPECT_EQ(m_posted.last().message, "No point is inside the chosen time and height");
    EXPECT_FALSE(QFileInfo::exists(none));
}

// The lidar export posts "Varaziv export result" for 60 s, kept in the
// history: "Success" at level 0 when the files were copied; at level 3 why
// it failed, in the system's words where it has them, when the copy failed
// or there was nothing to copy (the bag file gone).
TEST_F(VeldraExportsTest, LidarExportResultNotification)
{
    // Read before the cases run; it gives the path of the bag file that the last case removes.
    const FlightDescriptorData data = m_flight->descriptor()->flight();
    // A regular file where a folder is needed: making "out" below it fails with ENOTDIR, whatever
    // rights the test runs with.
    const QString blocker = m_root.filePath(QStringLiteral("a-file"));
    writeFile(blocker, "not a folder");
    struct Case
    {
        const char* name;
        QString folder;
        bool removeBag;
        bool success;
        QString message;
    };
    // The order matters: the bag file is removed for the last case and not put back, so a case
    // that needs it has to come earlier. With the bag gone the sensor file still exists, and yet
    // the result is that there is nothing to export.
    const Case cases[] = {
        {"copied", m_root.filePath(QStringLiteral("varaziv/out")), false, true, QStringLiteral("Success")},
        {"folder cannot be made", blocker + QStringLiteral("/out"), false, false,
         QStringLiteral("Failed to export LIDAR data: Cannot make the folder %1/out: %2")
             .arg(blocker, qt_error_string(ENOTDIR))},
        {"nothing to copy", m_root.filePath(QStringLiteral("varaziv/none")), true, false,
         QStringLiteral("No LIDAR data to export")},
    };
    QSignalSpy finished(m_veldra.get(), &IVeldra::lidarDataExportFinished);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeBag) {
            ASSERT_TRUE(QFile::remove(data.obcBagFilePath()));
        }
        // Tasks, notifications and signals are cleared for each case, so that the sizes of 1 below
        // count this export alone.
        m_tasks.clear();
        m_posted.clear();
        finished.clear();
        // True even for the cases that go on to fail: it says that the export was started, and the
        // outcome comes later through the signal and the notification.
        ASSERT_TRUE(m_veldra->exportLidarData(m_flight, c.folder));
        runTasks();
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.success);
        // The signal carries the folder as a QDir, so it is compared as one and not as text.
        EXPECT_EQ(finished.at(0).at(1).value<QDir>(), QDir(c.folder));
        ASSERT_EQ(m_posted.size(), 1);
        EXPECT_EQ(m_posted.at(0).title, "Varaziv export result");
        EXPECT_EQ(m_posted.at(0).message, c.message);
        EXPECT_EQ(m_posted.at(0).level, c.success ? NotificationData::Information : NotificationData::Warning);
        EXPECT_EQ(m_posted.at(0).timeout, Time(60, sec, true));
        EXPECT_TRUE(m_posted.at(0).actions.isEmpty());
        EXPECT_EQ(m_center.history().last().title(), "Varaziv export result");
        // Both files land directly in the target folder, the sensor file without the "lidar"
        // folder it came from. After a failure neither may be there, so in the last case the
        // sensor file must not have been copied alone.
        EXPECT_EQ(QFileInfo::exists(QDir(c.folder).filePath(QStringLiteral("obc.bag"))), c.success);
        EXPECT_EQ(QFileInfo::exists(QDir(c.folder).filePath(QStringLiteral("sensor.json"))), c.success);
    }
}
