/*
 * Presents the maps of a map manager as list rows. The manager decides what exists: add and remove
 * only ask it, and the rows change when its signals come back. Maps present at construction come
 * first, later ones are appended as they arrive. The summaries that start with "has" look at the
 * rows, while removable asks the manager itself.
 */
#include "lumerismodel/MapModel.h"

#include <mission/MapManager.h>
#include <scenedata/MapData.h>

#include <algorithm>

namespace korv {

namespace {

// A QMap iterates in key order, so the names follow the keys and not the alphabet: keys "a" and
// "b" with the names "Z" and "Y" give "Z", "Y". The elements must not be null.
template <typename Element>
QStringList namesOf(const QMap<QString, Element*>& elements)
{
    QStringList names;
    for (const Element* element : elements)
        names.append(element->name());
    return names;
}

} // namespace

MapModel::MapModel(MapManager* maps, QObject* parent) : QAbstractListModel(parent), m_maps(maps)
{
    if (!maps)
        return;
    for (MapData* map : maps->maps()) {
        // No insert notification is needed, as no view can be attached during construction.
        m_rows.append(map);
        relayLoading(map);
    }
    connect(maps, &MapManager::mapAdded, this, &MapModel::onMapAdded);
    connect(maps, &MapManager::mapRemoved, this, &MapModel::onMapRemoved);
    // The manager deletes its maps after it announced its own end.
    connect(maps, &QObject::destroyed, this, &MapModel::onManagerDestroyed);
}

MapModel::~MapModel() = default;

int MapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> MapModel::roleNames() const
{
    return {{TrajectoriesRole, QByteArrayLiteral("traj")}, {PointCloudsRole, QByteArrayLiteral("pc")}};
}

QVariant MapModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The row's guarded pointer turns null when its map is deleted, even while the row is still
    // there.
    const MapData* map = m_rows.at(index.row());
    if (!map)
        return {};
    switch (role) {
    case TrajectoriesRole:
        return namesOf(map->trajectories());
    case PointCloudsRole:
        return namesOf(map->pointClouds());
    default:
        return {};
    }
}

bool MapModel::hasMap() const
{
    return !m_rows.isEmpty();
}

bool MapModel::hasCartivaMap() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const QPointer<MapData>& map) { return map && map->source() == MapData::Cartiva; });
}

bool MapModel::hasLvioMap() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const QPointer<MapData>& map) { return map && map->source() == MapData::Lvio; });
}

bool MapModel::hasPointCloud() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const QPointer<MapData>& map) { return map && !map->pointClouds().isEmpty(); });
}

bool MapModel::removable() const
{
    if (!m_maps)
        return true;
    const QMap<QString, MapData*>& maps = m_maps->maps();
    return std::all_of(maps.cbegin(), maps.cend(), [](const MapData* map) { return map->isRemovable(); });
}

void MapModel::relayLoading(MapData* map)
{
    // A map taken out directly through the manager keeps this connection. If it is given to add
    // again, the unique connection stops its progress from being relayed twice.
    connect(map, &MapElementData::loadingChanged, this, &MapModel::loadingChanged, Qt::UniqueConnection);
}

void MapModel::add(MapData* map)
{
    if (!m_maps || !map || m_maps->maps().contains(map->id()))
        return;
    // Connected before the hand-over, so that progress reported while the manager adds the map is
    // relayed too.
    relayLoading(map);
    m_maps->add(map);
}

void MapModel::remove(const QString& id)
{
    if (!m_maps)
        return;
    MapData* map = m_maps->maps().value(id);
    if (!map)
        return;
    // Done before the removal, after which the map may no longer exist.
    disconnect(map, &MapElementData::loadingChanged, this, &MapModel::loadingChanged);
    m_maps->remove(id);
}

void MapModel::removeAll()
{
    while (m_maps && !m_maps->maps().isEmpty())
        remove(m_maps->maps().firstKey());
}

void MapModel::onMapAdded(MapData* map)
{
    if (!map)
        return;
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(map);
    endInsertRows();
    emit mapChanged();
}

void MapModel::onMapRemoved(MapData* map)
{
    // Null is sorted out first, because a row whose map was deleted also holds null and would
    // match it.
    const int row = map ? int(m_rows.indexOf(map)) : -1;
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit mapChanged();
}

void MapModel::onManagerDestroyed()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    emit mapChanged();
}

} // namespace korv
