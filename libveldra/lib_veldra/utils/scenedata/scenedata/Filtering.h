#pragma once

#include <scenedata/scenedata_export.h>

#include <QVector3D>

namespace korv {

class ColoredPoint;
class TrajectoryPoint;

/// Predicates that keep positions within `MaxDistanceFromOrigin` of the origin.
///
/// A `ColoredDataPoint` is a `ColoredPoint`, so `filterPointCloudAroundOrigin`
/// serves directly as the predicate of the PCD reader and of the filtered
/// export.
class SCENEDATA_EXPORT Filtering
{
public:
    /// Radius in metres of the sphere around the origin within which positions pass.
    static const float MaxDistanceFromOrigin;

    Filtering() = delete;

    /// True when the point lies within `MaxDistanceFromOrigin` of the origin
    /// (a point exactly that far away passes).
    static bool filterPointCloudAroundOrigin(const ColoredPoint& point);
    /// True when the sample lies within `MaxDistanceFromOrigin` of the origin.
    static bool filterTrajectoryAroundOrigin(const TrajectoryPoint& sample);

protected:
    /// The test itself: (x·x + y·y) + z·z ≤ MaxDistanceFromOrigin², in single precision.
    static bool filterPositionAroundorigin(const QVector3D& position);
};

} // namespace korv
