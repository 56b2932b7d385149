#pragma once

#include <dronespec/CameraType.h>
#include <dronespec/DroneSpecType.h>
#include <dronespec/dronespec_export.h>

#include <QString>
#include <QVector3D>

namespace korv {

/// What the system knows of one drone model: its main camera and where that
/// camera sits on the drone (metres, in the drone's body frame).
class DRONESPEC_EXPORT DroneSpec
{
public:
    /// A drone model of type `Unknown`.
    DroneSpec() = default;
    /// A drone model of the given type with main camera `Unknown` at (0, 0, 0).
    explicit DroneSpec(DroneSpecType::Type type);

    DroneSpecType::Type type() const { return m_type; }
    CameraType mainCamera() const { return m_mainCamera; }
    const QVector3D& cameraPositionOnRobot() const { return m_cameraPositionOnRobot; }

    void setMainCamera(CameraType camera) { m_mainCamera = camera; }
    void setCameraPositionOnRobot(const QVector3D& position) { m_cameraPositionOnRobot = position; }

    /// "Tarvo 1", "Tarvo 2" or "Tarvo 3" (not translated); empty for
    /// `Unknown` and for any value outside the enum.
    static QString toString(DroneSpecType::Type type);
    /// The text of `toString` passed through translation (context "QObject");
    /// empty where `toString` is.
    static QString toDisplay(DroneSpecType::Type type);
    /// The type whose `toString` text equals `text` exactly (case-sensitive);
    /// `Unknown` for any other text.
    static DroneSpecType::Type fromString(const QString& text);

private:
    DroneSpecType::Type m_type = DroneSpecType::Unknown;
    CameraType m_mainCamera = CameraType::Unknown;
    QVector3D m_cameraPositionOnRobot;
};

} // namespace korv
