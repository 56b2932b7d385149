#pragma once

#include <scenedata/Point.h>
#include <scenedata/TimeData.h>
#include <scenedata/TrajectoryPoint.h>
#include <scenedata/scenedata_export.h>

#include <QCoreApplication>
#include <QList>
#include <QSharedPointer>

namespace korv {

class TaskInfo;

/// Thins point clouds on a voxel grid.
///
/// A voxel is a cube of 2^e millimetres, e being the voxel size exponent
/// (e = 7 gives 128 mm voxels). A position's voxel on each axis is its
/// millimetre value, truncated toward zero, divided by 2^e rounding down; the
/// voxel key keeps the low 21 bits of each axis, so voxels 2^21 apart on an
/// axis share a key. Exponents outside 0..63 are taken modulo 64. Positions
/// that are not finite, or whose millimetre values do not fit a signed 64-bit
/// integer, lie in no voxel: the filters drop such points.
///
/// Both filters start the task they are given, report progress once per
/// 65536 points or voxels, and always end it succeeded; neither looks at an
/// abort request. A null task is accepted: nothing is reported then.
class SCENEDATA_EXPORT PointCloudFilter
{
    Q_DECLARE_TR_FUNCTIONS(korv::PointCloudFilter)

public:
    PointCloudFilter() = delete;

    /// The first point of every occupied voxel, in input order.
    static QList<ColoredDataPoint> filterSpatially(const QList<ColoredDataPoint>& points,
                                                   QSharedPointer<TaskInfo> info, int voxelSizeExponent);

    /// The points of the voxels that the sensor did not see through.
    ///
    /// With a trajectory, every point casts a ray from itself toward the sensor
    /// position at its recording time (the nearest sample in time), leaving out
    /// 0.2 m at both ends and stepping half a voxel edge; every voxel change on
    /// the ray counts one pass through the voxel entered. A voxel is kept when
    /// n / (n + p) > 0.2, n being its number of points and p its passes. Without
    /// a trajectory (empty) every occupied voxel is kept. The kept voxels are
    /// output one after the other in the order in which they were first met,
    /// each with all its points in input order, or with its first point only
    /// when `onePointPerVoxel` is true.
    ///
    /// The task gets the sub-tasks "Voxellizing points" and "Computing final
    /// points". The points are placed first and their rays cast afterwards;
    /// the first sub-task's progress goes once over the points, during the ray
    /// casting when a trajectory is used. Passes are counted only in voxels
    /// that hold points, the only ones that can be kept.
    static QList<ColoredDataPoint> filterSpatioTemporally(const QList<ColoredDataPoint>& points,
                                                          QSharedPointer<TaskInfo> info, int voxelSizeExponent,
                                                          bool onePointPerVoxel,
                                                          const TimeVector<TrajectoryPoint>& trajectory);
};

} // namespace korv
