// The scene model without drawing: which points the cut-offs and the
// downsampling keep, how the scene follows its maps, the measurement modes,
// picking a trajectory sample, what the colours take of each point, clouds
// read on a worker thread and the drone moving without the scene being built
// again.
#include <viewer/SceneRenderer_p.h>
#include <viewer/SelectionDataModel.h>
#include <viewer/Viewer3dModel.h>

#include <mission/MapManager.h>
#include <robot/Robot.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>
#include <unitsview/MeasurementSystemModel.h>
#include <veldratest/ProcessMemory.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <array>
#include <limits>
#include <string>
#include <vector>

using namespace korv;

namespace {

/// Waits until the scene has read every cloud it was given.
void waitForClouds(Viewer3dModel& viewer)
{
    if (!viewer.isLoading())
        return;
    QSignalSpy loaded(&viewer, &Viewer3dModel::loadingChanged);
    ASSERT_TRUE(loaded.wait(60000));
    ASSERT_FALSE(viewer.isLoading());
}

/// Adds to `maps` a map of one cloud, the file at `path`: the map, or null
/// when the manager refused it.
MapData* addMapOfCloud(MapManager& maps, const QString& path)
{
    auto* map = new MapData(QStringLiteral("m"), QStringLiteral("m"), true, QMatrix4x4());
    map->addPointCloud(new PointCloudData(QStringLiteral("c"), QStringLiteral("c"), path, true, QMatrix4x4(), 1.0f, map));
    return maps.add(map) ? map : nullptr;
}

/// Writes `points` as a LAS file (format 1) in `dir` and shows its cloud in
/// `viewer`, through a map of `maps`, read.
void showLasCloud(const QList<ColoredDataPoint>& points, const QTemporaryDir& dir, MapManager& maps,
                  Viewer3dModel& viewer)
{
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("cloud.las"));
    ASSERT_TRUE(LasLoader::encode(path, points, 1, nullptr));
    ASSERT_NE(addMapOfCloud(maps, path), nullptr);
    viewer.setMaps(&maps);
    viewer.finishLoading();
}

/// A map folder with a LAS cloud of eleven points, point i at height i m,
/// recorded at i s, and a trajectory, loaded into a map manager that the
/// scene shows.
class SceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir folder(m_dir.path());
        QList<ColoredDataPoint> points;
        for (int i = 0; i <= 10; ++i)
            points.append(ColoredDataPoint(QVector3D(float(i), 0.0f, float(i)), Qt::white, 0.0f, Time(i, sec, true)));
        ASSERT_TRUE(LasLoader::encode(folder.filePath(QStringLiteral("cloud.las")), points, 1, nullptr));
        QFile trajectory(folder.filePath(QStringLiteral("path.traj")));
        ASSERT_TRUE(trajectory.open(QIODevice::WriteOnly));
        trajectory.write("t x y z qx qy qz qw\n");
        for (int i = 0; i < 5; ++i)
            trajectory.write(QByteArray::number(i * 2) + ' ' + QByteArray::number(i * 2) + " 3 4 0 0 0 1\n");
        trajectory.close();

        MapData* map = MapManager::loadMapFolder(m_dir.path(), Time(0, sec, true), false);
        ASSERT_NE(map, nullptr);
        // The folder's cloud is read by the scene; loadMapFolder takes only PCD files.
        map->addPointCloud(new PointCloudData(QStringLiteral("las"), QStringLiteral("las"),
                                              folder.filePath(QStringLiteral("cloud.las")), true, QMatrix4x4(),
                                              1.0f, map));
        m_map = map;
        ASSERT_TRUE(m_maps.add(map));
        m_viewer.setMaps(&m_maps);
        m_viewer.setSelectionModel(&m_selection);
        waitForClouds(m_viewer);
    }

    QTemporaryDir m_dir;
    MapManager m_maps;
    MapData* m_map = nullptr;
    Viewer3dModel m_viewer;
    SelectionDataModel m_selection;
};

/// A table case's name as a test's: its spaces become underscores.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

struct CutoffCase
{
    const char* name;
    double timeMin;
    double timeMax;
    double heightMin; // NaN: leave the percentage at 0
    double heightMax; // NaN: leave the percentage at 100
    int shown;
};

class CutoffTest : public SceneTest, public testing::WithParamInterface<CutoffCase>
{
};

constexpr double Keep = std::numeric_limits<double>::quiet_NaN();

TEST_P(CutoffTest, KeepsThePointsWithinTheBounds)
{
    const CutoffCase& c = GetParam();
    m_viewer.setCutoffTimeMinSec(c.timeMin);
    m_viewer.setCutoffTimeMaxSec(c.timeMax);
    if (!std::isnan(c.heightMin))
        m_viewer.setCutoffHeightMin(c.heightMin);
    if (!std::isnan(c.heightMax))
        m_viewer.setCutoffHeightMax(c.heightMax);
    EXPECT_EQ(m_viewer.visiblePointCount(), c.shown);
}

const double Largest = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, CutoffTest,
    testing::Values(CutoffCase{"everything", 0, Largest, Keep, Keep, 11},
                    CutoffCase{"height bounds on points", 0, Largest, 3, 5, 3},
                    CutoffCase{"one height", 0, Largest, 4, 4, 1},
                    CutoffCase{"between two heights", 0, Largest, 4.2, 4.8, 0},
                    CutoffCase{"time bounds on points", 2, 6, Keep, Keep, 5},
                    CutoffCase{"one time", 7, 7, Keep, Keep, 1},
                    CutoffCase{"time and height", 2, 6, 5, Keep, 2},
                    CutoffCase{"inverted", 6, 2, Keep, Keep, 0},
                    CutoffCase{"below the scene", 0, Largest, -5, -1, 0}),
    caseName<CutoffCase>);

/// A cloud's points at the times given, and the time bounds of a cut-off.
struct CloudTimesCase
{
    const char* name;
    std::vector<double> times; // seconds, one a point
    double timeMin;
    double timeMax;
    int shown;
};

class CloudTimesTest : public testing::TestWithParam<CloudTimesCase>
{
};

// Points recorded at one time keep no time each; the time cut-offs treat them
// as those recorded at different times, however many of the first share one.
TEST_P(CloudTimesTest, TheTimeCutoffsKeepThePointsRecordedWithin)
{
    const CloudTimesCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("cloud.las"));
    QList<ColoredDataPoint> points;
    for (size_t i = 0; i < c.times.size(); ++i)
        points.append(ColoredDataPoint(QVector3D(float(i), 0.0f, 1.0f), QColor(10 * int(i), 128, 255), 0.0f,
                                       Time(c.times[i], sec, true)));
    ASSERT_TRUE(LasLoader::encode(path, points, 3, nullptr));
    MapManager maps;
    MapData* const map = addMapOfCloud(maps, path);
    ASSERT_NE(map, nullptr);
    Viewer3dModel viewer;
    viewer.setMaps(&maps);
    viewer.finishLoading();
    ASSERT_EQ(viewer.visiblePointCount(), int(c.times.size()));
    // Each point drawn keeps its colour beside its position.
    const std::vector<CloudPoint>& all = *viewer.frame().geometry->clouds.at(0).points;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].x, float(i));
        EXPECT_EQ(all[i].rgba, (std::array<quint8, 4>{{quint8(10 * i), 128, 255, 255}})) << "point " << i;
    }
    viewer.setCutoffTimeMinSec(c.timeMin);
    viewer.setCutoffTimeMaxSec(c.timeMax);
    EXPECT_EQ(viewer.visiblePointCount(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloudTimesTest,
    testing::Values(CloudTimesCase{"one time within", {3, 3, 3, 3}, 2, 4, 4},
                    CloudTimesCase{"one time on both bounds", {3, 3, 3, 3}, 3, 3, 4},
                    CloudTimesCase{"one time before", {3, 3, 3, 3}, 3.5, 10, 0},
                    CloudTimesCase{"one time after", {3, 3, 3, 3}, 0, 2.5, 0},
                    CloudTimesCase{"the first share a time", {5, 5, 5, 7}, 4, 6, 3},
                    CloudTimesCase{"the last differs", {5, 5, 5, 7}, 6, 8, 1},
                    CloudTimesCase{"the first differs", {1, 5, 5, 5}, 4, 6, 3}),
    caseName<CloudTimesCase>);

// What the colours need of each point beside its position and colour goes
// to the renderers only while they need it, and along with its points
// through the cut-offs; the ramps span the scene's heights, intensities and
// times (not the cut's), and the reach of its bounds from the camera.
TEST(SceneColours, IntensitiesAndTimesGoAlongWithTheirPoints)
{
    // Point i at height i m, of intensity 100 i, recorded at 20 + i s.
    QList<ColoredDataPoint> points;
    for (int i = 0; i <= 10; ++i)
        points.append(ColoredDataPoint(QVector3D(1.0f, 2.0f, float(i)), Qt::white, float(100 * i),
                                       Time(20 + i, sec, true)));
    QTemporaryDir dir;
    MapManager maps;
    Viewer3dModel viewer;
    ASSERT_NO_FATAL_FAILURE(showLasCloud(points, dir, maps, viewer));
    const auto cloud = [&] { return viewer.frame().geometry->clouds.at(0); };
    const auto ramp = [&] { return std::pair(viewer.frame().rampLow, viewer.frame().rampHigh); };

    EXPECT_EQ(viewer.frame().coloring, PointColoring::Own);
    EXPECT_FALSE(cloud().intensities);
    EXPECT_FALSE(cloud().times);

    viewer.setColorType(int(PointColoring::Intensity));
    ASSERT_TRUE(cloud().intensities);
    EXPECT_EQ(cloud().intensities->size(), 11u);
    EXPECT_FALSE(cloud().times);
    EXPECT_EQ(ramp(), std::pair(0.0f, 1000.0f));
    viewer.setCutoffHeightMin(4);
    viewer.setCutoffHeightMax(6);
    ASSERT_EQ(cloud().pointCount(), 3u);
    EXPECT_EQ(*cloud().intensities, (std::vector<float>{400, 500, 600}));
    EXPECT_EQ(ramp(), std::pair(0.0f, 1000.0f));

    viewer.setColorType(int(PointColoring::Time));
    EXPECT_FALSE(cloud().intensities);
    ASSERT_TRUE(cloud().times);
    EXPECT_EQ(*cloud().times, (std::vector<float>{24, 25, 26}));
    EXPECT_EQ(ramp(), std::pair(20.0f, 30.0f));

    // The detected points are found by their times, whatever colours them;
    // without a log time none is.
    viewer.setColorType(int(PointColoring::Own));
    viewer.setShadingType(int(PointShading::Detected));
    ASSERT_TRUE(cloud().times);
    EXPECT_EQ(viewer.frame().detectedUntil, std::numeric_limits<float>::lowest());
    viewer.setRobotLogTime(Time(25.5, sec, true));
    EXPECT_EQ(viewer.frame().detectedUntil, 25.5f);

    viewer.setColorType(int(PointColoring::Elevation));
    EXPECT_EQ(ramp(), std::pair(0.0f, 10.0f));

    // From the top, the camera above (1, 2): the top of the bounds, to their
    // bottom.
    viewer.setColorType(int(PointColoring::Distance));
    viewer.setCameraTop();
    const QVector3D eye = viewer.viewMatrix().inverted().map(QVector3D());
    EXPECT_NEAR(ramp().first, eye.z() - 10.0f, 1e-3f);
    EXPECT_NEAR(ramp().second, eye.z(), 1e-3f);

    // Other values draw the points' own colours as squares.
    viewer.setColorType(7);
    viewer.setShadingType(-1);
    EXPECT_EQ(viewer.frame().coloring, PointColoring::Own);
    EXPECT_EQ(viewer.frame().shading, PointShading::Pixels);
}

// A cloud whose points all hold one intensity keeps none for each point, and
// its one intensity colours them all.
TEST(SceneColours, PointsOfOneIntensityKeepNoneEach)
{
    QList<ColoredDataPoint> points;
    for (int i = 0; i < 5; ++i)
        points.append(ColoredDataPoint(QVector3D(float(i), 0.0f, 0.0f), Qt::white, 300.0f, Time(4, sec, true)));
    QTemporaryDir dir;
    MapManager maps;
    Viewer3dModel viewer;
    ASSERT_NO_FATAL_FAILURE(showLasCloud(points, dir, maps, viewer));
    viewer.setColorType(int(PointColoring::Intensity));
    const SceneGeometry::Cloud cloud = viewer.frame().geometry->clouds.at(0);
    EXPECT_FALSE(cloud.intensities);
    EXPECT_EQ(cloud.intensity, 300.0f);
    EXPECT_EQ(viewer.frame().rampLow, 300.0f);
    EXPECT_EQ(viewer.frame().rampHigh, 300.0f);
    viewer.setColorType(int(PointColoring::Time));
    EXPECT_FALSE(viewer.frame().geometry->clouds.at(0).times);
    EXPECT_EQ(viewer.frame().geometry->clouds.at(0).time, 4.0f);
}

TEST_F(SceneTest, HeightPercentagesSpanTheScene)
{
    // The trajectory lies at height 4 (after its rotation, within 0-10).
    EXPECT_EQ(m_viewer.boundsMin().z(), 0.0f);
    EXPECT_EQ(m_viewer.boundsMax().z(), 10.0f);
    EXPECT_EQ(m_viewer.cutoffHeightMin(), 0.0);
    EXPECT_EQ(m_viewer.cutoffHeightMax(), 10.0);
    QSignalSpy changed(&m_viewer, &Viewer3dModel::cutoffHeightChanged);
    m_viewer.setCutoffHeightPercentMax(25);
    EXPECT_EQ(m_viewer.cutoffHeightMax(), 2.5);
    EXPECT_EQ(m_viewer.cutoffHeightMaxText(), QStringLiteral("2.50 m"));
    m_viewer.setCutoffHeightMin(1);
    EXPECT_EQ(m_viewer.cutoffHeightPercentMin(), 10.0);
    EXPECT_EQ(m_viewer.cutoffHeightMinText(), QStringLiteral("1.00 m"));
    EXPECT_EQ(changed.count(), 2);
    m_viewer.setCutoffHeightMin(1);
    EXPECT_EQ(changed.count(), 2);
}

// The slice's heights are lengths like any other: in feet while Imperial is
// chosen.
TEST_F(SceneTest, HeightTextsFollowTheChosenUnitSystem)
{
    struct MetricAgain
    {
        ~MetricAgain() { MeasurementSystemModel::setSystem(MeasurementSystem::Metric); }
    } metricAgain;
    m_viewer.setCutoffHeightPercentMax(25);
    QSignalSpy changed(&m_viewer, &Viewer3dModel::cutoffHeightChanged);
    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_viewer.cutoffHeightMaxText(), QStringLiteral("8.20 ft"));
    EXPECT_EQ(m_viewer.cutoffHeightMinText(), QStringLiteral("0.00 ft"));
    MeasurementSystemModel::setSystem(MeasurementSystem::Metric);
    EXPECT_EQ(m_viewer.cutoffHeightMaxText(), QStringLiteral("2.50 m"));
}

TEST_F(SceneTest, DownsamplingKeepsOnePointInAStep)
{
    m_viewer.setPointCloudQualityPercent(50);
    EXPECT_EQ(m_viewer.visiblePointCount(), 11);
    m_viewer.setDetailLevelsChecked(true);
    EXPECT_EQ(m_viewer.visiblePointCount(), 6);
    m_viewer.setPointCloudQualityPercent(10);
    EXPECT_EQ(m_viewer.visiblePointCount(), 2);
    m_viewer.setPointCloudQualityPercent(0); // clamped to 1 %
    EXPECT_EQ(m_viewer.visiblePointCount(), 1);
}

TEST_F(SceneTest, FollowsItsMaps)
{
    QSignalSpy scene(&m_viewer, &Viewer3dModel::sceneChanged);
    ASSERT_TRUE(m_map->removePointCloud(QStringLiteral("las")));
    EXPECT_EQ(m_viewer.visiblePointCount(), 0);
    EXPECT_GE(scene.count(), 1);
    ASSERT_TRUE(m_maps.remove(m_map->id()));
    EXPECT_EQ(m_viewer.boundsMin(), QVector3D());
    // The manager may die before the scene.
    auto* other = new MapManager;
    m_viewer.setMaps(other);
    delete other;
    EXPECT_EQ(m_viewer.visiblePointCount(), 0);
    m_viewer.setCutoffHeightPercentMax(50);
}

TEST_F(SceneTest, MeasurementModesExcludeEachOtherAndReport)
{
    QSignalSpy modes(&m_viewer, &Viewer3dModel::measurementModeChanged);
    m_viewer.setCameraOrthographic(true);
    m_viewer.setCameraTop();
    const QSize size(400, 300);
    m_viewer.setDistanceMeasurementMode(true);
    ASSERT_TRUE(m_viewer.selectPoint(m_viewer.projectToPixel({0, 0, 0}, size) + QPointF(3, 0), size));
    ASSERT_TRUE(m_viewer.selectPoint(m_viewer.projectToPixel({3, 0, 3}, size), size));
    EXPECT_FALSE(m_viewer.selectPoint(QPointF(-50, -50), size));
    EXPECT_EQ(m_selection.selectedDistance()->value(), double(QVector3D(3, 0, 3).length()));
    m_viewer.setAreaMeasurementMode(true);
    EXPECT_EQ(m_viewer.measurementMode(), int(Viewer3dModel::AreaMeasurement));
    EXPECT_EQ(m_selection.selectedDistance()->text(), QStringLiteral("0.00"));
    m_viewer.setDistanceMeasurementMode(false); // not the mode in force: nothing changes
    EXPECT_EQ(m_viewer.measurementMode(), int(Viewer3dModel::AreaMeasurement));
    m_viewer.setAreaMeasurementMode(false);
    EXPECT_EQ(m_viewer.measurementMode(), int(Viewer3dModel::NoMeasurement));
    EXPECT_EQ(modes.count(), 3);
}

TEST_F(SceneTest, ClickingATrajectorySampleAsksForItsTime)
{
    const TrajectoryData* trajectory = m_map->trajectories().first();
    ASSERT_EQ(trajectory->points().size(), 5);
    const TrajectoryPoint sample = trajectory->points().at(3);
    m_viewer.setCameraTop();
    const QSize size(400, 300);
    QSignalSpy asked(&m_viewer, &Viewer3dModel::requestSetCurrentTime);
    ASSERT_TRUE(m_viewer.selectPoint(m_viewer.projectToPixel(sample.v(), size), size));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().value<Time>().value(sec), sample.timeStamp().value(sec));
}

TEST_F(SceneTest, CameraModesFollowTheDrone)
{
    const TrajectoryPoint sample = m_map->trajectories().first()->points().at(2);
    m_viewer.setRobotLogTime(sample.timeStamp());
    m_viewer.setCameraMode(2);
    const QVector3D eye = m_viewer.viewMatrix().inverted().map(QVector3D());
    EXPECT_LT((eye - sample.v()).length(), 1e-3f);
    m_viewer.setCameraMode(1);
    m_viewer.setRobotLogTime(m_map->trajectories().first()->points().at(4).timeStamp());
    // Around the drone: the drone stays at the centre of the view.
    const QPointF centre = m_viewer.projectToPixel(m_map->trajectories().first()->points().at(4).v(), QSize(200, 200));
    EXPECT_LT((centre - QPointF(100, 100)).manhattanLength(), 1e-2);
}

TEST_F(SceneTest, ATimeChangeMovesOnlyTheDrone)
{
    Robot robot;
    m_viewer.setRobot(&robot);
    const TrajectoryData* trajectory = m_map->trajectories().first();
    m_viewer.setRobotLogTime(trajectory->points().at(1).timeStamp());
    const SceneFrame before = m_viewer.frame();
    QSignalSpy scene(&m_viewer, &Viewer3dModel::sceneChanged);
    m_viewer.setRobotLogTime(trajectory->points().at(3).timeStamp());
    const SceneFrame after = m_viewer.frame();
    EXPECT_EQ(scene.count(), 1);
    // The same geometry: nothing of the clouds is copied or uploaded again.
    EXPECT_EQ(after.geometry, before.geometry);
    const QVector3D at = trajectory->points().at(3).v();
    EXPECT_EQ(after.markers, std::vector<float>({at.x(), at.y(), at.z()}));
    EXPECT_NE(before.markers, after.markers);
    m_viewer.setShowDrone(false);
    EXPECT_TRUE(m_viewer.frame().markers.empty());
    EXPECT_EQ(m_viewer.frame().geometry, before.geometry);
}

// A cloud is read away from the caller: the scene takes it when the reader
// is done, through the event loop, and the camera frames it then.
TEST(SceneLoading, CloudsArriveThroughTheEventLoop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("cloud.las"));
    QList<ColoredDataPoint> points;
    for (int i = 0; i < 50; ++i)
        points.append(ColoredDataPoint(QVector3D(float(i), float(i % 7), 2.0f), Qt::white, 0.0f, Time(i, sec, true)));
    ASSERT_TRUE(LasLoader::encode(path, points, 1, nullptr));
    MapManager maps;
    MapData* const map = addMapOfCloud(maps, path);
    ASSERT_NE(map, nullptr);

    Viewer3dModel viewer;
    QSignalSpy loading(&viewer, &Viewer3dModel::loadingChanged);
    viewer.setMaps(&maps);
    EXPECT_TRUE(viewer.isLoading());
    EXPECT_EQ(viewer.visiblePointCount(), 0);
    waitForClouds(viewer);
    EXPECT_EQ(viewer.visiblePointCount(), 50);
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(viewer.boundsMax(), QVector3D(49, 6, 2));
    // The camera looks down on the whole cloud.
    EXPECT_LT((viewer.projectToPixel(QVector3D(24.5f, 3, 2), QSize(200, 200)) - QPointF(100, 100)).manhattanLength(),
              1e-2);

    // A cloud that leaves before its reader is done never joins the scene.
    map->addPointCloud(new PointCloudData(QStringLiteral("d"), QStringLiteral("d"), path, true, QMatrix4x4(), 1.0f, map));
    EXPECT_TRUE(viewer.isLoading());
    ASSERT_TRUE(map->removePointCloud(QStringLiteral("d")));
    EXPECT_FALSE(viewer.isLoading());
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.visiblePointCount(), 50);

    // An image waits for the clouds it shows (a screenshot right after opening).
    map->addPointCloud(new PointCloudData(QStringLiteral("e"), QStringLiteral("e"), path, true, QMatrix4x4(), 1.0f, map));
    viewer.finishLoading();
    EXPECT_FALSE(viewer.isLoading());
    EXPECT_EQ(viewer.visiblePointCount(), 100);
}

// A LAS cloud is read into the scene a block at a time: the process never
// holds the file's points in the reader's wider form beside the 16 bytes a
// point the scene keeps.
TEST(SceneLoading, ALasCloudIsReadWithoutAWiderCopy)
{
    if (veldratest::underAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's memory is not the program's";
    constexpr int Points = 1'000'000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("cloud.las"));
    {
        QList<ColoredDataPoint> points;
        points.reserve(Points);
        for (int i = 0; i < Points; ++i)
            points.append(ColoredDataPoint(QVector3D(float(i % 1000), float(i / 1000), 1.0f), QColor(i % 256, 128, 255),
                                           0.0f, Time(0, sec, true)));
        ASSERT_TRUE(LasLoader::encode(path, points, 3, nullptr));
    }
    MapManager maps;
    MapData* const map = addMapOfCloud(maps, path);
    ASSERT_NE(map, nullptr);
    Viewer3dModel viewer;
    if (!veldratest::resetPeakMemory())
        GTEST_SKIP() << "the system does not let a process start a new peak of its memory";
    const qint64 before = veldratest::processMemory(0, "VmRSS:");
    viewer.setMaps(&maps);
    viewer.finishLoading();
    ASSERT_EQ(viewer.visiblePointCount(), Points);
    const double perPoint = double(veldratest::processMemory(0, "VmHWM:") - before) / Points;
    std::cout << "Reading a LAS cloud: at most " << perPoint << " bytes a point" << std::endl;
    EXPECT_LE(perPoint, 24.0);
}

TEST_F(SceneTest, ThumbnailOfAnEmptySizeIsRefused)
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("thumb.png"));
    EXPECT_FALSE(m_viewer.screenshotThumbnail(path, 0, 100));
    EXPECT_FALSE(m_viewer.screenshotThumbnail(path, 100, -1));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
