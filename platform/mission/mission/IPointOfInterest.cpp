#include "IPointOfInterest.h"

namespace korv {

IPointOfInterest::~IPointOfInterest() = default;

PointOfInterest::PointOfInterest(const QString& id, QObject* parent) : IPointOfInterest(parent), m_id(id) {}

PointOfInterest::~PointOfInterest() = default;

void PointOfInterest::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void PointOfInterest::setComment(const QString& comment)
{
    if (comment == m_comment)
        return;
    m_comment = comment;
    emit commentChanged();
}

void PointOfInterest::setTags(const QStringList& tags)
{
    m_tags = tags;
    emit tagsChanged();
}

void PointOfInterest::setCriticality(Criticality::Level level)
{
    if (level == m_criticality)
        return;
    m_criticality = level;
    emit criticalityChanged();
}

void PointOfInterest::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void PointOfInterest::remove(const QString& id)
{
    if (id != m_id)
        return;
    if (m_manager) {
        m_manager->removePoi(id);
        return;
    }
    emit removed();
    deleteLater();
}

void PointOfInterest::addSnapshot(Snapshot* snapshot)
{
    if (!snapshot || m_snapshots.contains(snapshot))
        return;
    snapshot->setParent(this);
    snapshot->m_point = this;
    m_snapshots.append(snapshot);
    emit snapshotAdded(snapshot);
}

void PointOfInterest::removeSnapshot(ISnapshot* snapshot)
{
    if (!m_snapshots.removeOne(snapshot))
        return;
    emit snapshotRemoved(snapshot);
    snapshot->deleteLater();
}

PointOfInterestManager::PointOfInterestManager(QObject* parent) : QObject(parent) {}

PointOfInterestManager::~PointOfInterestManager() = default;

QMap<QString, IPointOfInterest*> PointOfInterestManager::pois() const
{
    return m_pois;
}

void PointOfInterestManager::addPoi(PointOfInterest* poi)
{
    if (!poi || m_pois.contains(poi->id()))
        return;
    poi->setParent(this);
    poi->m_manager = this;
    m_pois.insert(poi->id(), poi);
    emit poiAdded(poi);
}

void PointOfInterestManager::removePoi(const QString& id)
{
    IPointOfInterest* poi = m_pois.take(id);
    if (!poi)
        return;
    emit poi->removed();
    emit poiRemoved(poi);
    poi->deleteLater();
}

} // namespace korv
