/*
 * Stands between one point of interest and its editor page, passing reads and writes through and
 * relaying the point's change signals. Snapshots of the point are fed into a list model, from
 * which the current one is picked. The point is held by a guarded pointer that is also cleared on
 * removal, and every access tests it first. The two stored connections are cut at set moments, so
 * that teardown does not echo into the page.
 */
#include "PointOfInterestModel.h"

namespace korv {

PointOfInterestModel::PointOfInterestModel(IPointOfInterest* poi, QObject* parent)
    : QObject(parent), m_poi(poi), m_snapshots(new SnapshotListModel(this))
{
    // Connected before the existing snapshots are added below, so that the first of them becomes
    // current. The same rule applies later whenever a snapshot arrives while none is current.
    connect(m_snapshots, &SnapshotListModel::snapshotAdded, this, [this](SnapshotModel* snapshot) {
        if (!m_currentSnapshot)
            holdCurrent(snapshot);
    });
    if (!poi)
        return;
    connect(poi, &IPointOfInterest::nameChanged, this, &PointOfInterestModel::nameChanged);
    connect(poi, &IPointOfInterest::commentChanged, this, &PointOfInterestModel::commentChanged);
    connect(poi, &IPointOfInterest::criticalityChanged, this, &PointOfInterestModel::criticalityChanged);
    connect(poi, &IPointOfInterest::tagsChanged, this, &PointOfInterestModel::tagsChanged);
    connect(poi, &IPointOfInterest::enabledChanged, this, &PointOfInterestModel::enabledChanged);
    connect(poi, &IPointOfInterest::removed, this, &PointOfInterestModel::onPointOfInterestDestroyed);
    const QList<ISnapshot*> snapshots = poi->snapshots();
    for (ISnapshot* snapshot : snapshots)
        m_snapshots->addSnapshot(snapshot, poi);
    connect(poi, &IPointOfInterest::snapshotAdded, m_snapshots,
            [this, poi](ISnapshot* snapshot) { m_snapshots->addSnapshot(snapshot, poi); });
    // The handle is kept so that this one connection can be cut when the point is removed.
    m_snapshotRemoved =
        connect(poi, &IPointOfInterest::snapshotRemoved, m_snapshots, &SnapshotListModel::removeSnapshot);
}

PointOfInterestModel::~PointOfInterestModel()
{
    // Cut before the list is cleared: deleting the current snapshot's model would otherwise emit
    // `currentSnapshotChanged` from an object being destroyed.
    disconnect(m_currentDestroyed);
    m_snapshots->clear();
    m_poi.clear();
}

void PointOfInterestModel::holdCurrent(SnapshotModel* snapshot)
{
    // At most one snapshot is followed: without this, the deletion of an earlier one would reset
    // the current one. Null leaves nothing held or followed.
    disconnect(m_currentDestroyed);
    m_currentSnapshot = snapshot;
    if (!snapshot)
        return;
    m_currentDestroyed = connect(snapshot, &QObject::destroyed, this, [this] {
        disconnect(m_currentDestroyed);
        m_currentSnapshot = nullptr;
        emit currentSnapshotChanged();
    });
}

QString PointOfInterestModel::name() const
{
    return m_poi ? m_poi->name() : QString();
}

void PointOfInterestModel::setName(const QString& name)
{
    if (m_poi)
        m_poi->setName(name);
}

QString PointOfInterestModel::comment() const
{
    return m_poi ? m_poi->comment() : QString();
}

void PointOfInterestModel::setComment(const QString& comment)
{
    if (m_poi)
        m_poi->setComment(comment);
}

void PointOfInterestModel::setCurrentSnapshot(SnapshotModel* snapshot)
{
    // Setting the same snapshot again emits nothing; null is accepted and clears the current one.
    if (snapshot == m_currentSnapshot)
        return;
    holdCurrent(snapshot);
    emit currentSnapshotChanged();
}

Criticality::Level PointOfInterestModel::criticality() const
{
    return m_poi ? m_poi->criticality() : Criticality::None;
}

void PointOfInterestModel::setCriticality(Criticality::Level level)
{
    if (m_poi)
        m_poi->setCriticality(level);
}

QStringList PointOfInterestModel::tags() const
{
    return m_poi ? m_poi->tags() : QStringList();
}

QString PointOfInterestModel::id() const
{
    return m_poi ? m_poi->id() : QString();
}

bool PointOfInterestModel::enabled() const
{
    return m_poi ? m_poi->enabled() : true;
}

void PointOfInterestModel::setEnabled(bool enabled)
{
    if (m_poi)
        m_poi->setEnabled(enabled);
}

void PointOfInterestModel::remove()
{
    if (m_poi)
        m_poi->remove(m_poi->id());
}

void PointOfInterestModel::addTag(const QString& tag)
{
    if (!m_poi)
        return;
    // The point takes its tags only as a whole list, so a copy is changed and written back.
    QStringList tags = m_poi->tags();
    tags.append(tag);
    m_poi->setTags(tags);
}

void PointOfInterestModel::removeTag(const QString& tag)
{
    if (!m_poi)
        return;
    QStringList tags = m_poi->tags();
    // With the tags a, b, a, removing a leaves b, a.
    tags.removeOne(tag);
    m_poi->setTags(tags);
}

void PointOfInterestModel::onPointOfInterestDestroyed()
{
    // The order matters. Snapshot removals that follow no longer empty the list, listeners of
    // `removed` can still read the point, and only then do reads fall back to their defaults.
    disconnect(m_snapshotRemoved);
    emit removed();
    m_poi.clear();
}

} // namespace korv
