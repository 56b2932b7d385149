/*
 * Keeps the maps of a flight and turns mapping folders into maps. The mapping slots first clear
 * temporary maps through removeTemporaryMaps, then build a new map with loadMapFolder and hand it
 * to add, which takes ownership. Every removal ends in remove, whether a map asks for it by
 * signal, a mapping slot needs it or a caller uses it directly. All of them work on m_maps, whose
 * keys are the maps' own ids.
 */
#include "MapManager.h"

#include "MissionLog_p.h"

#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

#include <QDir>
#include <QFileInfo>

namespace korv {

MapManager::MapManager(QObject* parent) : QObject(parent) {}

MapManager::~MapManager() = default;

bool MapManager::add(MapData* map)
{
    // A refused map keeps its parent, so it still belongs to the caller.
    if (!map || m_maps.contains(map->id()))
        return false;
    // As a child, the map is destroyed with the manager, which is why the destructor has nothing
    // to do.
    map->setParent(this);
    m_maps.insert(map->id(), map);
    // A map asks its owner to remove it (`MapData::remove`); like a map's own
    // elements, the removal happens on the next pass of the event loop.
    connect(map, &MapData::removeMe, this, &MapManager::remove, Qt::QueuedConnection);
    emit mapAdded(map);
    return true;
}

bool MapManager::remove(const QString& id)
{
    MapData* map = m_maps.take(id);
    if (!map)
        return false;
    // The map lives on until deleteLater takes effect, so a request it makes in the meantime must
    // not come back here.
    disconnect(map, &MapData::removeMe, this, &MapManager::remove);
    // Emitted after the map has left m_maps but before its deletion, so a directly connected slot
    // can still read it.
    emit mapRemoved(map);
    map->deleteLater();
    return true;
}

bool MapManager::checkMapsConsistency()
{
    bool all = true;
    for (const MapData* map : std::as_const(m_maps)) {
        const QStringList missing = map->checkMissingFiles();
        if (missing.isEmpty())
            continue;
        // The loop goes on after a failure so that each incomplete map is reported; with no maps
        // the answer is true.
        all = false;
        qCWarning(lcMission) << "Map files not found:" << map->name() << missing;
        emit mapFilesNotFound(map->name(), missing);
    }
    return all;
}

MapData* MapManager::loadMapFolder(const QString& folder, const Time& videoOffset, bool temporary)
{
    const QDir dir(folder);
    // QDir matches name filters without regard to case, so "A.PCD" is found too. The entries are
    // bare names, hence absoluteFilePath below.
    const QStringList clouds = dir.entryList({QStringLiteral("*.pcd")}, QDir::Files, QDir::Name);
    const QStringList trajectories = dir.entryList({QStringLiteral("*.traj")}, QDir::Files, QDir::Name);
    if (clouds.isEmpty() && trajectories.isEmpty()) {
        qCWarning(lcMission) << "No map in folder:" << folder;
        return nullptr;
    }
    auto* map = new MapData(MapElementData::generateUniqueId(), dir.dirName(), dir.absolutePath(), true,
                            MapElementData::origin());
    map->setTemporary(temporary);
    map->setSource(MapData::Cartiva);
    for (const QString& name : clouds) {
        map->addPointCloud(new PointCloudData(MapElementData::generateUniqueId(), QFileInfo(name).completeBaseName(),
                                              dir.absoluteFilePath(name), true, MapElementData::origin(),
                                              PointCloudData::DefaultPointSize, map));
    }
    for (const QString& name : trajectories) {
        map->addTrajectory(new TrajectoryData(
            MapElementData::generateUniqueId(), QFileInfo(name).completeBaseName(), dir.absoluteFilePath(name), true,
            MapElementData::origin(), TrajectoryData::DefaultPointSize, TrajectoryData::DefaultPointColor,
            TrajectoryData::MaplabRotationCamera, TrajectoryData::MaplabRotationPoints, videoOffset,
            TrajectoryData::CameraPosition, map));
    }
    return map;
}

void MapManager::removeTemporaryMaps(const QString& folder)
{
    // An empty folder selects the temporary maps of all folders. It is kept apart because QDir
    // would turn an empty path into the current directory. Other paths are made absolute, the form
    // loadMapFolder gives its maps.
    const QString wanted = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    // The ids are copied first because remove changes m_maps during the loop.
    const QStringList ids = m_maps.keys();
    for (const QString& id : ids) {
        const MapData* map = m_maps.value(id);
        if (map && map->isTemporary() && (wanted.isEmpty() || map->mapPath() == wanted))
            remove(id);
    }
}

void MapManager::handleMappingStarted(const QString& outputFolder)
{
    qCDebug(lcMission) << "Mapping started into" << outputFolder;
    removeTemporaryMaps();
}

void MapManager::handleTemporaryMaps(const QString& mapFolder, const Time& videoOffset)
{
    // Done before loading, so the earlier temporary map goes even when the folder yields no new
    // one; those of other folders stay.
    removeTemporaryMaps(mapFolder);
    if (MapData* map = loadMapFolder(mapFolder, videoOffset, true))
        add(map);
}

void MapManager::handleMappingFinished(const QString& mapFolder, bool success, const Time& videoOffset)
{
    // Temporary maps go after a failed run as well. The final map is loaded as not temporary, so
    // the next run leaves it in place.
    removeTemporaryMaps();
    if (!success || mapFolder.isEmpty())
        return;
    if (MapData* map = loadMapFolder(mapFolder, videoOffset, false))
        add(map);
}

} // namespace korv
