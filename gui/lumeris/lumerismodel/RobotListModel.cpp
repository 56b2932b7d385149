/*
 * Keeps a flat list of connected robots in step with a RobotList and presents it as a two-column
 * table. The constructor adds the robots already present and then connects the list's signals, so
 * later changes arrive through add and remove. Rows hold plain pointers that data dereferences, so
 * a robot has to leave through remove before it is destroyed. The create methods look a robot up
 * in the RobotList itself, not in the rows.
 */
#include "RobotListModel.h"

#include "ItemModelRows_p.h"

#include "ConnectedRobotModel.h"

#include <robot/IRobot.h>
#include <robot/Identification.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>

namespace korv {

RobotListModel::RobotListModel(RobotList* robots, QObject* parent) : QAbstractItemModel(parent), m_robots(robots)
{
    if (!m_robots)
        return;
    for (ConnectedRobot* robot : m_robots->robots())
        add(robot);
    connect(m_robots, &RobotList::robotAdded, this, &RobotListModel::add);
    connect(m_robots, &RobotList::robotRemoved, this, &RobotListModel::remove);
}

RobotListModel::~RobotListModel() = default;

int RobotListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int RobotListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant RobotListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ConnectedRobot* robot = m_rows.at(index.row());
    if (index.column() == 1)
        return robot->id();
    switch (role) {
    case UidRole:
        return robot->id();
    case SerialRole: {
        // Both the robot and its identification may be null; the role then gives an invalid
        // variant, not an empty serial number.
        const IRobot* model = robot->robot();
        const Identification* identification = model ? model->identification() : nullptr;
        return identification ? QVariant(identification->robot().serialNumber()) : QVariant();
    }
    default:
        return {};
    }
}

QModelIndex RobotListModel::parent(const QModelIndex&) const { return QModelIndex(); }

QModelIndex RobotListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checks against rowCount and columnCount, so a valid parent, which has no rows, gives an
    // invalid index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QHash<int, QByteArray> RobotListModel::roleNames() const { return {{UidRole, "uid"}, {SerialRole, "serial"}}; }

QVariantMap RobotListModel::get(int row) const { return ItemModelRows::get(*this, row); }

ConnectedRobot* RobotListModel::connected(int uid) const
{
    // An id that is not listed gives null, which both create methods pass on to their caller.
    return m_robots ? m_robots->robots().value(uid) : nullptr;
}

RobotModel* RobotListModel::createRobot(int uid, QObject* parent)
{
    ConnectedRobot* robot = connected(uid);
    if (!robot)
        return nullptr;
    auto* model = new RobotModel(parent);
    model->setRobot(robot->editRobot());
    return model;
}

ConnectedRobotModel* RobotListModel::createConnectedRobot(int uid, QObject* parent)
{
    ConnectedRobot* robot = connected(uid);
    return robot ? new ConnectedRobotModel(robot, parent) : nullptr;
}

void RobotListModel::add(ConnectedRobot* robot)
{
    // Refusing duplicates keeps each robot to one row, which remove relies on, since it takes out
    // only the first match.
    if (!robot || m_rows.contains(robot))
        return;
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(robot);
    endInsertRows();
}

void RobotListModel::remove(ConnectedRobot* robot)
{
    // The pointer is only compared here, never dereferenced.
    const int row = int(m_rows.indexOf(robot));
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

} // namespace korv
