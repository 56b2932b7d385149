#pragma once

#include <mission/mission_export.h>

#include <QObject>

#include <robot/Robot.h>
#include <QPointer>

namespace korv {

class MapData;
class MapManager;

/// Feeds a flight's robot with the trajectory of its maps.
///
/// The drone's poses (`Robot::editPosition`) are replaced by the samples of
/// the first trajectory of the first map (in id order) that has a loaded
/// trajectory, and the camera poses are rebuilt
/// (`Robot::updateCameraPositionSource`). That happens at construction and
/// whenever a map is added or removed, or a map's trajectories change; each
/// time the poses were replaced, `trajectoryChanged` is emitted. Without
/// such a map the robot's poses stay as they are.
class MISSION_EXPORT TrajectoryFeed : public QObject
{
    Q_OBJECT

public:
    TrajectoryFeed(Robot* robot, MapManager* maps, QObject* parent = nullptr);
    ~TrajectoryFeed() override;

signals:
    void trajectoryChanged();

private:
    void watch(MapData* map);
    void update();

    QPointer<Robot> m_robot;
    QPointer<MapManager> m_maps;
};

} // namespace korv
