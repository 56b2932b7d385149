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
/// "DATA" and is not interpreted otherwise. Every other line is offered as a
/// point: at least four fields separated by single spaces (x, y, z and a
/// colour), all single-precision numbers; further fields are ignored, and a
/// line that does not hold four such numbers is dropped. The colour value's
/// 32-bit float bit pattern packs 0x00RRGGBB; the point gets that colour, fully
/// opaque, intensity 0 and the recording time 0 s. Each position is rotated
/// by the given rotation before the predicate sees the point.
///
/// The reader reports progress in bytes read against the file size after the
/// first line and after every further 65536 lines, and marks the task
/// succeeded at the end. A missing file or a file that cannot be opened is
/// logged, fails the task and gives no points. The reader does not start the
/// task and does not look for an abort. A null task is accepted: nothing is
/// reported then.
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

protected:
    /// Reads the opened file to its end into `points`; true when a DATA line was seen.
    static bool parse(QFile& file, QList<ColoredDataPoint>& points, QSharedPointer<TaskInfo> info,
                      const Predicate& predicate, const QQuaternion& rotation);
    /// Appends the point of one line when it is one and is accepted; true when appended.
    static bool parsePoint(const QString& line, QList<ColoredDataPoint>& points, const Predicate& predicate,
                           const QQuaternion& rotation);
};

} // namespace korv
