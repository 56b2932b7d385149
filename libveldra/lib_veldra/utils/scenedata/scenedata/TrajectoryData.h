#pragma once

#include <scenedata/MapElementData.h>
#include <scenedata/TimeData.h>
#include <scenedata/TrajectoryPoint.h>
#include <scenedata/scenedata_export.h>
#include <units/Time.h>

#include <QColor>
#include <QQuaternion>

namespace korv {

/// One trajectory file of a map with its display settings, the rotations and
/// time offset that bring its samples into world coordinates, and its samples
/// once loaded.
class SCENEDATA_EXPORT TrajectoryData : public MapElementData
{
    Q_OBJECT

public:
    /// Whose positions the trajectory gives.
    enum Type
    {
        RobotPosition = 0,
        CameraPosition = 1,
    };
    Q_ENUM(Type)

    static const float DefaultPointSize;
    /// Opaque white.
    static const QColor DefaultPointColor;
    /// Rotations offered for the two rotation arguments of the constructor.
    static const QQuaternion LioRotation;
    static const QQuaternion LioRotationOld;
    static const QQuaternion MaplabRotationCamera;
    static const QQuaternion MaplabRotationPoints;

    /// Logs a warning when no file exists at `trajFile`; the element is created
    /// all the same, without samples.
    TrajectoryData(const QString& id, const QString& name, const QString& trajFile, bool active,
                   const QMatrix4x4& transform, double pointSize, const QColor& pointColor,
                   const QQuaternion& sourceToWorldRotationCamera, const QQuaternion& sourceToWorldRotationPoints,
                   const Time& timeOffset, Type type, QObject* parent = nullptr);
    ~TrajectoryData() override;

    const QString& trajFile() const { return m_trajFile; }
    Type type() const { return m_type; }
    const Time& timeOffset() const { return m_timeOffset; }
    const QQuaternion& sourceToWorldRotationCamera() const { return m_rotationCamera; }
    const QQuaternion& sourceToWorldRotationPoints() const { return m_rotationPoints; }
    double pointSize() const { return m_pointSize; }
    const QColor& pointColor() const { return m_pointColor; }

    const TimeVector<TrajectoryPoint>& points() const { return m_points; }
    TimeVector<TrajectoryPoint>& editPoints() { return m_points; }

    /// The setters emit `modified` when the value changes.
    void setPointSize(double pointSize);
    void setPointColor(const QColor& color);

    /// Reads the samples from the file, replacing those held; true when at
    /// least one sample was read. Emits nothing.
    bool load();
    /// Why the last `load` could not read the file (`TrajectoryLoader`'s
    /// message, naming it); empty when it read, or before any load.
    const QString& loadError() const { return m_loadError; }
    bool isLoaded() const { return !m_points.isEmpty(); }

    /// A trajectory with the same settings, child of `parent`, not loaded.
    TrajectoryData* copy(QObject* parent) const override;

private:
    QString m_trajFile;
    Type m_type;
    Time m_timeOffset;
    QQuaternion m_rotationCamera;
    QQuaternion m_rotationPoints;
    double m_pointSize;
    QColor m_pointColor;
    TimeVector<TrajectoryPoint> m_points;
    QString m_loadError;
};

} // namespace korv
