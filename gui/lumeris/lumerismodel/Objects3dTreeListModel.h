#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPointer>

namespace korv {

class MapData;
class MapManager;
class MapViewData;
class Object3dModel;
class Objects3dTreeItemModel;
class Objects3dTreeItemProxyModel;

/// The 3D object tree of a flight: one `MapObjectModel` (a child of this
/// object) per map of the map manager, following its additions and
/// removals, and the grid settings of the flight's map view.
///
/// Neither the map manager nor the map view is owned; both are held through
/// guarded pointers. Without a map view the grid reads as shown with a size
/// of 10 and writes do nothing.
class LUMERISMODEL_EXPORT Objects3dTreeListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxy READ proxy CONSTANT)
    Q_PROPERTY(bool showGrid READ showGrid WRITE setShowGrid NOTIFY showGridChanged)
    Q_PROPERTY(int gridSize READ gridSize WRITE setGridSize NOTIFY gridSizeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    Objects3dTreeListModel(MapManager* maps, MapViewData* mapView, QObject* parent = nullptr);
    ~Objects3dTreeListModel() override;

    QAbstractItemModel* model() const;
    QAbstractItemModel* proxy() const;
    bool showGrid() const;
    void setShowGrid(bool show);
    int gridSize() const;
    void setGridSize(int size);
    /// The proxy's rows: the number of maps.
    int count() const;

    /// Forward to the item model and emit `countChanged`.
    void add(const QString& id, Object3dModel* model);
    void remove(const QString& id);

Q_SIGNALS:
    void showGridChanged();
    void gridSizeChanged();
    void countChanged();

protected Q_SLOTS:
    void onMapAdded(korv::MapData* map);
    void onMapRemoved(korv::MapData* map);

private:
    Objects3dTreeItemModel* m_model;
    Objects3dTreeItemProxyModel* m_proxy;
    QPointer<MapManager> m_maps;
    QPointer<MapViewData> m_mapView;
    QList<QPointer<MapData>> m_wrapped;
};

} // namespace korv
