#include "PcdLoader.h"

#include "Rotation_p.h"

#include <scenedata/SceneDataLog.h>
#include <scenedata/TaskReporting.h>
#include <units/Time.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <cstring>

namespace korv {

namespace {

constexpr qsizetype PointFields = 4;

/// The colour packed as 0x00RRGGBB in the bit pattern of a float.
QColor colorFromBits(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QColor::fromRgb(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF));
}

} // namespace

QList<ColoredDataPoint> PcdLoader::decode(const QString& path, QSharedPointer<TaskInfo> info,
                                          const Predicate& predicate, const QQuaternion& rotation)
{
    QList<ColoredDataPoint> points;
    if (!QFileInfo::exists(path)) {
        qCWarning(sceneDataLog) << "Point cloud does not exist:" << path;
        detail::reportFailure(info, tr("Could not open file %1").arg(path));
        return points;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(sceneDataLog) << "Could not open point cloud:" << path;
        detail::reportFailure(info, tr("Could not open file %1").arg(path));
        return points;
    }
    parse(file, points, info, predicate, rotation);
    return points;
}

bool PcdLoader::parse(QFile& file, QList<ColoredDataPoint>& points, QSharedPointer<TaskInfo> info,
                      const Predicate& predicate, const QQuaternion& rotation)
{
    const qint64 size = file.size();
    bool dataSeen = false;
    quint64 lines = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (!dataSeen && line.startsWith(QLatin1String("DATA")))
            dataSeen = true;
        else
            parsePoint(line, points, predicate, rotation);
        if (detail::isProgressStep(lines++))
            detail::reportProgress(info, quint64(file.pos()), quint64(size));
    }
    detail::reportProgress(info, quint64(size), quint64(size));
    detail::reportSuccess(info);
    return dataSeen;
}

bool PcdLoader::parsePoint(const QString& line, QList<ColoredDataPoint>& points, const Predicate& predicate,
                           const QQuaternion& rotation)
{
    float values[PointFields] = {};
    qsizetype field = 0;
    // Fields are separated by single spaces: two spaces in a row make an empty
    // field, which is not a number.
    for (const QStringView text : QStringView(line).tokenize(u' ')) {
        bool ok = false;
        values[field] = text.toFloat(&ok);
        if (!ok)
            return false;
        if (++field == PointFields)
            break;
    }
    if (field < PointFields)
        return false;

    ColoredDataPoint point(quaternion::rotate(rotation, QVector3D(values[0], values[1], values[2])),
                           colorFromBits(values[3]), 0.0f, Time(0.0, sec, true));
    if (predicate && !predicate(point))
        return false;
    points.append(point);
    return true;
}

} // namespace korv
