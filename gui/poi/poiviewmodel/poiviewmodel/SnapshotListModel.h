#pragma once

#include <poiviewmodel/SnapshotItemModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/IPointOfInterest.h>

#include <QObject>
#include <QPointer>
#include <QSet>

namespace korv {

class PointOfInterestManager;

/// A list of snapshots for QML: the item model, its proxy sorted by the
/// point's name (descending) and the count.
class POIVIEWMODEL_EXPORT SnapshotListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxy READ proxy CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit SnapshotListModel(QObject* parent = nullptr);
    ~SnapshotListModel() override;

    QAbstractItemModel* model() const { return m_model; }
    QAbstractItemModel* proxy() const { return m_proxy; }
    int count() const { return m_model->rowCount(); }

    /// Adds the snapshot of the point, then emits `countChanged` (also when
    /// the snapshot was listed already).
    void addSnapshot(ISnapshot* snapshot, IPointOfInterest* poi);
    /// Removes the snapshot, then emits `countChanged` (also when it was not
    /// listed).
    void removeSnapshot(ISnapshot* snapshot);
    /// Removes every row, without `countChanged`.
    void clear();
    /// The points this list follows (only the global list follows any).
    QSet<IPointOfInterest*> pois() const { return m_pois; }

signals:
    void snapshotAdded(korv::SnapshotModel* snapshot);
    void countChanged();

protected:
    QSet<IPointOfInterest*> m_pois;

private:
    SnapshotItemModel* m_model;
    SnapshotProxyItemModel* m_proxy;
};

/// Every snapshot of every point of a manager, kept up to date as points
/// and snapshots come and go. A point the manager removes is no longer
/// followed, and the rows of its snapshots are removed with it.
class POIVIEWMODEL_EXPORT SnapshotGlobalListModel : public SnapshotListModel
{
    Q_OBJECT

public:
    /// `manager` must not be null.
    SnapshotGlobalListModel(PointOfInterestManager* manager, QObject* parent = nullptr);
    ~SnapshotGlobalListModel() override;

protected slots:
    void onPoiAdded(korv::IPointOfInterest* poi);
    void onPoiRemoved(korv::IPointOfInterest* poi);
    void onSnapshotAdded(korv::ISnapshot* snapshot, korv::IPointOfInterest* poi);
    void onSnapshotRemoved(korv::ISnapshot* snapshot);

private:
    QPointer<PointOfInterestManager> m_manager;
};

} // namespace korv
