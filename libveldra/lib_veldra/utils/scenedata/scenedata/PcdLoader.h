#pragma once

#include <scenedata/Point.h>
#include <scenedata/scenedata_export.h>

#include <QCoreApplication>
#include <QList>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QFile;

namespace korv {

class TaskInfo;

/// Reads point clouds stored as ASCII PCD files.
///
/// The header is read up to and including the first line that begins with
/// "DATA"; of its lines only TYPE (see the colour below) and POINTS are
/// interpreted: a header whose POINTS promise more points than the bytes
/// after its DATA line can hold (a point line takes at least 8, "0 0 0 0"
/// and its line end) fails the file before a point is read.
/// Every other line is offered as a point: at least four fields separated by
/// single spaces (x, y, z and a colour), x, y and z single-precision numbers;
/// further fields are ignored, and a line that does not hold four such
/// numbers is dropped. The colour value packs 0x00RRGGBB: when the header's
/// TYPE gives the fourth field the type "U" or "I" (as PCL writes a field
/// "rgb"), it is read as an unsigned or signed 32-bit integer; otherwise its
/// single-precision float's bit pattern holds it. The point gets that colour,
/// fully opaque, whatever the top eight bits hold, intensity 0 and the
/// recording time 0 s. Each position is rotated by the given rotation before
/// the predicate sees the point.
///
/// A line holds at most `MaxTextLineLength` bytes besides its line end: a
/// longer one fails the file ("line too long") as soon as its bytes pass the
/// bound, so no more than a line's bound is ever held of a line.
///
/// The reader reports progress in bytes read against the file size after the
/// first line and after every further 65536 lines, and marks the task
/// succeeded at the end. A missing file, a path that is not a regular file
/// (a named pipe or a device is refused without being opened; `RegularFile`)
/// or a file that cannot be opened is logged, fails the task and gives no
/// points; so does a file with neither a DATA line nor a point line, such as
/// an empty file ("No point cloud data in file %1"). The reader does not
/// start the task and does not look for an abort. A null task is accepted:
/// nothing is reported then.
class SCENEDATA_EXPORT PcdLoader
{
    Q_DECLARE_TR_FUNCTIONS(korv::PcdLoader)

public:
    /// Accepts (true) or rejects a point; it may adjust the point it accepts.
    using Predicate = std::function<bool(ColoredDataPoint&)>;

    PcdLoader() = delete;

    /// The accepted points of the file in file order; every point when the
    /// predicate is empty.
    static QList<ColoredDataPoint> decode(const QString& path, QSharedPointer<TaskInfo> info,
                                          const Predicate& predicate, const QQuaternion& rotation);

    /// Takes one accepted point as it is read.
    using PointSink = std::function<void(ColoredDataPoint& point)>;
    /// As `decode`, each accepted point handed to `sink` as soon as it is
    /// read, and none kept. True when the file was read as its cloud; false
    /// when the task failed (most refusals come before any point is handed),
    /// and then the points handed so far are not the file's cloud.
    static bool decode(const QString& path, QSharedPointer<TaskInfo> info, const Predicate& predicate,
                       const QQuaternion& rotation, const PointSink& sink);

protected:
    /// Reads the opened file to its end into `points`; true when a DATA line was seen.
    static bool parse(QFile& file, QList<ColoredDataPoint>& points, QSharedPointer<TaskInfo> info,
                      const Predicate& predicate, const QQuaternion& rotation);
    /// Appends the point of one line, its colour in the float form, when it is
    /// one and is accepted; true when appended.
    static bool parsePoint(const QString& line, QList<ColoredDataPoint>& points, const Predicate& predicate,
                           const QQuaternion& rotation);

private:
    /// `parse`, its messages naming the file `name`, each accepted point
    /// handed to `sink`; `whole` says whether they are the file's cloud.
    static bool read(QFile& file, const QString& name, const PointSink& sink, QSharedPointer<TaskInfo> info,
                     const Predicate& predicate, const QQuaternion& rotation, bool* whole);
};

} // namespace korv
