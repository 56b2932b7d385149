/*
 * Holds the settings of one trajectory and fills in its samples on demand. Construction stores the
 * path, rotations and time offset and reads no samples; load() hands them to
 * TrajectoryLoader::decode and keeps the series and error text it gives. Point size and colour
 * change through updateSetting, while copy() passes the current settings to a new object whose
 * samples must be loaded again.
 */
#include "TrajectoryData.h"

#include <scenedata/SceneDataLog.h>
#include <scenedata/TrajectoryLoader.h>

#include <QFileInfo>

namespace korv {

const float TrajectoryData::DefaultPointSize = 2.0f;
const QColor TrajectoryData::DefaultPointColor = QColor::fromRgb(255, 255, 255, 255);
const QQuaternion TrajectoryData::LioRotation(1.0f, 0.0f, 0.0f, 0.0f);
// Angles are in degrees: this turn about z takes (1, 2, 3) to (2, -1, 3).
const QQuaternion TrajectoryData::LioRotationOld = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), -90.0f);
const QQuaternion TrajectoryData::MaplabRotationCamera = QQuaternion::fromAxisAndAngle(QVector3D(1, 0, 0), -90.0f);
const QQuaternion TrajectoryData::MaplabRotationPoints = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), -90.0f);

TrajectoryData::TrajectoryData(const QString& id, const QString& name, const QString& trajFile, bool active,
                               const QMatrix4x4& transform, double pointSize, const QColor& pointColor,
                               const QQuaternion& sourceToWorldRotationCamera,
                               const QQuaternion& sourceToWorldRotationPoints, const Time& timeOffset, Type type,
                               QObject* parent)
    : MapElementData(id, name, active, transform, parent),
      m_trajFile(trajFile),
      m_type(type),
      m_timeOffset(timeOffset),
      m_rotationCamera(sourceToWorldRotationCamera),
      m_rotationPoints(sourceToWorldRotationPoints),
      m_pointSize(pointSize),
      m_pointColor(pointColor)
{
    if (!QFileInfo::exists(trajFile))
        qCWarning(sceneDataLog) << "Trajectory file does not exist" << trajFile;
}

TrajectoryData::~TrajectoryData() = default;

void TrajectoryData::setPointSize(double pointSize)
{
    updateSetting(m_pointSize, pointSize);
}

void TrajectoryData::setPointColor(const QColor& color)
{
    updateSetting(m_pointColor, color);
}

bool TrajectoryData::load()
{
    // The empty predicate keeps every sample. The old samples are replaced even when the read
    // fails, and a file with only a header gives false with an empty m_loadError.
    m_points = TrajectoryLoader::decode(m_trajFile, m_rotationCamera, m_rotationPoints, m_timeOffset, {}, &m_loadError);
    return !m_points.isEmpty();
}

TrajectoryData* TrajectoryData::copy(QObject* parent) const
{
    return new TrajectoryData(id(), name(), m_trajFile, isActive(), transform(), m_pointSize, m_pointColor,
                              m_rotationCamera, m_rotationPoints, m_timeOffset, m_type, parent);
}

} // namespace korv
