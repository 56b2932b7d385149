#pragma once

#include <robot/robot_export.h>

#include <dronespec/DroneSpecType.h>

#include <QObject>
#include <QString>

namespace korv {

/// One part of a drone as it identifies itself: serial number, firmware
/// version, hardware revision and model, each a text (empty until set).
class ROBOT_EXPORT Component
{
public:
    const QString& serialNumber() const { return m_serialNumber; }
    const QString& firmwareVersion() const { return m_firmwareVersion; }
    const QString& hardwareRevision() const { return m_hardwareRevision; }
    const QString& model() const { return m_model; }

    void setSerialNumber(const QString& serialNumber) { m_serialNumber = serialNumber; }
    void setFirmwareVersion(const QString& firmwareVersion) { m_firmwareVersion = firmwareVersion; }
    void setHardwareRevision(const QString& hardwareRevision) { m_hardwareRevision = hardwareRevision; }
    void setModel(const QString& model) { m_model = model; }

    bool operator==(const Component& other) const;
    bool operator!=(const Component& other) const { return !(*this == other); }

private:
    QString m_serialNumber;
    QString m_firmwareVersion;
    QString m_hardwareRevision;
    QString m_model;
};

/// Who a drone is: its model and four components, the drone itself
/// (`robot`, whose serial number names the drone), the avionics, the
/// onboard computer (`obc`) and the camera.
///
/// A QObject so that it moves with its robot between threads, and yet a value:
/// copying or assigning one copies the type and all four components and
/// nothing else (the copy keeps its own parent, or none).
class ROBOT_EXPORT Identification : public QObject
{
    Q_OBJECT
public:
    explicit Identification(DroneSpecType::Type type = DroneSpecType::Unknown, QObject* parent = nullptr);
    /// A copy without parent.
    Identification(const Identification& other);
    /// Replaces the type and all four components; the parent stays.
    Identification& operator=(const Identification& other);
    ~Identification() override;

    DroneSpecType::Type robotType() const { return m_robotType; }
    void setRobotType(DroneSpecType::Type type) { m_robotType = type; }

    const Component& robot() const { return m_robot; }
    const Component& avionics() const { return m_avionics; }
    const Component& obc() const { return m_obc; }
    const Component& camera() const { return m_camera; }

    /// The components themselves, never null.
    Component* editRobot() { return &m_robot; }
    Component* editAvionics() { return &m_avionics; }
    Component* editObc() { return &m_obc; }
    Component* editCamera() { return &m_camera; }

    /// Same type and equal components.
    bool operator==(const Identification& other) const;
    bool operator!=(const Identification& other) const { return !(*this == other); }

private:
    DroneSpecType::Type m_robotType;
    Component m_robot;
    Component m_avionics;
    Component m_obc;
    Component m_camera;
};

} // namespace korv
