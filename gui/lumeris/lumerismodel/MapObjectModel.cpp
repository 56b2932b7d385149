/*
 * Wraps one map together with its point clouds and trajectories. Each element gets a wrapper in
 * one shared item model, and two proxies over that model, filtered by type and sorted by title,
 * supply the separate lists and counts. The constructor sends the elements already in the map
 * through the same slots that the map's signals call later.
 */
#include "lumerismodel/MapObjectModel.h"

#include "lumerismodel/Objects3dTreeItemModel.h"
#include "lumerismodel/Objects3dTreeItemProxyModel.h"

#include <scenedata/MapData.h>

namespace korv {

namespace {

Objects3dTreeItemProxyModel* typeView(Objects3dTreeItemModel* model, Object3dModel::Object3dType type,
                                      QObject* parent)
{
    auto* proxy = new Objects3dTreeItemProxyModel(parent);
    proxy->setSourceModel(model);
    proxy->setTypeFilter(type);
    // One call is enough: it fixes the column and the order, and the proxy's dynamic sorting, on
    // by default, puts rows added later in their place.
    proxy->sort(Objects3dTreeItemModel::ColumnTitle, Qt::AscendingOrder);
    return proxy;
}

} // namespace

// m_model is declared before the two views and is therefore built first, which they need since it
// is their source.
MapObjectModel::MapObjectModel(MapData* map, QObject* parent)
    : Object3dModel(QStringLiteral("qrc:/qml/MapItem.qml"), QStringLiteral("qrc:/icons/lidar.png"), map, parent),
      m_model(new Objects3dTreeItemModel(this)),
      m_pointClouds(typeView(m_model, PointCloud, this)),
      m_trajectories(typeView(m_model, Trajectory, this))
{
    if (!map)
        return;
    connect(map, &MapData::trajectoryAdded, this, &MapObjectModel::onTrajectoryAdded);
    connect(map, &MapData::trajectoryRemoved, this, &MapObjectModel::onTrajectoryRemoved);
    connect(map, &MapData::pointCloudAdded, this, &MapObjectModel::onPointCloudAdded);
    connect(map, &MapData::pointCloudRemoved, this, &MapObjectModel::onPointCloudRemoved);
    for (PointCloudData* pointCloud : map->pointClouds())
        onPointCloudAdded(pointCloud);
    for (TrajectoryData* trajectory : map->trajectories())
        onTrajectoryAdded(trajectory);
}

MapObjectModel::~MapObjectModel() = default;

MapData* MapObjectModel::map() const
{
    // The cast holds because the constructor accepts nothing but a MapData; null stays null.
    return static_cast<MapData*>(data());
}

QAbstractItemModel* MapObjectModel::model() const
{
    return m_model;
}

QAbstractItemModel* MapObjectModel::pointClouds() const
{
    return m_pointClouds;
}

QAbstractItemModel* MapObjectModel::trajectories() const
{
    return m_trajectories;
}

int MapObjectModel::trajectoriesCount() const
{
    return m_trajectories->rowCount();
}

int MapObjectModel::pointCloudsCount() const
{
    return m_pointClouds->rowCount();
}

bool MapObjectModel::removable() const
{
    return map() && map()->isRemovable();
}

void MapObjectModel::removeThisMap()
{
    if (MapData* own = map())
        own->remove();
}

// Clouds and trajectories share one set of ids in the model, so an id has to be unique across both
// kinds; a second element with a held id gets no row.
void MapObjectModel::add(const QString& id, Object3dModel* model)
{
    m_model->add(id, model);
}

void MapObjectModel::remove(const QString& id)
{
    m_model->remove(id);
}

void MapObjectModel::onTrajectoryAdded(TrajectoryData* traj)
{
    if (!traj)
        return;
    add(traj->id(), new TrajectoryModel(traj, this));
    // Emitted after the model has changed, so that a reader who reacts to it gets the new count.
    emit trajectoriesCountChanged();
}

void MapObjectModel::onTrajectoryRemoved(const TrajectoryData* traj)
{
    if (!traj)
        return;
    remove(traj->id());
    emit trajectoriesCountChanged();
}

void MapObjectModel::onPointCloudAdded(PointCloudData* pointCloud)
{
    if (!pointCloud)
        return;
    add(pointCloud->id(), new PointCloudModel(pointCloud, this));
    emit pointCloudsCountChanged();
}

void MapObjectModel::onPointCloudRemoved(const PointCloudData* pointCloud)
{
    if (!pointCloud)
        return;
    remove(pointCloud->id());
    emit pointCloudsCountChanged();
}

} // namespace korv
