#include "TrajectoryLoader.h"

#include "Rotation_p.h"

#include <scenedata/SceneDataLog.h>
#include <units/Time.h>

#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace korv {

namespace {

constexpr int SampleFields = 8;
constexpr int IndexField = 8;
constexpr int MaxFields = 9;

} // namespace

TimeVector<TrajectoryPoint> TrajectoryLoader::decode(const QString& path, const QQuaternion& cameraRotation,
                                                     const QQuaternion& pointsRotation, const Time& timeOffset,
                                                     const Predicate& predicate)
{
    TimeVector<TrajectoryPoint> points;
    if (!QFileInfo::exists(path)) {
        qCWarning(sceneDataLog) << "Trajectory file does not exist:" << path;
        return points;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(sceneDataLog) << "Could not open trajectory:" << path;
        return points;
    }
    file.readLine(); // the header
    while (!file.atEnd())
        parsePoint(QString::fromUtf8(file.readLine()), points, cameraRotation, pointsRotation, timeOffset, predicate);
    return points;
}

bool TrajectoryLoader::parsePoint(const QString& line, TimeVector<TrajectoryPoint>& points,
                                  const QQuaternion& cameraRotation, const QQuaternion& pointsRotation,
                                  const Time& timeOffset, const Predicate& predicate)
{
    QStringView fields[MaxFields];
    int count = 0;
    for (const QStringView field : QStringView(line).tokenize(u' ')) {
        fields[count] = field;
        if (++count == MaxFields)
            break;
    }
    if (count < SampleFields)
        return false;

    // Fields that are not numbers read as 0.
    const double t = fields[0].toDouble();
    const QVector3D position(fields[1].toFloat(), fields[2].toFloat(), fields[3].toFloat());
    const QQuaternion q(fields[7].toFloat(), fields[4].toFloat(), fields[5].toFloat(), fields[6].toFloat());
    const float index = count > IndexField ? fields[IndexField].toFloat() : TrajectoryPoint::InvalidIndex;

    TrajectoryPoint sample(Time(t + timeOffset.value(sec), sec, timeOffset.isValid()),
                           quaternion::rotate(pointsRotation, position),
                           quaternion::multiply(quaternion::multiply(pointsRotation, q),
                                              quaternion::multiply(cameraRotation, pointsRotation.inverted())),
                           index);
    if (!predicate || predicate(sample))
        points.append(sample);
    return true;
}

} // namespace korv
