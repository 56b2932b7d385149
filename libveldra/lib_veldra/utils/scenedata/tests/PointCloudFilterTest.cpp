/*
 * Runs the voxel filter and the origin-distance checks on small hand-built clouds whose outcome
 * can be worked out on paper. Small helpers build points, sensor paths and tasks, call the filter
 * and reduce its result to positions, so that a test compares plain lists. The carving tests share
 * one set-up: a lone target point stands between a sensor and several points further out, and the
 * number, distance or time of those points decides whether the target survives. Other tests watch
 * the task object for progress and success, or count reads of the trajectory.
 */
#include "SceneTestFiles.h"

#include <scenedata/Filtering.h>
#include <scenedata/PointCloudFilter.h>
#include <tasks/TaskInfo.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using korv::ColoredDataPoint;
using korv::PointCloudFilter;
using korv::TaskInfo;
using korv::Time;
using korv::TimeVector;
using korv::TrajectoryPoint;

using scenetest::seconds;

namespace {

// Colour and intensity are the same for all points, so only position and time can make a
// difference. The default time is a valid 0 s, not an invalid time.
ColoredDataPoint at(float x, float y = 0.0f, float z = 0.0f, double time = 0.0)
{
    return ColoredDataPoint(QVector3D(x, y, z), Qt::red, 0.0f, seconds(time));
}

// Gives a new task per call, so that progress and success of one run cannot mix with those of
// another.
QSharedPointer<TaskInfo> task()
{
    return QSharedPointer<TaskInfo>(new TaskInfo);
}

// Keeps the order of the points, so comparing the answer with a list checks the output order as
// well as the selection.
QList<QVector3D> positions(const QList<ColoredDataPoint>& points)
{
    QList<QVector3D> result;
    for (const ColoredDataPoint& p : points)
        result.append(p.v());
    return result;
}

QList<ColoredDataPoint> spatially(const QList<ColoredDataPoint>& points, int exponent)
{
    return PointCloudFilter::filterSpatially(points, task(), exponent);
}

// Samples are appended as listed, without sorting; callers give them in ascending time.
TimeVector<TrajectoryPoint> trajectory(std::initializer_list<std::pair<double, QVector3D>> samples)
{
    TimeVector<TrajectoryPoint> result;
    for (const auto& s : samples)
        result.append(TrajectoryPoint(seconds(s.first), s.second, QQuaternion(), 0.0f));
    return result;
}

/// A trajectory that counts how often its samples are read.
class CountingTrajectory : public TimeVector<TrajectoryPoint>
{
public:
    // The overrides are reached only through virtual calls on this object. The qualified call to
    // the base class keeps the override from calling itself.
    TrajectoryPoint at(int i) const override
    {
        ++reads;
        return TimeVector::at(i);
    }
    TrajectoryPoint first() const override
    {
        ++reads;
        return TimeVector::first();
    }
    TrajectoryPoint last() const override
    {
        ++reads;
        return TimeVector::last();
    }
    // Mutable because the counted readers are const.
    mutable int reads = 0;
};

// The voxel edge for the exponent 7 is 0.128 m; this is the centre of voxel (0, 0, 0).
constexpr float Centre = 0.064f;

/// A target point in voxel (0, 0, 0) and `shooters` points in voxel (7, 0, 0)
/// recorded at `time`, whose rays toward a sensor at -1 m on x cross the target's voxel.
QList<ColoredDataPoint> targetAndShooters(int shooters, double time = 0.0)
{
    // The target's time of 100 s keeps its own sensor lookup apart from that of the shooters. A
    // shooter at x = 1 m lies in voxel 1000 / 128 = 7, and the 1 cm steps on y keep up to four of
    // them in row 0 (0.064 to 0.094 m, below 0.128).
    QList<ColoredDataPoint> points{at(Centre, Centre, Centre, 100.0)};
    for (int i = 0; i < shooters; ++i)
        points.append(at(1.0f, Centre + 0.01f * float(i), Centre, time));
    return points;
}

// The exact float comparison works because the filter hands points on unchanged and the shooters
// all have x = 1.
bool keepsTarget(const QList<ColoredDataPoint>& result)
{
    for (const ColoredDataPoint& p : result) {
        if (p.v().x() == Centre)
            return true;
    }
    return false;
}

} // namespace

// At exponent 7, 10 mm and 100 mm both fall in voxel 0 and 200 mm falls in voxel 1, so the second
// point is dropped and the third stays.
TEST(PointCloudFilter, KeepsTheFirstPointOfEveryVoxel)
{
    EXPECT_EQ(positions(spatially({at(0.01f), at(0.1f), at(0.2f)}, 7)),
              QList<QVector3D>({QVector3D(0.01f, 0, 0), QVector3D(0.2f, 0, 0)}));
}

// Each row counts the voxels left for a few points, which shows which of them share a key. An edge
// is 2^exponent millimetres, so exponent 0 exposes the conversion from metres. Exponent 71 acts as
// 71 - 64 = 7 and gives the same two voxels as the previous test.
TEST(PointCloudFilter, VoxelKeys)
{
    const struct
    {
        const char* what;
        QList<ColoredDataPoint> points;
        int exponent;
        qsizetype kept;
    } cases[] = {
        {"millimetres truncate toward zero", {at(-0.0005f), at(0.0005f)}, 0, 1},
        {"-1 mm lies in the voxel below", {at(-0.001f), at(0.0005f)}, 0, 2},
        {"-1 mm rounds down to voxel -1", {at(-0.001f), at(-0.127f)}, 7, 1},
        {"voxels 2^21 apart on x share a key", {at(0.0f), at(2097.152f)}, 0, 1},
        {"voxels 2^21 apart on y share a key", {at(0, 0.0f), at(0, 2097.152f)}, 0, 1},
        {"voxels 2^21 apart on z share a key", {at(0, 0, -1.0f), at(0, 0, 2096.152f)}, 0, 1},
        {"one voxel less than 2^21 apart does not", {at(0.0f), at(2097.151f)}, 0, 2},
        {"axes do not mix", {at(0.001f), at(0, 0.001f), at(0, 0, 0.001f)}, 0, 3},
        {"exponents are taken modulo 64", {at(0.01f), at(0.1f), at(0.2f)}, 71, 2},
        {"a huge exponent makes one voxel of each sign", {at(-5000.0f), at(-1.0f), at(1.0f), at(5000.0f)}, 63, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spatially(c.points, c.exponent).size(), c.kept) << c.what;
}

// NaN, infinity and 1e30 m have no usable millimetre coordinate. Both entry points must leave such
// points out and still keep the ordinary one.
TEST(PointCloudFilter, PointsWithoutAVoxelAreDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QList<ColoredDataPoint> points{at(nan), at(0, inf), at(0, 0, 1e30f), at(1.0f)};
    EXPECT_EQ(positions(spatially(points, 7)), QList<QVector3D>({QVector3D(1, 0, 0)}));
    EXPECT_EQ(positions(PointCloudFilter::filterSpatioTemporally(points, task(), 7, false, {})),
              QList<QVector3D>({QVector3D(1, 0, 0)}));
}

TEST(PointCloudFilter, EmptyInputStillEndsTheTask)
{
    const QSharedPointer<TaskInfo> info = task();
    // The spy must be attached before the filter runs, or the start signal would be missed.
    QSignalSpy started(info.data(), &TaskInfo::started);
    EXPECT_TRUE(PointCloudFilter::filterSpatially({}, info, 7).isEmpty());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(info->currentProgress(), 100u);
    EXPECT_EQ(info->totalProgress(), 100u);
    EXPECT_TRUE(info->isSuccess());
}

TEST(PointCloudFilter, VoxellizingReportsOncePerBlockOfPoints)
{
    // 65537 points: progress after the first and after the 65537th, then (100, 100),
    // with or without rays to cast.
    QList<ColoredDataPoint> points;
    // Rows of 1000 points, 1 mm apart, keep the cloud within 1 m by 66 mm, which is only eight
    // voxels at exponent 7.
    for (int i = 0; i < 65537; ++i)
        points.append(at(0.001f * float(i % 1000), 0.001f * float(i / 1000)));
    const QList<QPair<quint64, quint64>> expected{{1, 65537}, {65537, 65537}, {100, 100}};
    for (const bool withTrajectory : {false, true}) {
        const QSharedPointer<TaskInfo> info = task();
        QList<QPair<quint64, quint64>> reported;
        // The sub-task is created inside the filter, so its progress can only be observed by
        // connecting at the moment it is announced, before it reports anything.
        QObject::connect(info.data(), &TaskInfo::subTaskAdded, [&reported](const korv::TaskInfoPtr& sub) {
            if (sub->title() == QLatin1String("Voxellizing points"))
                QObject::connect(sub.data(), &TaskInfo::progressChanged,
                                 [&reported](quint64 current, quint64 total) { reported.append({current, total}); });
        });
        const TimeVector<TrajectoryPoint> sensor =
            withTrajectory ? trajectory({{0.0, QVector3D(0, 0, 5)}}) : TimeVector<TrajectoryPoint>();
        PointCloudFilter::filterSpatioTemporally(points, info, 7, true, sensor);
        EXPECT_EQ(reported, expected) << (withTrajectory ? "with" : "without") << " a trajectory";
    }
}

// The input alternates between voxel 0 (10, 20 and 30 mm) and voxel 3 (500 and 510 mm). The output
// gathers each voxel's points in input order, with the voxels ordered by their first point.
TEST(PointCloudFilter, WithoutTrajectoryEveryVoxelIsKeptGrouped)
{
    const QList<ColoredDataPoint> points{at(0.01f), at(0.5f), at(0.02f), at(0.51f), at(0.03f)};
    const QSharedPointer<TaskInfo> info = task();
    const QList<ColoredDataPoint> all = PointCloudFilter::filterSpatioTemporally(points, info, 7, false, {});
    EXPECT_EQ(positions(all), QList<QVector3D>({QVector3D(0.01f, 0, 0), QVector3D(0.02f, 0, 0),
                                                QVector3D(0.03f, 0, 0), QVector3D(0.5f, 0, 0),
                                                QVector3D(0.51f, 0, 0)}));
    EXPECT_TRUE(info->isSuccess());
    const QList<korv::TaskInfoPtr> steps = info->subTasks();
    // Stops the test here on a wrong count, since the lines below index the list.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0]->title(), "Voxellizing points");
    EXPECT_EQ(steps[1]->title(), "Computing final points");
    EXPECT_TRUE(steps[0]->isSuccess());
    EXPECT_TRUE(steps[1]->isSuccess());

    // With one point per voxel, the same input shrinks to the first point of each group.
    EXPECT_EQ(positions(PointCloudFilter::filterSpatioTemporally(points, task(), 7, true, {})),
              QList<QVector3D>({QVector3D(0.01f, 0, 0), QVector3D(0.5f, 0, 0)}));
}

TEST(PointCloudFilter, VoxelsSeenThroughTooOftenAreDropped)
{
    const TimeVector<TrajectoryPoint> sensor = trajectory({{0.0, QVector3D(-1.0f, Centre, Centre)}});
    // One hit: kept while n / (n + p) = 1 / (1 + p) > 0.2, so with three passes, not with four.
    for (int shooters : {3, 4}) {
        const QList<ColoredDataPoint> result =
            PointCloudFilter::filterSpatioTemporally(targetAndShooters(shooters), task(), 7, false, sensor);
        EXPECT_EQ(keepsTarget(result), shooters == 3) << shooters << " passes";
        // The shooters' own voxel is never seen through; the voxels their rays cross hold no point.
        EXPECT_EQ(result.size(), shooters + (shooters == 3 ? 1 : 0));
    }
    // Three passes leave the target in place, and the three shooters collapse to one point, hence
    // two.
    const QList<ColoredDataPoint> onePerVoxel =
        PointCloudFilter::filterSpatioTemporally(targetAndShooters(3), task(), 7, true, sensor);
    EXPECT_EQ(onePerVoxel.size(), 2);
}

TEST(PointCloudFilter, RaysLeaveOutTwentyCentimetresAtEachEnd)
{
    // Sensor at the origin, target in voxel (1, 0, 0), four shooters further out on x.
    const TimeVector<TrajectoryPoint> sensor = trajectory({{0.0, QVector3D(0, Centre, Centre)}});
    const struct
    {
        float shooterX;
        bool targetKept;
    } cases[] = {
        {0.375f, true}, // 0.375 m from the sensor: no ray
        {0.5f, false}, // the ray's samples at 0.3 and 0.236 m cross voxels 2 and 1
    };
    for (const auto& c : cases) {
        // The target sits at 1.5 edges, the centre of voxel 1. Four passes against its one hit
        // give 1 / 5 = 0.2, which is not above the limit.
        QList<ColoredDataPoint> points{at(0.192f, Centre, Centre, 100.0)};
        for (int i = 0; i < 4; ++i)
            points.append(at(c.shooterX, Centre + 0.01f * float(i), Centre));
        const QList<ColoredDataPoint> result =
            PointCloudFilter::filterSpatioTemporally(points, task(), 7, false, sensor);
        bool kept = false;
        for (const ColoredDataPoint& p : result)
            kept = kept || p.v().x() == 0.192f;
        EXPECT_EQ(kept, c.targetKept) << c.shooterX;
    }
}

// Times before the first or after the last sample use that end sample, and 1.5 s, halfway between
// the two, goes to the later one. From (1, 3) the shooters' rays run along y at x = 1 and stay
// clear of the target.
TEST(PointCloudFilter, SensorPositionIsTheSampleNearestInTime)
{
    // At 1 s the sensor looks through the target's voxel, at 2 s it does not.
    const TimeVector<TrajectoryPoint> sensor =
        trajectory({{1.0, QVector3D(-1.0f, Centre, Centre)}, {2.0, QVector3D(1.0f, 3.0f, Centre)}});
    const struct
    {
        double time;
        bool throughTarget;
    } cases[] = {{0.5, true}, {1.4, true}, {1.5, false}, {2.5, false}};
    for (const auto& c : cases) {
        const QList<ColoredDataPoint> result =
            PointCloudFilter::filterSpatioTemporally(targetAndShooters(4, c.time), task(), 7, false, sensor);
        EXPECT_EQ(keepsTarget(result), !c.throughTarget) << c.time << " s";
    }
}

// Read counts are compared with each other instead of with a fixed number, so the test does not
// depend on how many reads one lookup takes.
TEST(PointCloudFilter, ConsecutivePointsOfOneTimeShareOneLookup)
{
    const auto reads = [](const QList<double>& times) {
        CountingTrajectory sensor;
        for (double t : {1.0, 2.0, 3.0, 4.0})
            sensor.append(TrajectoryPoint(seconds(t), QVector3D(0, 0, 10), QQuaternion(), 0.0f));
        QList<ColoredDataPoint> points;
        for (double t : times)
            points.append(at(0, 0, 0, t));
        PointCloudFilter::filterSpatioTemporally(points, task(), 7, false, sensor);
        return sensor.reads;
    };
    const int one = reads({2.5});
    // Without this check a filter that never read the trajectory would pass, as 0 equals 2 * 0.
    EXPECT_GT(one, 0);
    EXPECT_EQ(reads({2.5, 2.5, 2.5, 2.5}), one);
    EXPECT_EQ(reads({2.5, 2.5, 2.6, 2.6}), 2 * one);
}

// The limit is inclusive: (300, 400, 0) is exactly 500 m away and kept, while 1 m of height makes
// the distance about 500.001 m and drops it. The distance counts all three axes, and points and
// trajectory samples follow the same rule.
TEST(Filtering, KeepsPositionsWithin500Metres)
{
    const struct
    {
        QVector3D position;
        bool kept;
    } cases[] = {
        {QVector3D(500, 0, 0), true},
        {QVector3D(300, 400, 0), true},
        {QVector3D(0, 0, -500), true},
        {QVector3D(500.1f, 0, 0), false},
        {QVector3D(300, 400, 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(korv::Filtering::filterPointCloudAroundOrigin(korv::ColoredPoint(c.position, Qt::red)), c.kept)
            << c.position.x() << " " << c.position.y() << " " << c.position.z();
        EXPECT_EQ(korv::Filtering::filterTrajectoryAroundOrigin(
                      TrajectoryPoint(seconds(0), c.position, QQuaternion(), 0.0f)),
                  c.kept);
    }
    EXPECT_EQ(korv::Filtering::MaxDistanceFromOrigin, 500.0f);
}
