// The flight model's lidar export through the real central object: the
// flight is closed and its tab's model destroyed while the export runs; the
// LAS file, read back by the npm reader copc, holds the points within the
// cut-offs of the moment the export was asked for.

#include "support/CoreServices.h"

#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightModelFactory.h>

#include <core/Veldra.h>
#include <ingest/FlightFileEnvelope.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/MapManager.h>
#include <robot/Robot.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <viewer/Viewer3dModel.h>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <memory>

using namespace korv;

namespace {

// Runs one export from start to finish against a real Veldra. SetUp() writes a flight to disk,
// opens it through the manager and gives it a map whose points are also kept in memory. The test
// counts the points it expects from that list, asks for the export, takes away the flight and its
// model, and only then runs the tasks and reads the file back. The order matters: the count needs
// the robot's offset and the viewer's bounds, both out of reach once the model is gone.
class FlightModelExportTest : public ::testing::Test, protected coretest::CoreServices
{
protected:
    void SetUp() override
    {
        setUpServices();
        m_veldra = std::make_unique<Veldra>(m_manager.get(), &m_scheduler, m_settings.get(), &m_center, &m_network,
                                            nullptr);
        m_veldra->setNotifier(&m_notifier);
        // The factory is reached through a global accessor and outlives the test, so TearDown()
        // must take this pointer back.
        FlightModelFactory::get()->setVeldra(m_veldra.get());

        const QDir folder(m_root.filePath(m_uuid));
        ASSERT_TRUE(folder.mkpath(QStringLiteral("maps")));
        FlightDescriptorData data(m_uuid);
        data.setMission(QStringLiteral("Hall"), QStringLiteral("Flight"), 1, QDateTime());
        data.setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 20), Qt::UTC));
        data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
        data.setEkvoFilePath(folder.filePath(m_uuid + QStringLiteral(".ekvo")));
        QString error;
        ASSERT_TRUE(korv::testing::FlightFixture::writePacketLog(data.flightLogFilePath(), 30, &error))
            << error.toStdString();
        // Log and flight file must both be on disk before the flight is opened from them.
        ASSERT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data));
        ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        runTasks();
        m_tasks.clear();
        Flight* flight = m_manager->openedFlight(m_uuid);
        // The test body reads the robot's video offset without a check of its own, so a flight
        // opened without a robot has to stop here.
        ASSERT_TRUE(flight && flight->robot());

        // A drone map of 41 points, point i at height 0.25 i m, recorded at i s.
        for (int i = 0; i <= 40; ++i)
            m_points << ColoredDataPoint(QVector3D(0.5f * i, 1.0f, 0.25f * i), Qt::red, 0.0f, Time(i, sec, true));
        const QString cloud = folder.filePath(QStringLiteral("maps/drone.las"));
        // The cloud below refers to this file by path, so it is written first.
        ASSERT_TRUE(LasLoader::encode(cloud, m_points, 3, {}));
        auto* map = new MapData(QStringLiteral("drone"), QStringLiteral("drone"), folder.filePath(QStringLiteral("maps")),
                                true, QMatrix4x4());
        map->setSource(MapData::Lvio);
        map->addPointCloud(
            new PointCloudData(QStringLiteral("cloud"), QStringLiteral("cloud"), cloud, true, QMatrix4x4(), 1.0f, map));
        ASSERT_TRUE(flight->maps()->add(map));
    }

    void TearDown() override
    {
        // Order matters: the factory drops its pointer while the object still exists, and the
        // flights close before Veldra is destroyed.
        FlightModelFactory::get()->setVeldra(nullptr);
        m_manager->closeAll();
        m_veldra.reset();
    }

    // Serves as folder name, file name and the key under which the opened flight is looked up.
    const QString m_uuid = QStringLiteral("hall-1");
    // The same points as in the LAS file, kept so that the expected count doesn't depend on
    // reading it.
    QList<ColoredDataPoint> m_points;
    std::unique_ptr<Veldra> m_veldra;
};

TEST_F(FlightModelExportTest, ClosingTheFlightDuringAnExportKeepsItsCutoffs)
{
    // Stands for the tab: destroying it destroys the model, and `viewer` must not be used
    // afterwards.
    auto view = std::make_unique<QObject>();
    FlightModel* model = FlightModelFactory::get()->create(m_uuid, view.get());
    ASSERT_NE(model, nullptr);
    Viewer3dModel* viewer = model->viewer3d();
    // The scene reads its cloud on a worker: the height cut-offs in metres
    // need its bounds.
    if (viewer->isLoading()) {
        QSignalSpy loaded(viewer, &Viewer3dModel::loadingChanged);
        ASSERT_TRUE(loaded.wait(60000));
    }
    // The signal only tells that loading changed, so the state itself is checked too.
    ASSERT_FALSE(viewer->isLoading());
    const float offset = float(model->flight()->robot()->videoOffset().value(sec));
    viewer->setCutoffTimeMinSec(4.0);
    viewer->setCutoffTimeMaxSec(30.0);
    viewer->setCutoffHeightMin(2.0);
    viewer->setCutoffHeightMax(8.0);
    // Read back, so that the count uses the bounds the viewer really holds.
    const double low = viewer->cutoffHeightMin();
    const double high = viewer->cutoffHeightMax();
    int expected = 0;
    // Time cut-offs are in video time and points in log time, hence the added offset; both ends
    // are inclusive. With an offset of 0, times keep points 4 to 30 and heights 2 m to 8 m keep
    // points 8 to 32, so 23 points (8 to 30) remain.
    for (const ColoredDataPoint& point : std::as_const(m_points)) {
        const float t = float(point.timeRecorded().value(sec));
        const double z = point.v().z();
        if (4.0f + offset <= t && t <= 30.0f + offset && low <= z && z <= high)
            ++expected;
    }
    // An empty or unfiltered export must not be able to match the expected count.
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, m_points.size());

    const QString path = m_root.filePath(QStringLiteral("points.las"));
    QSignalSpy finished(m_veldra.get(), &IVeldra::exportFinishedCalled);
    m_scheduler.start();
    model->exportFilteredPointCloud(path);
    // Meanwhile the user widens the cut-offs, closes the flight and its tab.
    viewer->setCutoffHeightPercentMin(0.0);
    viewer->setCutoffHeightPercentMax(100.0);
    model->close();
    EXPECT_EQ(m_manager->openedFlight(m_uuid), nullptr);
    view.reset();
    runTasks();
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0), QVariantList({true, path}));

    QProcess reader;
    reader.start(QStringLiteral(LASCHECK_NODE), {QStringLiteral(LASCHECK_SCRIPT), QStringLiteral("print"), path});
    ASSERT_TRUE(reader.waitForFinished(120000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // Output that isn't JSON gives an empty object and so a count of 0, which fails below since
    // `expected` is above 0.
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(read.value(QStringLiteral("header")).toObject().value(QStringLiteral("pointCount")).toInt(), expected);
}

} // namespace
