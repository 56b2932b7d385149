#pragma once

#include <scenedata/TimeData.h>
#include <scenedata/TrajectoryPoint.h>
#include <scenedata/scenedata_export.h>

#include <QCoreApplication>
#include <QQuaternion>
#include <QString>

#include <functional>

namespace korv {

class Time;

/// Reads trajectory text files.
///
/// The first line is a header and is always skipped. Every further line is one
/// sample "t x y z qx qy qz qw [index]", fields separated by single spaces: t
/// in seconds, the position, the orientation quaternion (vector part, then
/// scalar part) and an optional index. Lines with fewer than eight fields are
/// skipped; fields that are not numbers count as 0. With P the points rotation
/// and C the camera rotation, a sample has the time t + offset (valid when the
/// offset is), the position P·(x, y, z) and the orientation P·q·C·P⁻¹. Samples
/// stay in file order.
///
/// The file is read only when it is a regular file (a named pipe or a device
/// is refused without being opened; `RegularFile`), and no line longer than
/// `MaxTextLineLength` bytes (its line end aside): such a line fails the file
/// ("line too long") as soon as its bytes pass the bound.
class SCENEDATA_EXPORT TrajectoryLoader
{
    Q_DECLARE_TR_FUNCTIONS(korv::TrajectoryLoader)

public:
    /// Accepts (true) or rejects a sample; it may adjust the sample it accepts.
    using Predicate = std::function<bool(TrajectoryPoint&)>;

    TrajectoryLoader() = delete;

    /// The accepted samples of the file in file order; every sample when the
    /// predicate is empty. Empty, with a warning and `error` (when given)
    /// saying why, when the file is missing, is refused, cannot be opened or
    /// holds a line that is too long; `error` is cleared otherwise.
    static TimeVector<TrajectoryPoint> decode(const QString& path, const QQuaternion& cameraRotation,
                                              const QQuaternion& pointsRotation, const Time& timeOffset,
                                              const Predicate& predicate, QString* error = nullptr);

protected:
    /// Appends the sample of one line when it is accepted; true when the line
    /// had at least eight fields.
    static bool parsePoint(const QString& line, TimeVector<TrajectoryPoint>& points,
                           const QQuaternion& cameraRotation, const QQuaternion& pointsRotation,
                           const Time& timeOffset, const Predicate& predicate);
};

} // namespace korv
