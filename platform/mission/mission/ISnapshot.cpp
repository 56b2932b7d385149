#include "ISnapshot.h"

#include "IPointOfInterest.h"
#include "SnapshotRegistry.h"

namespace korv {

ISnapshot::~ISnapshot() = default;

Snapshot::Snapshot(const QString& id, IPicture* picture, QObject* parent)
    : ISnapshot(parent), m_id(id), m_picture(picture)
{
    if (picture)
        picture->setParent(this);
    SnapshotRegistry::get().registerSnapshot(this);
}

Snapshot::~Snapshot()
{
    SnapshotRegistry::get().unregisterSnapshot(m_id, this);
}

void Snapshot::setLogTime(const Time& time)
{
    if (time == m_logTime && time.unit() == m_logTime.unit())
        return;
    m_logTime = time;
    emit logTimeChanged();
}

void Snapshot::setComment(const QString& comment)
{
    if (comment == m_comment)
        return;
    m_comment = comment;
    emit commentChanged();
}

void Snapshot::setContextPictures(const QStringList& pictures)
{
    if (pictures == m_contextPictures)
        return;
    m_contextPictures = pictures;
    emit contextPicturesChanged();
}

void Snapshot::remove(ISnapshot* snapshot)
{
    if (snapshot != this)
        return;
    if (m_point)
        m_point->removeSnapshot(this);
    else
        deleteLater();
}

SnapshotRegistry& SnapshotRegistry::get()
{
    static SnapshotRegistry registry;
    return registry;
}

ISnapshot* SnapshotRegistry::snapshot(const QString& id) const
{
    return m_snapshots.value(id);
}

void SnapshotRegistry::registerSnapshot(ISnapshot* snapshot)
{
    if (snapshot)
        m_snapshots.insert(snapshot->id(), snapshot);
}

void SnapshotRegistry::unregisterSnapshot(const QString& id, const ISnapshot* snapshot)
{
    const auto found = m_snapshots.constFind(id);
    if (found != m_snapshots.constEnd() && (found->isNull() || found->data() == snapshot))
        m_snapshots.remove(id);
}

} // namespace korv
