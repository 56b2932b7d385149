/*
 * Holds a snapshot's picture and readings, fetches them from a feed, and keeps a shared table that
 * finds a snapshot by id. reconstruct connects to the feed and calls fetchData; the answer reaches
 * onFetched during that call or later and fills the picture and readings. m_asking and m_request
 * decide which answer is taken, and stopAwaiting resets both along with the connection. Snapshot
 * enters itself in the table when constructed and leaves it when destroyed.
 */
#include "ISnapshot.h"

#include "IPointOfInterest.h"
#include "SnapshotRegistry.h"

namespace korv {

ISnapshotFeed::ISnapshotFeed() : QObject(nullptr) {}

ISnapshotFeed::~ISnapshotFeed() = default;

ISnapshot::ISnapshot() : QObject(nullptr) {}

ISnapshot::ISnapshot(QObject* parent) : QObject(parent) {}

ISnapshot::ISnapshot(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

ISnapshot::~ISnapshot() = default;

IPointOfInterest* ISnapshot::point() const
{
    return static_cast<IPointOfInterest*>(m_point.data());
}

void ISnapshot::remove(ISnapshot* snapshot)
{
    if (snapshot != this)
        return;
    if (IPointOfInterest* owner = point())
        owner->removeSnapshot(this);
    // removeSnapshot may have asked for the deletion already, and Qt carries out repeated requests
    // once. This call serves a snapshot that no point holds.
    deleteLater();
}

Snapshot::Snapshot(const QString& id, IPicture* picture, QObject* parent)
    : ISnapshot(parent), m_id(id), m_picture(picture)
{
    if (picture)
        picture->setParent(this);
    // Done here rather than in the base class because the registry calls the virtual id(), which
    // needs m_id to be set.
    SnapshotRegistry::get().registerSnapshot(this);
}

Snapshot::~Snapshot()
{
    SnapshotRegistry::get().unregisterSnapshot(m_id, this);
}

void Snapshot::setFeed(ISnapshotFeed* feed)
{
    if (feed == m_feed)
        return;
    stopAwaiting();
    m_feed = feed;
}

void Snapshot::setPicture(IPicture* picture)
{
    if (picture == m_picture)
        return;
    const bool wasLoaded = isLoaded();
    if (m_picture && m_picture->parent() == this)
        m_picture->deleteLater();
    m_picture = picture;
    if (picture)
        picture->setParent(this);
    if (wasLoaded != isLoaded())
        emit loadedChanged();
}

void Snapshot::setReadings(const Length& distance, const Position& position, const RadiationDoseRate& rate)
{
    m_cameraDistance = distance;
    m_cameraPosition = position;
    m_radiationDoseRate = rate;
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

void Snapshot::addContextPicture(const QString& picture)
{
    m_contextPictures.append(picture);
    emit contextPicturesChanged();
}

void Snapshot::removeContextPicture(const QString& picture)
{
    if (m_contextPictures.removeOne(picture))
        emit contextPicturesChanged();
}

bool Snapshot::isLoaded() const
{
    return m_picture && m_picture->isLoaded();
}

bool Snapshot::awaitsPicture() const
{
    return !m_answered && !isLoaded();
}

Snapshot* Snapshot::copy(QObject* parent) const
{
    // A copy is not registered under the same id while the original lives:
    // it takes the id, but the registry keeps answering the original.
    auto* snapshot = new Snapshot(m_id, m_picture ? m_picture->copy(nullptr) : nullptr, parent);
    // The constructor has just put the copy in the registry under the shared id; these two calls
    // put the original back.
    SnapshotRegistry::get().unregisterSnapshot(m_id, snapshot);
    SnapshotRegistry::get().registerSnapshot(const_cast<Snapshot*>(this));
    snapshot->m_feed = m_feed;
    snapshot->m_sourceFlightId = m_sourceFlightId;
    snapshot->m_cameraImage = m_cameraImage;
    snapshot->m_logTime = m_logTime;
    snapshot->setReadings(m_cameraDistance, m_cameraPosition, m_radiationDoseRate);
    snapshot->m_comment = m_comment;
    snapshot->m_contextPictures = m_contextPictures;
    // A request under way is not carried over, so the copy of an unanswered snapshot needs its own
    // reconstruct to get a picture.
    snapshot->m_answered = m_answered;
    return snapshot;
}

// The unit is compared as well, so a change of unit alone is stored and signalled. No frames are
// fetched here; that takes a call of reconstruct.
void Snapshot::setLogTime(const Time& logTime, const QString& cameraImage)
{
    if (logTime == m_logTime && logTime.unit() == m_logTime.unit() && cameraImage == m_cameraImage)
        return;
    m_logTime = logTime;
    m_cameraImage = cameraImage;
    emit logTimeChanged();
}

void Snapshot::reconstruct()
{
    if (!m_feed)
        return;
    // A feed is shared by every snapshot of a flight: the snapshot listens
    // to it only while it awaits an answer, and takes only the answer to its
    // last request.
    if (!m_feedConnection)
        m_feedConnection = connect(m_feed, &ISnapshotFeed::fetched, this, &Snapshot::onFetched);
    m_request = 0;
    m_asking = true;
    const quint64 request = m_feed->fetchData(m_logTime, m_cameraImage);
    // Still true when the feed did not answer inside fetchData. If that returned 7, only an answer
    // numbered 7 is taken later. After an answer during the call, m_request stays 0, which stands
    // for no request.
    if (m_asking)
        m_request = request;
    m_asking = false;
}

void Snapshot::stopAwaiting()
{
    disconnect(m_feedConnection);
    m_feedConnection = {};
    m_request = 0;
    m_asking = false;
}

void Snapshot::onFetched(const QImage& videoFrame, const QImage& thermalFrame, double, double,
                         const Length& distance, CameraType cameraType, const Position& position,
                         const RadiationDoseRate& rate, quint64 request)
{
    if (!m_asking && (m_request == 0 || request != m_request))
        return;
    // Comes before the signals, so a slot of loadedChanged can call reconstruct without its new
    // request being reset here afterwards.
    stopAwaiting();
    setReadings(distance, position, rate);
    const bool wasAwaiting = awaitsPicture();
    if (!m_picture)
        setPicture(new Picture());
    const bool wasLoaded = isLoaded();
    m_picture->setSources(videoFrame, thermalFrame, cameraType, m_picture->properties()->pixelLength());
    m_answered = true;
    // An answer without a frame leaves the snapshot unloaded, but awaitsPicture turns from true to
    // false, and that alone emits the signal.
    if (wasLoaded != isLoaded() || wasAwaiting != awaitsPicture())
        emit loadedChanged();
}

SnapshotRegistry& SnapshotRegistry::get()
{
    static SnapshotRegistry registry;
    return registry;
}

ISnapshot* SnapshotRegistry::snapshot(const QString& id) const
{
    const QMutexLocker lock(&m_mutex);
    return m_snapshots.value(id);
}

void SnapshotRegistry::registerSnapshot(ISnapshot* snapshot)
{
    if (!snapshot)
        return;
    const QMutexLocker lock(&m_mutex);
    m_snapshots.insert(snapshot->id(), snapshot);
}

// Removes the entry only when it holds this snapshot or one already gone, so destroying a copy
// leaves the original registered under their shared id.
void SnapshotRegistry::unregisterSnapshot(const QString& id, const ISnapshot* snapshot)
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_snapshots.constFind(id);
    if (found != m_snapshots.constEnd() && (found->isNull() || found->data() == snapshot))
        m_snapshots.remove(id);
}

} // namespace korv
