#pragma once

#include <scenedata/MapElementData.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>
#include <scenedata/scenedata_export.h>

#include <QMap>
#include <QStringList>

namespace korv {

/// One map: a folder, its point clouds and its trajectories by id, where it
/// was built, and whether it is temporary and removable.
///
/// The two maps of elements hold plain pointers: adding an element neither
/// sets its parent nor takes it over, and removing an element deletes it only
/// when the map is its Qt parent. An element's `removeMe` reaches the map
/// through a queued connection, so `remove` takes effect on the map's next
/// pass through the event loop. A map keys an element by the id it had when
/// it was added.
class SCENEDATA_EXPORT MapData : public MapElementData
{
    Q_OBJECT

public:
    /// Where a map was built.
    enum Source
    {
        Lvio = 0, ///< on board the drone, from its lidar
        Cartiva = 1, ///< by the desktop mapping engine
    };

    explicit MapData(QObject* parent = nullptr);
    MapData(const QString& id, const QString& name, bool active, const QMatrix4x4& transform,
            QObject* parent = nullptr);
    MapData(const QString& id, const QString& name, const QString& mapPath, bool active,
            const QMatrix4x4& transform, QObject* parent = nullptr);
    ~MapData() override;

    const QString& mapPath() const { return m_mapPath; }
    const QMap<QString, PointCloudData*>& pointClouds() const { return m_pointClouds; }
    const QMap<QString, TrajectoryData*>& trajectories() const { return m_trajectories; }
    bool isTemporary() const { return m_temporary; }
    bool isRemovable() const { return m_removable; }
    Source source() const { return m_source; }

    /// The setters store the value and emit nothing.
    void setMapPath(const QString& mapPath);
    void setTemporary(bool temporary);
    void setRemovable(bool removable);
    void setSource(Source source);

    /// Adds the cloud under its id and relays its `modified` and
    /// `loadingChanged`; false when the map holds a cloud with that id.
    bool addPointCloud(PointCloudData* pointCloud);
    /// Adds the trajectory under its id, loads it, and relays its `modified`;
    /// false when the map holds a trajectory with that id.
    bool addTrajectory(TrajectoryData* trajectory);
    /// Takes the cloud out of the map (deleting it when the map owns it);
    /// false when the map holds no cloud with that id.
    bool removePointCloud(const QString& id);
    /// Takes the trajectory out of the map (deleting it when the map owns it);
    /// false when the map holds no trajectory with that id.
    bool removeTrajectory(const QString& id);

    /// The element file paths at which no file exists: the trajectories' first,
    /// each kind in ascending id order.
    QStringList checkMissingFiles() const;

    /// A new map, child of `parent`, with the same id, name, folder, flag,
    /// transform, source, temporary and removable flags, and copies of all
    /// elements (same ids; trajectories loaded), which are the new map's children.
    MapData* copy(QObject* parent) const override;

signals:
    void trajectoryAdded(korv::TrajectoryData* traj);
    void trajectoryRemoved(const korv::TrajectoryData* traj);
    void pointCloudAdded(korv::PointCloudData* pointCloud);
    void pointCloudRemoved(const korv::PointCloudData* pointCloud);

protected:
    /// For classes built on a private QObject data block.
    MapData(QObjectPrivate& dd, QObject* parent);

private:
    QString m_mapPath;
    QMap<QString, TrajectoryData*> m_trajectories;
    QMap<QString, PointCloudData*> m_pointClouds;
    bool m_temporary = false;
    bool m_removable = true;
    Source m_source = Cartiva;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::PointCloudData*)
Q_DECLARE_METATYPE(const korv::PointCloudData*)
Q_DECLARE_METATYPE(korv::TrajectoryData*)
Q_DECLARE_METATYPE(const korv::TrajectoryData*)
