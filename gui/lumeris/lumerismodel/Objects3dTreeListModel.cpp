/*
 * Supplies a scene view with its list of maps and its grid settings. Each map of the manager is
 * wrapped in a MapObjectModel and put into an item model, which is read through a proxy whose type
 * filter starts at 0 and lets every row pass. The grid settings live in the map view data, whose
 * change signals are relayed.
 */
#include "lumerismodel/Objects3dTreeListModel.h"

#include "lumerismodel/MapObjectModel.h"
#include "lumerismodel/Objects3dTreeItemModel.h"
#include "lumerismodel/Objects3dTreeItemProxyModel.h"

#include <mission/MapManager.h>
#include <mission/MapViewData.h>

namespace korv {

Objects3dTreeListModel::Objects3dTreeListModel(MapManager* maps, MapViewData* mapView, QObject* parent)
    : QObject(parent),
      m_model(new Objects3dTreeItemModel(this)),
      m_proxy(new Objects3dTreeItemProxyModel(this)),
      m_maps(maps),
      m_mapView(mapView)
{
    m_proxy->setSourceModel(m_model);
    if (mapView) {
        connect(mapView, &MapViewData::showGridChanged, this, &Objects3dTreeListModel::showGridChanged);
        connect(mapView, &MapViewData::gridSizeChanged, this, &Objects3dTreeListModel::gridSizeChanged);
    }
    if (maps) {
        connect(maps, &MapManager::mapAdded, this, &Objects3dTreeListModel::onMapAdded);
        connect(maps, &MapManager::mapRemoved, this, &Objects3dTreeListModel::onMapRemoved);
        // Maps that exist already take the same path as those announced later.
        for (MapData* map : maps->maps())
            onMapAdded(map);
    }
}

Objects3dTreeListModel::~Objects3dTreeListModel() = default;

QAbstractItemModel* Objects3dTreeListModel::model() const
{
    return m_model;
}

QAbstractItemModel* Objects3dTreeListModel::proxy() const
{
    return m_proxy;
}

bool Objects3dTreeListModel::showGrid() const
{
    return m_mapView ? m_mapView->showGrid() : true;
}

void Objects3dTreeListModel::setShowGrid(bool show)
{
    if (m_mapView)
        m_mapView->setShowGrid(show);
}

int Objects3dTreeListModel::gridSize() const
{
    // Without map view data the size reads 10 and writes are dropped.
    return m_mapView ? m_mapView->gridSize() : 10;
}

void Objects3dTreeListModel::setGridSize(int size)
{
    if (m_mapView)
        m_mapView->setGridSize(size);
}

int Objects3dTreeListModel::count() const
{
    // Counts the proxy's rows, so a row hidden by a type filter would not be included.
    return m_proxy->rowCount();
}

void Objects3dTreeListModel::add(const QString& id, Object3dModel* model)
{
    m_model->add(id, model);
    // Also emitted when the model refuses a held id, so listeners have to read count again and not
    // assume one more.
    emit countChanged();
}

void Objects3dTreeListModel::remove(const QString& id)
{
    m_model->remove(id);
    emit countChanged();
}

void Objects3dTreeListModel::onMapAdded(MapData* map)
{
    // Checked before the wrapper is made, since the item model would refuse the id only after a
    // second MapObjectModel had been built.
    if (!map || m_wrapped.contains(map))
        return;
    m_wrapped.append(map);
    add(map->id(), new MapObjectModel(map, this));
    emit countChanged();
}

void Objects3dTreeListModel::onMapRemoved(MapData* map)
{
    if (!map || !m_wrapped.contains(map))
        return;
    // Forgetting the map allows it to be wrapped anew if the manager adds it again.
    m_wrapped.removeAll(map);
    remove(map->id());
    emit countChanged();
}

} // namespace korv
