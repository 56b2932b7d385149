/*
 * Stores the robot pointer that derived feeds reach through robot().
 */
#include "RobotDataFeed.h"

namespace korv {

RobotDataFeed::RobotDataFeed(Robot* robot, QObject* parent)
    : QObject(parent),
      m_robot(robot)
{
}

} // namespace korv
