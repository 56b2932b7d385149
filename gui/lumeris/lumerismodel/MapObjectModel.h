#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <lumerismodel/Object3dModel.h>

#include <QAbstractItemModel>

namespace korv {

class MapData;
class Objects3dTreeItemModel;
class Objects3dTreeItemProxyModel;
class PointCloudData;
class TrajectoryData;

/// One map of a flight's 3D scene, drawn by "qrc:/qml/MapItem.qml", with
/// its point clouds and trajectories.
///
/// `model` holds a wrapper (`PointCloudModel`, `TrajectoryModel`, children
/// of this object) for every element of the map, following the map's
/// additions and removals; `pointClouds` and `trajectories` show the clouds,
/// respectively the trajectories, sorted by title. A removed element's
/// wrapper lives on until this object dies.
class LUMERISMODEL_EXPORT MapObjectModel : public Object3dModel
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* pointClouds READ pointClouds CONSTANT)
    Q_PROPERTY(QAbstractItemModel* trajectories READ trajectories CONSTANT)
    Q_PROPERTY(int trajectoriesCount READ trajectoriesCount NOTIFY trajectoriesCountChanged)
    Q_PROPERTY(int pointCloudsCount READ pointCloudsCount NOTIFY pointCloudsCountChanged)
    Q_PROPERTY(bool removable READ removable CONSTANT)

public:
    explicit MapObjectModel(MapData* map, QObject* parent = nullptr);
    ~MapObjectModel() override;

    QAbstractItemModel* model() const;
    QAbstractItemModel* pointClouds() const;
    QAbstractItemModel* trajectories() const;
    int trajectoriesCount() const;
    int pointCloudsCount() const;
    /// The map's `isRemovable`; false without map.
    bool removable() const;

    /// Asks the map to be removed (its `remove` slot).
    Q_INVOKABLE void removeThisMap();

    /// Forward to the item model.
    void add(const QString& id, Object3dModel* model);
    using Object3dModel::remove;
    void remove(const QString& id);

Q_SIGNALS:
    void trajectoriesCountChanged();
    void pointCloudsCountChanged();

protected Q_SLOTS:
    void onTrajectoryAdded(korv::TrajectoryData* traj);
    void onTrajectoryRemoved(const korv::TrajectoryData* traj);
    void onPointCloudAdded(korv::PointCloudData* pointCloud);
    void onPointCloudRemoved(const korv::PointCloudData* pointCloud);

private:
    MapData* map() const;

    Objects3dTreeItemModel* m_model;
    Objects3dTreeItemProxyModel* m_pointClouds;
    Objects3dTreeItemProxyModel* m_trajectories;
};

} // namespace korv
