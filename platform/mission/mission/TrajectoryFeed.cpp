/*
 * Replaces the robot's poses with the points of one loaded trajectory, searching all maps afresh
 * on each map or trajectory signal.
 */
#include "TrajectoryFeed.h"

#include "MapManager.h"

#include <robot/Robot.h>
#include <scenedata/TrajectoryData.h>

namespace korv {

TrajectoryFeed::TrajectoryFeed(Robot* robot, MapManager* maps, QObject* parent)
    : QObject(parent), m_robot(robot), m_maps(maps)
{
    if (maps) {
        connect(maps, &MapManager::mapAdded, this, [this](MapData* map) {
            watch(map);
            update();
        });
        connect(maps, &MapManager::mapRemoved, this, &TrajectoryFeed::update);
        // Maps present before the connection above get no `mapAdded` here, so they are watched by
        // hand.
        for (MapData* map : maps->maps())
            watch(map);
    }
    update();
}

TrajectoryFeed::~TrajectoryFeed() = default;

void TrajectoryFeed::watch(MapData* map)
{
    connect(map, &MapData::trajectoryAdded, this, &TrajectoryFeed::update);
    connect(map, &MapData::trajectoryRemoved, this, &TrajectoryFeed::update);
}

void TrajectoryFeed::update()
{
    // Either may be null from the start or destroyed since.
    if (!m_robot || !m_maps)
        return;
    for (const MapData* map : m_maps->maps()) {
        for (const TrajectoryData* trajectory : map->trajectories()) {
            if (!trajectory->isLoaded())
                continue;
            TimeVector<Position>* poses = m_robot->editPosition();
            // Cleared only once a loaded trajectory is found, so a search without one loses
            // nothing.
            poses->clear();
            for (const TrajectoryPoint& point : trajectory->points())
                poses->append(Position(point.timeStamp(), point.v(), point.q()));
            // Runs after the last append, so listeners find camera poses rebuilt from the full
            // series.
            m_robot->updateCameraPositionSource();
            emit trajectoryChanged();
            return;
        }
    }
}

} // namespace korv
