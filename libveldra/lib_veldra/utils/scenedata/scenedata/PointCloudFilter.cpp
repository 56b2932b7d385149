#include "PointCloudFilter.h"

#include "VoxelGrid_p.h"

#include <scenedata/SceneDataLog.h>
#include <tasks/TaskInfo.h>

#include <QtMath>

#include <vector>

namespace korv {

namespace {

constexpr int ProgressInterval = 65536;

/// Ray casts start and end this far (metres) from the point and the sensor.
constexpr double RayMargin = 0.2;
/// A voxel stays when its share of hits among hits and passes exceeds this.
constexpr double MinimumHitRatio = 0.2;

/// Length under which a direction counts as zero, and distance from 1 under
/// which it counts as normalised already.
constexpr float DirectionTolerance = 0.00001f;

QVector3D direction(const QVector3D& d, float length)
{
    if (qAbs(length - 1.0f) <= DirectionTolerance)
        return d;
    if (qAbs(length) <= DirectionTolerance)
        return QVector3D();
    return d / length;
}

struct Cell
{
    quint64 passes = 0;
    quint32 points = 0;
};

} // namespace

QList<ColoredDataPoint> PointCloudFilter::filterSpatially(const QList<ColoredDataPoint>& points,
                                                          QSharedPointer<TaskInfo> info, int voxelSizeExponent)
{
    info->setProgress(0, 100);
    info->start();

    const int shift = voxelgrid::exponentShift(voxelSizeExponent);
    const qsizetype count = points.size();
    QList<ColoredDataPoint> result;
    result.reserve(count);
    voxelgrid::CellIndex cells;
    for (qsizetype i = 0; i < count; ++i) {
        if (i % ProgressInterval == 0) {
            qCDebug(sceneDataLog) << "Processing:" << i + 1 << "/" << count;
            info->setProgress(i + 1, count);
        }
        const ColoredDataPoint& point = points.at(i);
        quint64 key = 0;
        if (!voxelgrid::key(point.v(), shift, key))
            continue;
        bool created = false;
        cells.findOrCreate(key, created);
        if (created)
            result.append(point);
    }

    info->setProgress(100, 100);
    info->setSucceeded(QString());
    return result;
}

QList<ColoredDataPoint> PointCloudFilter::filterSpatioTemporally(const QList<ColoredDataPoint>& points,
                                                                 QSharedPointer<TaskInfo> info,
                                                                 int voxelSizeExponent, bool onePointPerVoxel,
                                                                 const TimeVector<TrajectoryPoint>& trajectory)
{
    info->setProgress(0, 100);
    info->start();
    const QSharedPointer<TaskInfo> voxellizing = info->addSubTask(QStringLiteral("Voxellizing points"), QString(), QString());
    const QSharedPointer<TaskInfo> selecting = info->addSubTask(QStringLiteral("Computing final points"), QString(), QString());

    const int shift = voxelgrid::exponentShift(voxelSizeExponent);
    const bool useTrajectory = !trajectory.isEmpty();
    const double rayStep = double(quint64(1) << shift) * 0.001 * 0.5;
    QVector3D sensor;
    Time sensorTime;
    voxellizing->start();

    const qsizetype count = points.size();
    voxelgrid::CellIndex index;
    std::vector<Cell> cells;
    // The cell of every point, or NoCell for a point that lies in no voxel.
    constexpr quint32 NoCell = ~quint32(0);
    std::vector<quint32> pointCells(std::size_t(count), NoCell);

    for (qsizetype i = 0; i < count; ++i) {
        if (i % ProgressInterval == 0) {
            qCDebug(sceneDataLog) << "Processing:" << i + 1 << "/" << count << ", voxels" << cells.size();
            voxellizing->setProgress(i + 1, count);
        }
        const ColoredDataPoint& point = points.at(i);
        quint64 pointKey = 0;
        if (!voxelgrid::key(point.v(), shift, pointKey))
            continue;
        bool created = false;
        const quint32 cell = index.findOrCreate(pointKey, created);
        if (created)
            cells.emplace_back();
        ++cells[cell].points;
        pointCells[std::size_t(i)] = cell;

        if (!useTrajectory)
            continue;
        if (point.timeRecorded() != sensorTime) {
            sensor = trajectory.valueAt(point.timeRecorded(), TimeData<TrajectoryPoint>::Nearest).v();
            sensorTime = point.timeRecorded();
        }
        const QVector3D d = sensor - point.v();
        const float length = d.length();
        const QVector3D u = direction(d, length);
        const double end = double(length) - RayMargin;
        if (!(end > RayMargin))
            continue;
        double s = RayMargin;
        quint64 lastKey = pointKey;
        do {
            const QVector3D q = point.v() + float(s) * u;
            quint64 key = 0;
            if (voxelgrid::key(q, shift, key) && key != lastKey) {
                const quint32 passed = index.findOrCreate(key, created);
                if (created)
                    cells.emplace_back();
                ++cells[passed].passes;
                lastKey = key;
            }
            s += rayStep;
        } while (end > s);
    }
    voxellizing->setProgress(100, 100);
    voxellizing->setSucceeded(QString());

    selecting->start();
    // Group the points by cell, keeping their input order within a cell.
    std::vector<std::size_t> firstOfCell(cells.size() + 1, 0);
    for (std::size_t c = 0; c < cells.size(); ++c)
        firstOfCell[c + 1] = firstOfCell[c] + cells[c].points;
    std::vector<qsizetype> grouped(firstOfCell.back());
    {
        std::vector<std::size_t> next(firstOfCell.begin(), firstOfCell.end() - 1);
        for (qsizetype i = 0; i < count; ++i) {
            const quint32 cell = pointCells[std::size_t(i)];
            if (cell != NoCell)
                grouped[next[cell]++] = i;
        }
    }

    QList<ColoredDataPoint> result;
    const std::size_t cellCount = cells.size();
    for (std::size_t j = 0; j < cellCount; ++j) {
        const Cell& cell = cells[j];
        const bool keep = !useTrajectory
            || double(cell.points) / (double(cell.points) + double(cell.passes)) > MinimumHitRatio;
        if (keep && cell.points > 0) {
            const std::size_t last = onePointPerVoxel ? firstOfCell[j] + 1 : firstOfCell[j + 1];
            for (std::size_t g = firstOfCell[j]; g < last; ++g)
                result.append(points.at(grouped[g]));
        }
        if (j % ProgressInterval == 0) {
            qCDebug(sceneDataLog) << "Selecting:" << j + 1 << "/" << cellCount;
            selecting->setProgress(qint64(j + 1), qint64(cellCount));
        }
    }
    selecting->setProgress(100, 100);
    selecting->setSucceeded(QString());
    info->setProgress(100, 100);
    info->setSucceeded(QString());
    return result;
}

} // namespace korv
