/*
 * Keeps a map's point clouds and trajectories keyed by id and passes their signals on as the map's
 * own. An add refuses a duplicate id, then stores the element, announces it, connects its signals
 * and reports the change; a removal takes these back and leaves deletion to the last step. An
 * element's `removeMe` leads to the same removal methods through the event loop. Copying goes
 * through the add methods too, so the copy's elements are connected in the same way.
 */
#include "MapData.h"

#include <coretools/ObjectUtils.h>

#include <QFileInfo>

namespace korv {

namespace {

/// Registers the element pointer types under their qualified names when the
/// library is loaded, so queued connections and QML can carry them.
const int registeredTypes = [] {
    qRegisterMetaType<korv::PointCloudData*>("korv::PointCloudData*");
    qRegisterMetaType<const korv::PointCloudData*>("const korv::PointCloudData*");
    qRegisterMetaType<korv::TrajectoryData*>("korv::TrajectoryData*");
    qRegisterMetaType<const korv::TrajectoryData*>("const korv::TrajectoryData*");
    return 0;
}();

} // namespace

MapData::MapData(QObject* parent) : MapElementData(parent) {}

MapData::MapData(const QString& id, const QString& name, bool active, const QMatrix4x4& transform,
                 QObject* parent)
    : MapElementData(id, name, active, transform, parent)
{
}

MapData::MapData(const QString& id, const QString& name, const QString& mapPath, bool active,
                 const QMatrix4x4& transform, QObject* parent)
    : MapElementData(id, name, active, transform, parent), m_mapPath(mapPath)
{
}

MapData::MapData(QObjectPrivate& dd, QObject* parent) : MapElementData(dd, parent) {}

MapData::~MapData() = default;

void MapData::setMapPath(const QString& mapPath)
{
    m_mapPath = mapPath;
}

void MapData::setTemporary(bool temporary)
{
    m_temporary = temporary;
}

void MapData::setRemovable(bool removable)
{
    m_removable = removable;
}

void MapData::setSource(Source source)
{
    m_source = source;
}

bool MapData::addPointCloud(PointCloudData* pointCloud)
{
    if (m_pointClouds.contains(pointCloud->id()))
        return false;
    m_pointClouds.insert(pointCloud->id(), pointCloud);
    // Directly connected listeners run before the relays below exist, so a change they make to the
    // cloud here is not passed on by itself; the `modified` at the end covers it.
    emit pointCloudAdded(pointCloud);
    connect(pointCloud, &MapElementData::modified, this, &MapElementData::modified);
    // Queued because the removal may delete the cloud, which would still be inside its own
    // `remove` call if the slot ran directly.
    connect(pointCloud, &MapElementData::removeMe, this, &MapData::removePointCloud, Qt::QueuedConnection);
    connect(pointCloud, &MapElementData::loadingChanged, this, &MapElementData::loadingChanged);
    emit modified();
    return true;
}

bool MapData::addTrajectory(TrajectoryData* trajectory)
{
    if (m_trajectories.contains(trajectory->id()))
        return false;
    m_trajectories.insert(trajectory->id(), trajectory);
    // Called ahead of `trajectoryAdded`, so listeners never get a trajectory whose load was not
    // yet called, and ahead of the relay, so a `modified` emitted during this call is not passed
    // on.
    trajectory->load();
    emit trajectoryAdded(trajectory);
    connect(trajectory, &MapElementData::modified, this, &MapElementData::modified);
    connect(trajectory, &MapElementData::removeMe, this, &MapData::removeTrajectory, Qt::QueuedConnection);
    emit modified();
    return true;
}

bool MapData::removePointCloud(const QString& id)
{
    // Null for an unknown id, as when two `remove` calls queue two removals and the second finds
    // the entry gone.
    PointCloudData* pointCloud = m_pointClouds.take(id);
    if (!pointCloud)
        return false;
    emit pointCloudRemoved(pointCloud);
    // Matters for a cloud the map does not own: it lives on and must no longer signal through this
    // map.
    disconnect(pointCloud, &MapElementData::modified, this, &MapElementData::modified);
    disconnect(pointCloud, &MapElementData::removeMe, this, &MapData::removePointCloud);
    disconnect(pointCloud, &MapElementData::loadingChanged, this, &MapElementData::loadingChanged);
    emit modified();
    ObjectUtils::deleteIfOwned(pointCloud, this);
    return true;
}

bool MapData::removeTrajectory(const QString& id)
{
    TrajectoryData* trajectory = m_trajectories.take(id);
    if (!trajectory)
        return false;
    emit trajectoryRemoved(trajectory);
    disconnect(trajectory, &MapElementData::modified, this, &MapElementData::modified);
    disconnect(trajectory, &MapElementData::removeMe, this, &MapData::removeTrajectory);
    emit modified();
    // Comes last, since the signal and the disconnects above still use the pointer.
    ObjectUtils::deleteIfOwned(trajectory, this);
    return true;
}

QStringList MapData::checkMissingFiles() const
{
    QStringList missing;
    for (const TrajectoryData* trajectory : m_trajectories) {
        if (!QFileInfo::exists(trajectory->trajFile()))
            missing.append(trajectory->trajFile());
    }
    for (const PointCloudData* pointCloud : m_pointClouds) {
        if (!QFileInfo::exists(pointCloud->pcFile()))
            missing.append(pointCloud->pcFile());
    }
    return missing;
}

MapData* MapData::copy(QObject* parent) const
{
    auto* map = new MapData(id(), name(), m_mapPath, isActive(), transform(), parent);
    map->m_source = m_source;
    map->m_temporary = m_temporary;
    map->m_removable = m_removable;
    // The copies are children of the new map, so removing one from that map also deletes it.
    for (const TrajectoryData* trajectory : m_trajectories)
        map->addTrajectory(trajectory->copy(map));
    for (const PointCloudData* pointCloud : m_pointClouds)
        map->addPointCloud(pointCloud->copy(map));
    return map;
}

} // namespace korv
