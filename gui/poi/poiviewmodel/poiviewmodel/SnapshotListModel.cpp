/*
 * Keeps the snapshot list that QML shows and, in the global list, mirrors a manager's points into
 * it. The base class forwards adds and removes to the item model, which the sorted proxy reads,
 * and announces the count. The global list first takes the points the manager already has, then
 * listens for points coming and going, and listens to each followed point for its snapshots.
 * `m_pois` decides whether an arrival or a removal is acted on.
 */
#include "SnapshotListModel.h"

namespace korv {

SnapshotListModel::SnapshotListModel(QObject* parent)
    : QObject(parent), m_model(new SnapshotItemModel(this)), m_proxy(new SnapshotProxyItemModel(this))
{
    m_proxy->setSourceModel(m_model);
    m_proxy->sort(1, Qt::DescendingOrder);
    connect(m_model, &SnapshotItemModel::snapshotAdded, this, &SnapshotListModel::snapshotAdded);
}

SnapshotListModel::~SnapshotListModel() = default;

void SnapshotListModel::addSnapshot(ISnapshot* snapshot, IPointOfInterest* poi)
{
    m_model->addSnapshot(snapshot, poi);
    emit countChanged();
}

void SnapshotListModel::removeSnapshot(ISnapshot* snapshot)
{
    m_model->removeSnapshot(snapshot);
    emit countChanged();
}

void SnapshotListModel::clear()
{
    m_model->clear();
}

SnapshotGlobalListModel::SnapshotGlobalListModel(PointOfInterestManager* manager, QObject* parent)
    : SnapshotListModel(parent), m_manager(manager)
{
    const QMap<QString, IPointOfInterest*> pois = manager->pois();
    for (IPointOfInterest* poi : pois)
        onPoiAdded(poi);
    connect(manager, &PointOfInterestManager::poiAdded, this, &SnapshotGlobalListModel::onPoiAdded);
    connect(manager, &PointOfInterestManager::poiRemoved, this, &SnapshotGlobalListModel::onPoiRemoved);
}

SnapshotGlobalListModel::~SnapshotGlobalListModel() = default;

void SnapshotGlobalListModel::onPoiAdded(IPointOfInterest* poi)
{
    // A point reported twice must not be connected twice: each later snapshot signal would then
    // run its slot twice.
    if (!poi || m_pois.contains(poi))
        return;
    m_pois.insert(poi);
    const QList<ISnapshot*> snapshots = poi->snapshots();
    for (ISnapshot* snapshot : snapshots)
        addSnapshot(snapshot, poi);
    connect(poi, &IPointOfInterest::snapshotAdded, this,
            [this, poi](ISnapshot* snapshot) { onSnapshotAdded(snapshot, poi); });
    connect(poi, &IPointOfInterest::snapshotRemoved, this, &SnapshotGlobalListModel::onSnapshotRemoved);
    // A point destroyed without being reported removed is no longer followed.
    connect(poi, &QObject::destroyed, this, [this, poi] { m_pois.remove(poi); });
}

void SnapshotGlobalListModel::onPoiRemoved(IPointOfInterest* poi)
{
    if (!m_pois.contains(poi))
        return;
    // Cuts the signals from the point to this list, lambdas included, and leaves those to the row
    // models, which are separate receivers.
    disconnect(poi, nullptr, this, nullptr);
    m_pois.remove(poi);
    // Its snapshots go with it: a row left behind would show a snapshot that
    // is no more.
    const QList<ISnapshot*> snapshots = poi->snapshots();
    for (ISnapshot* snapshot : snapshots)
        removeSnapshot(snapshot);
}

void SnapshotGlobalListModel::onSnapshotAdded(ISnapshot* snapshot, IPointOfInterest* poi)
{
    addSnapshot(snapshot, poi);
}

void SnapshotGlobalListModel::onSnapshotRemoved(ISnapshot* snapshot)
{
    removeSnapshot(snapshot);
}

} // namespace korv
