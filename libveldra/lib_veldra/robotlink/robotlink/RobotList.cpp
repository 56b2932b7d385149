/*
 * Keeps robots in a map keyed by id and announces each change by a signal sent after the map has
 * changed, so a slot that reads robots() sees the new content.
 */
#include "RobotList.h"

#include "ConnectedRobot.h"

namespace korv {

RobotList::RobotList()
    : QObject()
{
}

RobotList::RobotList(QObject* parent)
    : QObject(parent)
{
}

RobotList::RobotList(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

RobotList::~RobotList()
{
    // Drops the pointers only; robots that are children of the list are deleted afterwards by
    // QObject's destructor.
    m_robots.clear();
}

bool RobotList::addRobot(ConnectedRobot* robot)
{
    if (!robot || m_robots.contains(robot->id()))
        return false;
    m_robots.insert(robot->id(), robot);
    emit robotAdded(robot);
    return true;
}

ConnectedRobot* RobotList::removeRobot(int id)
{
    if (!m_robots.contains(id))
        return nullptr;
    ConnectedRobot* robot = m_robots.take(id);
    emit robotRemoved(robot);
    return robot;
}

ConnectedRobot* RobotList::removeRobot(const ConnectedRobot* robot)
{
    return robot ? removeRobot(robot->id()) : nullptr;
}

} // namespace korv
