#pragma once

#include <robotlink/robotlink_export.h>

#include <connection/IHandshaker.h>

#include <QHostAddress>
#include <QObject>
#include <QString>

namespace korv {

class ConnectedRobot;
class IRobotCreator;
class IRobotDetector;
class NotificationCenter;
class RobotList;

/// Ties detection to creation: a detected drone goes to the creator, a
/// connected one into the robot list (as the list's child), an undetected
/// one out of the list and deleted. A failed connection shows "Connection
/// failed" for 20 s; an incompatible drone (code 1) also emits
/// `incompatibleRobotDetected`. Detection starts when the manager is built.
/// The detector, the creator and the notification centre are not owned.
class ROBOTLINK_EXPORT RobotManager : public QObject
{
    Q_OBJECT
public:
    RobotManager(IRobotDetector* detector, IRobotCreator* creator, QObject* parent = nullptr);
    ~RobotManager() override;

    RobotList* robots() const { return m_robots; }
    IRobotDetector* detector() const { return m_detector; }
    IRobotCreator* creator() const { return m_creator; }
    NotificationCenter* notificationCenter() const { return m_notificationCenter; }
    void setNotificationCenter(NotificationCenter* center) { m_notificationCenter = center; }

Q_SIGNALS:
    void incompatibleRobotDetected(QString robotIp);

protected Q_SLOTS:
    void onRobotDetected(int id, QHostAddress targetIp, ushort targetPort, QHostAddress localIp, ushort localPort);
    void onRobotUndetected(int id);
    void onRobotCreated(korv::ConnectedRobot* robot);
    void onRobotCreationFailed(QString errorMessage, korv::IHandshaker::Error errorCode, QString robotIp);

private:
    RobotList* m_robots;
    IRobotDetector* m_detector;
    IRobotCreator* m_creator;
    NotificationCenter* m_notificationCenter = nullptr;
};

} // namespace korv
