#pragma once

#include <robotlink/robotlink_export.h>

#include <QMap>
#include <QObject>

namespace korv {

class ConnectedRobot;

/// The connected drones, by robot id. The robots are children of the list
/// (the robot manager makes them so) and go with it; the list itself never
/// deletes one it removes.
class ROBOTLINK_EXPORT RobotList : public QObject
{
    Q_OBJECT
public:
    RobotList();
    explicit RobotList(QObject* parent);
    ~RobotList() override;

    const QMap<int, ConnectedRobot*>& robots() const { return m_robots; }

    /// False, changing nothing, for null or an id already held.
    bool addRobot(ConnectedRobot* robot);
    /// The robot taken out, or null when the id is not held.
    ConnectedRobot* removeRobot(int id);
    ConnectedRobot* removeRobot(const ConnectedRobot* robot);

Q_SIGNALS:
    void robotAdded(korv::ConnectedRobot* robot);
    void robotRemoved(korv::ConnectedRobot* robot);

protected:
    RobotList(QObjectPrivate& dd, QObject* parent);

private:
    QMap<int, ConnectedRobot*> m_robots;
};

} // namespace korv
