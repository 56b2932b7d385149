// filterSpatioTemporally against the literal implementation of its algorithm
// (LiteralSpatioTemporalFilter.h) on random scenes: the filter must give the
// same points, voxel by voxel.

#include "LiteralSpatioTemporalFilter.h"
#include "SceneTestFiles.h"

#include <scenedata/PointCloudFilter.h>
#include <tasks/TaskInfo.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using korv::ColoredDataPoint;
using korv::Time;
using korv::TimeVector;
using korv::TrajectoryPoint;

namespace {

/// A point drawn uniformly from a box, its coordinates drawn in a fixed order
/// (z, y, then x), so that every compiler makes the same scenes.
QVector3D inBox(QRandomGenerator& random, double xLow, double xHigh, double yLow, double yHigh, double zLow,
                double zHigh)
{
    const auto uniform = [&random](double low, double high) { return float(low + random.bounded(high - low)); };
    const float z = uniform(zLow, zHigh);
    const float y = uniform(yLow, yHigh);
    const float x = uniform(xLow, xHigh);
    return QVector3D(x, y, z);
}

/// A scene of a few hundred points in clusters and on walls within a few
/// metres, each point's intensity its index; recording times from a few
/// values (some in milliseconds, some invalid, some before, between and after
/// the trajectory's samples) in runs, as a scanner gives them.
QList<ColoredDataPoint> randomScene(QRandomGenerator& random)
{
    QList<Time> times = {Time(), Time(-1.0, korv::sec, true), Time(0.5, korv::sec, true), Time(1.5, korv::sec, true),
                         Time(1500.0, korv::msec, true), Time(2.25, korv::sec, true), Time(2750.0, korv::msec, true),
                         Time(3.0, korv::sec, true), Time(9.0, korv::sec, true)};
    QList<ColoredDataPoint> points;
    const int count = 200 + random.bounded(300);
    Time time = times[0];
    for (int i = 0; i < count; ++i) {
        if (random.bounded(8) == 0)
            time = times[random.bounded(int(times.size()))];
        QVector3D v;
        switch (random.bounded(3)) {
        case 0: // a wall at x = 2
            v = inBox(random, -0.02, 0.02, -1.5, 1.5, -1.0, 1.0);
            v.setX(2.0f + v.x());
            break;
        case 1: // a cluster between the wall and the sensor
            v = inBox(random, 0.4, 0.9, -0.3, 0.3, -0.3, 0.3);
            break;
        default:
            v = inBox(random, -3, 3, -3, 3, -3, 3);
            break;
        }
        points.append(ColoredDataPoint(v, Qt::red, float(i), time));
    }
    return points;
}

TimeVector<TrajectoryPoint> randomTrajectory(QRandomGenerator& random)
{
    TimeVector<TrajectoryPoint> trajectory;
    for (int k = 0; k <= 6; ++k)
        trajectory.append(TrajectoryPoint(scenetest::seconds(0.5 * k), inBox(random, -2.5, -1.0, -1, 1, -1, 1),
                                          QQuaternion(), float(k)));
    return trajectory;
}

} // namespace

TEST(PointCloudFilterDifferential, SameOutputAsTheLiteralAlgorithmOnRandomScenes)
{
    QRandomGenerator random(2024);
    qsizetype dropped = 0;
    qsizetype keptWithTrajectory = 0;
    for (int scene = 0; scene < 12; ++scene) {
        const QList<ColoredDataPoint> points = randomScene(random);
        const TimeVector<TrajectoryPoint> path = randomTrajectory(random);
        for (int e : {5, 7, 9}) {
            for (bool useTrajectory : {true, false}) {
                for (bool onePointPerVoxel : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "scene " << scene << ", exponent " << e << ", trajectory "
                                                    << useTrajectory << ", one point per voxel " << onePointPerVoxel);
                    const TimeVector<TrajectoryPoint> trajectory = useTrajectory ? path : TimeVector<TrajectoryPoint>();
                    QList<QList<qsizetype>> expected =
                        scenetest::literal::filterSpatioTemporally(points, e, onePointPerVoxel, trajectory);
                    // The filter outputs the kept voxels in the order of their first points.
                    std::sort(expected.begin(), expected.end(),
                              [](const auto& a, const auto& b) { return a.first() < b.first(); });
                    QList<qsizetype> expectedOrder;
                    for (const auto& voxel : expected)
                        expectedOrder += voxel;

                    const QList<ColoredDataPoint> result = korv::PointCloudFilter::filterSpatioTemporally(
                        points, korv::TaskInfoPtr::create(), e, onePointPerVoxel, trajectory);
                    QList<qsizetype> order;
                    for (const ColoredDataPoint& p : result) {
                        const auto i = qsizetype(p.intensity());
                        order.append(i);
                        EXPECT_EQ(p.v(), points[i].v());
                        EXPECT_TRUE(p.timeRecorded() == points[i].timeRecorded());
                    }
                    EXPECT_EQ(order, expectedOrder);
                    if (useTrajectory && !onePointPerVoxel) {
                        dropped += points.size() - result.size();
                        keptWithTrajectory += result.size();
                    }
                }
            }
        }
    }
    // The scenes exercise both outcomes of the carving.
    EXPECT_GT(dropped, 500);
    EXPECT_GT(keptWithTrajectory, 500);
}
