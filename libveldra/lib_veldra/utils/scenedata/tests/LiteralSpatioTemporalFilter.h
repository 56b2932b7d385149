#pragma once

// The spatio-temporal voxel filter written literally, step by step as its
// algorithm states it: a hash table of voxel cells, every ray cast as its
// point arrives, passes counted in every voxel a ray enters (also those
// without points), the trajectory bisected at every change of time. The
// reference for the library's filter in the differential test and its
// benchmark.

#include <scenedata/Point.h>
#include <scenedata/TimeData.h>
#include <scenedata/TrajectoryPoint.h>

#include <QHash>
#include <QList>

#include <cmath>

namespace scenetest {

namespace literal {

using korv::ColoredDataPoint;
using korv::Time;
using korv::TimeVector;
using korv::TrajectoryPoint;

inline quint64 voxelKey(const QVector3D& p, int e)
{
    const auto axis = [e](float c) {
        const qint64 millimetres = qint64(double(c) * 1000.0);
        return quint64(millimetres >> e) & ((quint64(1) << 21) - 1);
    };
    return (axis(p.z()) << 42) | (axis(p.y()) << 21) | axis(p.x());
}

inline QVector3D sensorAt(const TimeVector<TrajectoryPoint>& trajectory, const Time& t)
{
    const int n = trajectory.size();
    if (t < trajectory.at(0).timeStamp())
        return trajectory.at(0).v();
    if (t > trajectory.at(n - 1).timeStamp())
        return trajectory.at(n - 1).v();
    int lo = 0;
    int hi = n - 1;
    for (;;) {
        const int mid = (lo + hi) / 2;
        const bool last = mid == lo || mid == hi;
        const Time tm = trajectory.at(mid).timeStamp();
        if (t <= tm)
            hi = mid;
        if (t >= tm)
            lo = mid;
        if (last)
            break;
    }
    const double toLo = std::abs((trajectory.at(lo).timeStamp() - t).toDefaultUnit().value());
    const double toHi = std::abs((trajectory.at(hi).timeStamp() - t).toDefaultUnit().value());
    return toHi > toLo ? trajectory.at(lo).v() : trajectory.at(hi).v();
}

struct Cell
{
    quint64 passes = 0;
    QList<qsizetype> points;
};

/// The kept voxels, each as the input indices of the points it outputs. The
/// voxels come in the hash table's order, which is free.
inline QList<QList<qsizetype>> filterSpatioTemporally(const QList<ColoredDataPoint>& points, int e, bool onePointPerVoxel,
                                               const TimeVector<TrajectoryPoint>& trajectory)
{
    QHash<quint64, Cell> table;
    const bool useTrajectory = !trajectory.isEmpty();
    const double rayStep = std::pow(2.0, e) * 0.001 * 0.5;
    QVector3D sensor(0, 0, 0);
    Time rememberedTime;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QVector3D position = points[i].v();
        const quint64 key = voxelKey(position, e);
        table[key].points.append(i);
        if (!useTrajectory)
            continue;
        if (points[i].timeRecorded() != rememberedTime) {
            sensor = sensorAt(trajectory, points[i].timeRecorded());
            rememberedTime = points[i].timeRecorded();
        }
        const QVector3D d = sensor - position;
        const float length = d.length();
        QVector3D u;
        if (std::abs(length - 1.0f) <= 0.00001f)
            u = d;
        else if (std::abs(length) <= 0.00001f)
            u = QVector3D(0, 0, 0);
        else
            u = d / length;
        const double end = double(length) - 0.2;
        if (end > 0.2) {
            double s = 0.2;
            quint64 lastKey = key;
            do {
                const QVector3D q = position + float(s) * u;
                const quint64 k = voxelKey(q, e);
                if (k != lastKey) {
                    table[k].passes += 1;
                    lastKey = k;
                }
                s += rayStep;
            } while (end > s);
        }
    }
    QList<QList<qsizetype>> kept;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const double n = double(it->points.size());
        const double p = double(it->passes);
        if (n > 0 && (!useTrajectory || n / (n + p) > 0.2))
            kept.append(onePointPerVoxel ? it->points.mid(0, 1) : it->points);
    }
    return kept;
}

} // namespace literal

} // namespace scenetest
