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

/// How the fourth number of a point line holds its packed colour 0x00RRGGBB:
/// in the bit pattern of a float (the header's type "F", or no type), or as
/// an unsigned ("U") or signed ("I") integer, as PCL writes a field "rgb" of
/// an integer type.
enum class ColorForm { FloatBits, Unsigned, Signed };

QColor colorFromBits(quint32 bits)
{
    return QColor::fromRgb(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF));
}

/// The colour form the header's TYPE line gives the fourth field; the float
/// form for any other type or a line without a fourth type.
ColorForm colorFormOfTypeLine(QStringView line)
{
    qsizetype field = 0;
    for (const QStringView type : line.trimmed().tokenize(u' ', Qt::SkipEmptyParts)) {
        if (field++ < PointFields)
            continue;
        if (type == u"U")
            return ColorForm::Unsigned;
        if (type == u"I")
            return ColorForm::Signed;
        break;
    }
    return ColorForm::FloatBits;
}

/// The point of a line: at least four numbers separated by single spaces,
/// x, y and z as floats and the colour in the given form. False for any
/// other line.
bool pointOfLine(QStringView line, ColorForm form, const QQuaternion& rotation, ColoredDataPoint& point)
{
    float position[3] = {};
    quint32 colorBits = 0;
    qsizetype field = 0;
    // Fields are separated by single spaces: two spaces in a row make an empty
    // field, which is not a number.
    for (const QStringView text : line.tokenize(u' ')) {
        bool ok = false;
        if (field < 3) {
            position[field] = text.toFloat(&ok);
        } else if (form == ColorForm::Unsigned) {
            colorBits = text.trimmed().toUInt(&ok);
        } else if (form == ColorForm::Signed) {
            colorBits = quint32(text.trimmed().toInt(&ok));
        } else {
            const float value = text.toFloat(&ok);
            std::memcpy(&colorBits, &value, sizeof colorBits);
        }
        if (!ok)
            return false;
        if (++field == PointFields)
            break;
    }
    if (field < PointFields)
        return false;
    point = ColoredDataPoint(quaternion::rotate(rotation, QVector3D(position[0], position[1], position[2])),
                             colorFromBits(colorBits), 0.0f, Time(0.0, sec, true));
    return true;
}

bool appendAccepted(ColoredDataPoint& point, QList<ColoredDataPoint>& points, const PcdLoader::Predicate& predicate)
{
    if (predicate && !predicate(point))
        return false;
    points.append(point);
    return true;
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
    bool pointSeen = false;
    ColorForm colorForm = ColorForm::FloatBits;
    quint64 lines = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        ColoredDataPoint point;
        if (!dataSeen && line.startsWith(QLatin1String("DATA"))) {
            dataSeen = true;
        } else if (pointOfLine(line, colorForm, rotation, point)) {
            pointSeen = true;
            appendAccepted(point, points, predicate);
        } else if (!dataSeen && line.startsWith(QLatin1String("TYPE "))) {
            colorForm = colorFormOfTypeLine(line);
        }
        if (detail::isProgressStep(lines++))
            detail::reportProgress(info, quint64(file.pos()), quint64(size));
    }
    detail::reportProgress(info, quint64(size), quint64(size));
    if (!dataSeen && !pointSeen) {
        qCWarning(sceneDataLog) << "No DATA line and no point in point cloud:" << file.fileName();
        detail::reportFailure(info, tr("No point cloud data in file %1").arg(file.fileName()));
        return false;
    }
    detail::reportSuccess(info);
    return dataSeen;
}

bool PcdLoader::parsePoint(const QString& line, QList<ColoredDataPoint>& points, const Predicate& predicate,
                           const QQuaternion& rotation)
{
    ColoredDataPoint point;
    return pointOfLine(line, ColorForm::FloatBits, rotation, point) && appendAccepted(point, points, predicate);
}

} // namespace korv
