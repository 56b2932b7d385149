#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace korv {

class MapData;
class MapManager;

/// The maps of a flight, one row each, following the map manager's
/// additions and removals; every change of the rows is announced by
/// `mapChanged`, which also notifies the five summary properties.
///
/// Roles: `traj` (257) and `pc` (258), the names of the row's map's
/// trajectories, respectively point clouds, in id order. The loading progress
/// of the maps present at construction and of those given to `add` is
/// relayed as `loadingChanged`.
///
/// The map manager is not owned and is held through a guarded pointer; when
/// it is destroyed the rows go with it.
class LUMERISMODEL_EXPORT MapModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasMap READ hasMap NOTIFY mapChanged)
    Q_PROPERTY(bool hasCartivaMap READ hasCartivaMap NOTIFY mapChanged)
    Q_PROPERTY(bool hasLvioMap READ hasLvioMap NOTIFY mapChanged)
    Q_PROPERTY(bool hasPointCloud READ hasPointCloud NOTIFY mapChanged)
    Q_PROPERTY(bool removable READ removable NOTIFY mapChanged)

public:
    enum Role {
        TrajectoriesRole = Qt::UserRole + 1,
        PointCloudsRole,
    };

    explicit MapModel(MapManager* maps, QObject* parent = nullptr);
    ~MapModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// At least one row.
    bool hasMap() const;
    /// Some row's map was built by the desktop mapping engine.
    bool hasCartivaMap() const;
    /// Some row's map was built on board the drone.
    bool hasLvioMap() const;
    /// Some row's map holds a point cloud (what the point export exports).
    bool hasPointCloud() const;
    /// Every map of the manager can be removed (true when there is none).
    bool removable() const;

    /// Hands the map to the manager (its row comes with `mapAdded`); nothing
    /// when the manager holds a map of that id already.
    void add(MapData* map);
    /// Has the manager remove the map of that id (its row goes with
    /// `mapRemoved`); nothing when the manager holds none.
    void remove(const QString& id);
    /// Removes every map of the manager.
    Q_INVOKABLE void removeAll();

Q_SIGNALS:
    void mapChanged();
    void loadingChanged(qulonglong current, qulonglong total);

protected Q_SLOTS:
    void onMapAdded(korv::MapData* map);
    void onMapRemoved(korv::MapData* map);

private:
    void relayLoading(MapData* map);
    void onManagerDestroyed();

    QPointer<MapManager> m_maps;
    QList<QPointer<MapData>> m_rows;
};

} // namespace korv
