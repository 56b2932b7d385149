#pragma once

#include <mission/mission_export.h>

#include <scenedata/MapData.h>
#include <units/Time.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace korv {

/// The maps of one flight, by id, in id order. The manager takes the maps
/// it holds as children.
///
/// A map folder (as the mapping engine leaves it) holds point clouds
/// ("*.pcd", read by `PcdLoader`) and trajectories ("*.traj", read by
/// `TrajectoryLoader`), taken in file-name order; `loadMapFolder` makes one
/// map of it, named after the folder, with the mapping engine's rotations
/// and the flight's video offset as the trajectories' time offset.
///
/// Mapping runs: `handleMappingStarted` (output folder) removes the
/// temporary maps of an earlier run; `handleTemporaryMaps` (map folder,
/// video offset) adds the folder as a temporary map (replacing a temporary
/// map of the same folder); `handleMappingFinished` (map folder, success,
/// video offset) removes the temporary maps and, on success, adds the
/// folder as a map.
class MISSION_EXPORT MapManager : public QObject
{
    Q_OBJECT

public:
    explicit MapManager(QObject* parent = nullptr);
    ~MapManager() override;

    const QMap<QString, MapData*>& maps() const { return m_maps; }
    /// Takes the map and emits `mapAdded`; null or an id already held is
    /// refused (false).
    bool add(MapData* map);
    /// Takes the map of this id out, emits `mapRemoved` and deletes it later;
    /// false when none is held.
    bool remove(const QString& id);
    /// Emits `mapFilesNotFound` (map name, missing paths) for every map with
    /// files that are not on disk; answers whether all were there.
    bool checkMapsConsistency();

    /// A new map (without parent) of the folder; null when the folder holds
    /// neither point cloud nor trajectory.
    static MapData* loadMapFolder(const QString& folder, const Time& videoOffset, bool temporary);

public slots:
    void handleMappingStarted(const QString& outputFolder);
    void handleTemporaryMaps(const QString& mapFolder, const korv::Time& videoOffset);
    void handleMappingFinished(const QString& mapFolder, bool success, const korv::Time& videoOffset);

signals:
    void mapAdded(korv::MapData* map);
    void mapRemoved(korv::MapData* map);
    void mapFilesNotFound(const QString& mapName, const QStringList& missingFiles);

private:
    void removeTemporaryMaps(const QString& folder = QString());

    QMap<QString, MapData*> m_maps;
};

} // namespace korv
