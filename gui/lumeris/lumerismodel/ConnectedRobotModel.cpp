/*
 * Feeds the robot of a connected drone into the inherited robot model, and builds firmware update
 * models from the same connection on request.
 */
#include "ConnectedRobotModel.h"

#include <robotlink/ConnectedRobot.h>

namespace korv {

ConnectedRobotModel::ConnectedRobotModel(ConnectedRobot* robot, QObject* parent)
    : RobotModel(parent), m_connectedRobot(robot)
{
    // Without a connected robot, setRobot is not called here and the base model keeps its initial
    // state.
    if (m_connectedRobot)
        setRobot(m_connectedRobot->editRobot());
}

ConnectedRobotModel::~ConnectedRobotModel() = default;

ConnectedRobot* ConnectedRobotModel::connectedRobot() const { return m_connectedRobot; }

FirmwareUpdaterModel* ConnectedRobotModel::createUpdater(QObject* item)
{
    if (!m_connectedRobot)
        return nullptr;
    return new FirmwareUpdaterModel(m_connectedRobot->editRobot(), m_connectedRobot->updater(), item);
}

} // namespace korv
