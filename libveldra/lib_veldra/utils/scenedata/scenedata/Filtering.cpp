/*
 * Both public predicates pass their position to one shared distance test, so point clouds and
 * trajectories are cut at the same radius.
 */
#include "Filtering.h"

#include <scenedata/Point.h>
#include <scenedata/TrajectoryPoint.h>

namespace korv {

const float Filtering::MaxDistanceFromOrigin = 500.0f;

bool Filtering::filterPointCloudAroundOrigin(const ColoredPoint& point)
{
    return filterPositionAroundorigin(point.v());
}

bool Filtering::filterTrajectoryAroundOrigin(const TrajectoryPoint& sample)
{
    return filterPositionAroundorigin(sample.v());
}

bool Filtering::filterPositionAroundorigin(const QVector3D& position)
{
    const float x = position.x();
    const float y = position.y();
    const float z = position.z();
    const float squaredDistance = (x * x + y * y) + z * z;
    // Comparing squares needs no root: (300, 400, 0) gives 250000 and passes. A NaN coordinate
    // fails the comparison, so it is rejected.
    return squaredDistance <= MaxDistanceFromOrigin * MaxDistanceFromOrigin;
}

} // namespace korv
