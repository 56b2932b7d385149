#include "PointCloudFilter.h"

#include "VoxelGrid_p.h"

#include <scenedata/SceneDataLog.h>
#include <scenedata/TaskReporting.h>

#include <QtMath>

#include <algorithm>
#include <vector>

namespace korv {

namespace {

using detail::isProgressStep;
using detail::reportProgress;
using detail::reportStart;
using detail::reportSuccess;

/// The voxel table is first sized for at most this many voxels, and grows beyond.
constexpr std::size_t InitialVoxels = std::size_t(1) << 22;
/// Voxel look-ups are prefetched this many ahead, to overlap their cache misses.
constexpr int PrefetchDistance = 16;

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

/// Appends to `keys` the keys of the voxels a ray from `point` (whose own key
/// is `pointKey`) toward `sensor` enters, each time it changes voxel.
void castRay(const QVector3D& point, quint64 pointKey, const QVector3D& sensor, int shift, double rayStep,
             std::vector<quint64>& keys)
{
    const QVector3D d = sensor - point;
    const float length = d.length();
    const QVector3D u = direction(d, length);
    const double end = double(length) - RayMargin;
    if (!(end > RayMargin))
        return;
    double s = RayMargin;
    quint64 lastKey = pointKey;
    do {
        quint64 key = 0;
        if (voxelgrid::key(point + float(s) * u, shift, key) && key != lastKey) {
            keys.push_back(key);
            lastKey = key;
        }
        s += rayStep;
    } while (end > s);
}

} // namespace

QList<ColoredDataPoint> PointCloudFilter::filterSpatially(const QList<ColoredDataPoint>& points,
                                                          QSharedPointer<TaskInfo> info, int voxelSizeExponent)
{
    reportProgress(info, 0, 100);
    reportStart(info);

    const int shift = voxelgrid::exponentShift(voxelSizeExponent);
    const qsizetype count = points.size();
    QList<ColoredDataPoint> result;
    result.reserve(count);
    voxelgrid::VoxelTable<voxelgrid::KeySlot> voxels(std::min(std::size_t(count), InitialVoxels));
    // Keys are computed and prefetched a batch ahead of their look-ups.
    quint64 keys[PrefetchDistance];
    bool valid[PrefetchDistance];
    for (qsizetype start = 0; start < count; start += PrefetchDistance) {
        const int batch = int(std::min<qsizetype>(PrefetchDistance, count - start));
        for (int b = 0; b < batch; ++b) {
            valid[b] = voxelgrid::key(points.at(start + b).v(), shift, keys[b]);
            if (valid[b])
                voxels.prefetch(keys[b]);
        }
        for (int b = 0; b < batch; ++b) {
            const qsizetype i = start + b;
            if (isProgressStep(quint64(i))) {
                qCDebug(sceneDataLog) << "Processing:" << i + 1 << "/" << count;
                reportProgress(info, quint64(i + 1), quint64(count));
            }
            bool created = false;
            if (valid[b] && (voxels.findOrCreate(keys[b], created), created))
                result.append(points.at(i));
        }
    }

    reportProgress(info, 100, 100);
    reportSuccess(info);
    return result;
}

QList<ColoredDataPoint> PointCloudFilter::filterSpatioTemporally(const QList<ColoredDataPoint>& points,
                                                                 QSharedPointer<TaskInfo> info,
                                                                 int voxelSizeExponent, bool onePointPerVoxel,
                                                                 const TimeVector<TrajectoryPoint>& trajectory)
{
    reportProgress(info, 0, 100);
    reportStart(info);
    const TaskInfoPtr voxellizing = detail::addSubTask(info, tr("Voxellizing points"));
    const TaskInfoPtr selecting = detail::addSubTask(info, tr("Computing final points"));

    const int shift = voxelgrid::exponentShift(voxelSizeExponent);
    const bool useTrajectory = !trajectory.isEmpty();
    const double rayStep = double(quint64(1) << shift) * 0.001 * 0.5;
    QVector3D sensor;
    Time sensorTime;
    reportStart(voxellizing);

    const qsizetype count = points.size();
    voxelgrid::VoxelTable<voxelgrid::CellSlot> voxels(std::min(std::size_t(count), InitialVoxels));
    quint32 cellCount = 0;
    // The cell of every point, or NoCell for a point that lies in no voxel.
    constexpr quint32 NoCell = ~quint32(0);
    std::vector<quint32> pointCells(std::size_t(count), NoCell);
    std::vector<quint64> pointKeys(std::size_t(count), 0);

    // Progress goes once over the points: while they are placed when no ray is
    // cast, else while their rays are cast (the longer of the two passes).
    const auto report = [&](qsizetype i) {
        if (!isProgressStep(quint64(i)))
            return;
        qCDebug(sceneDataLog) << "Processing:" << i + 1 << "/" << count << ", voxels" << cellCount;
        reportProgress(voxellizing, quint64(i + 1), quint64(count));
    };

    for (qsizetype i = 0; i < count; ++i) {
        if (!useTrajectory)
            report(i);
        quint64& key = pointKeys[std::size_t(i)];
        if (!voxelgrid::key(points.at(i).v(), shift, key))
            continue;
        bool created = false;
        voxelgrid::CellSlot& slot = voxels.findOrCreate(key, created);
        if (created)
            slot.cell = cellCount++;
        ++slot.points;
        pointCells[std::size_t(i)] = slot.cell;
    }

    // Passes count only in voxels that hold points: no other voxel can be kept.
    // Casting the rays after every point has its cell gives the counts that
    // casting each ray as its point arrives would give.
    voxelgrid::KeyFilter occupied(useTrajectory ? cellCount : 0);
    if (useTrajectory)
        voxels.forEach([&occupied](const voxelgrid::CellSlot& slot) { occupied.add(slot.key); });
    std::vector<quint64> rayKeys;
    for (qsizetype i = 0; useTrajectory && i < count; ++i) {
        report(i);
        // The remembered time follows every point, also one that lies in no
        // voxel, as when each ray is cast as its point arrives.
        const ColoredDataPoint& point = points.at(i);
        if (point.timeRecorded() != sensorTime) {
            sensor = trajectory.valueAt(point.timeRecorded(), TimeData<TrajectoryPoint>::Nearest).v();
            sensorTime = point.timeRecorded();
        }
        if (pointCells[std::size_t(i)] == NoCell)
            continue;
        rayKeys.clear();
        castRay(point.v(), pointKeys[std::size_t(i)], sensor, shift, rayStep, rayKeys);
        rayKeys.erase(std::remove_if(rayKeys.begin(), rayKeys.end(),
                                     [&occupied](quint64 key) { return !occupied.mayContain(key); }),
                      rayKeys.end());
        const std::size_t steps = rayKeys.size();
        for (std::size_t j = 0; j < std::min(steps, std::size_t(PrefetchDistance)); ++j)
            voxels.prefetch(rayKeys[j]);
        for (std::size_t j = 0; j < steps; ++j) {
            if (j + PrefetchDistance < steps)
                voxels.prefetch(rayKeys[j + PrefetchDistance]);
            if (voxelgrid::CellSlot* passed = voxels.find(rayKeys[j]))
                passed->addPass();
        }
    }
    reportProgress(voxellizing, 100, 100);
    reportSuccess(voxellizing);

    reportStart(selecting);
    // Per cell, in the order of creation: its passes, and where its points
    // start in the list of point indices grouped by cell (input order within a cell).
    std::vector<quint32> passes(cellCount, 0);
    std::vector<std::size_t> firstOfCell(std::size_t(cellCount) + 1, 0);
    voxels.forEach([&](const voxelgrid::CellSlot& slot) {
        passes[slot.cell] = slot.passes;
        firstOfCell[std::size_t(slot.cell) + 1] = slot.points;
    });
    for (std::size_t c = 0; c < cellCount; ++c)
        firstOfCell[c + 1] += firstOfCell[c];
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
    for (std::size_t j = 0; j < cellCount; ++j) {
        const double hits = double(firstOfCell[j + 1] - firstOfCell[j]);
        const bool keep = !useTrajectory || hits / (hits + double(passes[j])) > MinimumHitRatio;
        if (keep && hits > 0) {
            const std::size_t last = onePointPerVoxel ? firstOfCell[j] + 1 : firstOfCell[j + 1];
            for (std::size_t g = firstOfCell[j]; g < last; ++g)
                result.append(points.at(grouped[g]));
        }
        if (isProgressStep(j)) {
            qCDebug(sceneDataLog) << "Selecting:" << j + 1 << "/" << cellCount;
            reportProgress(selecting, quint64(j + 1), quint64(cellCount));
        }
    }
    reportProgress(selecting, 100, 100);
    reportSuccess(selecting);
    reportProgress(info, 100, 100);
    reportSuccess(info);
    return result;
}

} // namespace korv
