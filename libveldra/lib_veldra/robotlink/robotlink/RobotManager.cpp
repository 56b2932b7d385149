/*
 * Routes signals between a detector, a creator and the robot list. A detected id goes to the
 * creator, whose robotConnected signal brings back a robot for the list. A lost id is looked up in
 * the list first and passed to the creator only when the list lacks it. Detector and creator may
 * each be null, and their steps are then skipped.
 */
#include "RobotManager.h"

#include "ConnectedRobot.h"
#include "IRobotCreator.h"
#include "IRobotDetector.h"
#include "RobotLinkLogging_p.h"
#include "RobotList.h"
#include "RobotNotifier.h"

#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>

namespace korv {

RobotManager::RobotManager(IRobotDetector* detector, IRobotCreator* creator, QObject* parent)
    : QObject(parent)
    , m_robots(new RobotList(this))
    , m_detector(detector)
    , m_creator(creator)
{
    if (m_detector) {
        connect(m_detector, &IRobotDetector::robotDetected, this, &RobotManager::onRobotDetected);
        connect(m_detector, &IRobotDetector::robotUndetected, this, &RobotManager::onRobotUndetected);
    }
    if (m_creator) {
        connect(m_creator, &IRobotCreator::robotConnected, this, &RobotManager::onRobotCreated);
        connect(m_creator, &IRobotCreator::robotConnectionFailed, this, &RobotManager::onRobotCreationFailed);
    }
    // Started last, so that a detector reporting from within startDetection() finds the slots
    // already connected.
    if (m_detector)
        m_detector->startDetection();
}

RobotManager::~RobotManager() = default;

void RobotManager::onRobotDetected(int id, QHostAddress targetIp, ushort targetPort, QHostAddress localIp,
                                   ushort localPort)
{
    qCDebug(lcRobotLink) << "onRobotDetected:" << id << targetIp << targetPort << localIp << localPort;
    if (m_creator)
        m_creator->onRobotDetected(id, targetIp, targetPort, localIp, localPort);
}

void RobotManager::onRobotUndetected(int id)
{
    qCDebug(lcRobotLink) << "onRobotUndetected:" << id;
    // removeRobot() emits robotRemoved before it returns, so directly connected slots still get a
    // live robot; the delete comes after them.
    if (ConnectedRobot* robot = m_robots->removeRobot(id)) {
        qCDebug(lcRobotLink) << "- Removed from list";
        delete robot;
        return;
    }
    if (m_creator)
        m_creator->onRobotUndetected(id);
}

void RobotManager::onRobotCreated(ConnectedRobot* robot)
{
    if (!robot)
        return;
    qCDebug(lcRobotLink) << "onRobotCreated:" << robot->id();
    // Added before the re-parenting, so a directly connected robotAdded slot still sees the old
    // parent.
    m_robots->addRobot(robot);
    robot->setParent(m_robots);
}

void RobotManager::onRobotCreationFailed(QString errorMessage, IHandshaker::Error errorCode, QString robotIp)
{
    qCDebug(lcRobotLink) << "Failed to create robot:" << errorMessage << " - " << errorCode;
    // Only the notification depends on a centre; the signal for an incompatible drone below is
    // emitted without one too.
    if (m_notificationCenter) {
        const QSharedPointer<Notification> notification = Notification::event(
            tr("Connection failed"), errorMessage, NotificationData::Error, DefaultNotificationTimeout, true);
        m_notificationCenter->add(notification);
    }
    if (errorCode == IHandshaker::IncompatibleDrone)
        emit incompatibleRobotDetected(robotIp);
}

} // namespace korv
