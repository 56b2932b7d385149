/*
 * Presents one snapshot and its point to QML: reads go through guarded pointers, and signals of
 * the two objects are passed on as the model's own. The picture model is made in the constructor
 * or at a later `loadedChanged`, whichever first finds a picture. From then on zoom and colour
 * changes raise counters that become part of the image ids, so a view that reads an id after
 * `imageChanged` gets a new one.
 */
#include "SnapshotModel.h"

#include <coretools/RegularFile.h>
#include <mission/IPicture.h>

namespace korv {

SnapshotModel::SnapshotModel(ISnapshot* snapshot, IPointOfInterest* poi, QObject* parent)
    : QObject(parent), m_snapshot(snapshot), m_poi(poi)
{
    if (snapshot) {
        // A snapshot whose picture could not be loaded gets no picture model
        // until its feed brings one.
        followPicture();
        // The picture's state changes what the views show, also when the
        // feed answered without a picture.
        connect(snapshot, &ISnapshot::loadedChanged, this, [this] {
            // Comes before the signal, so that a view reading the ids in response finds the
            // picture model in place.
            followPicture();
            emit imageChanged();
        });
        connect(snapshot, &ISnapshot::logTimeChanged, this, &SnapshotModel::timeChanged);
        connect(snapshot, &ISnapshot::commentChanged, this, &SnapshotModel::commentChanged);
        connect(snapshot, &ISnapshot::contextPicturesChanged, this, &SnapshotModel::contextPicturesChanged);
    }
    if (poi) {
        connect(poi, &IPointOfInterest::nameChanged, this, &SnapshotModel::textChanged);
        connect(poi, &IPointOfInterest::enabledChanged, this, &SnapshotModel::enabledChanged);
    }
}

SnapshotModel::~SnapshotModel() = default;

void SnapshotModel::followPicture()
{
    IPicture* picture = m_snapshot ? m_snapshot->picture() : nullptr;
    // Once a picture model exists, later calls stop here, which keeps the connections below from
    // being made twice.
    if (m_picture || !picture)
        return;
    m_picture = new PictureModel(picture, this);
    connect(picture, &IPicture::imageChanged, this, &SnapshotModel::onImageChanged);
    connect(m_picture, &PictureModel::zoomChanged, this, [this] {
        // Counted before the signal, as views read the id in response. Only the image id uses this
        // count, so zooming leaves tile ids alone.
        ++m_viewChanges;
        emit imageChanged();
    });
    for (const auto colour : {&PictureModel::contrastChanged, &PictureModel::brightnessChanged}) {
        connect(m_picture, colour, this, [this] {
            ++m_colourChanges;
            emit imageChanged();
        });
    }
    emit pictureChanged();
}

QString SnapshotModel::imageIdOf(const QString& kind) const
{
    if (!m_snapshot)
        return QString();
    // With picture revision 1, two colour changes and three zoom changes, snapshot "s" gives
    // "3/s/tile" and "6/s/image".
    int revision = (m_picture ? m_picture->revId() : 0) + m_colourChanges;
    if (kind == QLatin1String("image"))
        revision += m_viewChanges;
    return QStringLiteral("%1/%2/%3").arg(QString::number(revision), m_snapshot->id(), kind);
}

QString SnapshotModel::tileId() const
{
    return imageIdOf(QStringLiteral("tile"));
}

QString SnapshotModel::imageId() const
{
    return imageIdOf(QStringLiteral("image"));
}

QString SnapshotModel::text() const
{
    return m_poi ? m_poi->name() : QString();
}

QString SnapshotModel::poiId() const
{
    return m_poi ? m_poi->id() : QString();
}

QStringList SnapshotModel::contextPictures() const
{
    QStringList pictures;
    if (!m_snapshot)
        return pictures;
    for (const QString& picture : m_snapshot->contextPictures()) {
        if (RegularFile::check(picture, Picture::MaxFileSize))
            pictures << picture;
    }
    return pictures;
}

QString SnapshotModel::snapshotId() const
{
    return m_snapshot ? m_snapshot->id() : QString();
}

double SnapshotModel::logTime() const
{
    return m_snapshot ? m_snapshot->logTime().value(sec) : 0.0;
}

void SnapshotModel::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged();
}

QString SnapshotModel::comment() const
{
    return m_snapshot ? m_snapshot->comment() : QString();
}

void SnapshotModel::setComment(const QString& comment)
{
    // `commentChanged` is not emitted here: it comes back from the snapshot through the connection
    // made in the constructor.
    if (m_snapshot)
        m_snapshot->setComment(comment);
}

bool SnapshotModel::pictureAwaited() const
{
    return m_snapshot && m_snapshot->awaitsPicture();
}

bool SnapshotModel::pictureShown() const
{
    // Having a picture is not enough: the snapshot must also report itself loaded.
    const IPicture* picture = m_snapshot && m_snapshot->isLoaded() ? m_snapshot->picture() : nullptr;
    return picture && picture->source().refusal().isEmpty();
}

QString SnapshotModel::pictureNote() const
{
    // An awaited picture silences the note even if the present one is refused. With the snapshot
    // gone neither test holds, and the note is "No picture".
    if (pictureShown() || pictureAwaited())
        return QString();
    const IPicture* picture = m_snapshot ? m_snapshot->picture() : nullptr;
    const QString refusal = picture ? picture->source().refusal() : QString();
    return refusal.isEmpty() ? tr("No picture") : refusal;
}

bool SnapshotModel::enabled() const
{
    return m_poi ? m_poi->enabled() : false;
}

void SnapshotModel::remove()
{
    // Only asks the snapshot to remove itself; this model is not deleted here.
    if (m_snapshot)
        m_snapshot->remove(m_snapshot);
}

void SnapshotModel::onImageChanged()
{
    emit imageChanged();
}

} // namespace korv
