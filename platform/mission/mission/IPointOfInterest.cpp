/*
 * Keeps points of interest and their snapshots in memory, and gives their times and pictures to
 * views and exports. A manager owns its points in a map sorted by id, and a point owns its
 * snapshots as QObject children. Lists change before the signals go out, and what is removed is
 * deleted later, so a directly connected slot can still use the pointer it gets. Export names are
 * made in allSnapshots, and allPictures filters its result.
 */
#include "IPointOfInterest.h"

#include "Flight.h"
#include "FlightDescriptor.h"
#include "MissionLog_p.h"

#include <coretools/FilesUtils.h>

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace korv {

IPointOfInterest::IPointOfInterest(QObject* parent) : QObject(parent) {}

IPointOfInterest::~IPointOfInterest() = default;

// A managed point leaves the whole job to removePoi, which takes it out of the map and emits
// removed on its behalf. A point without a manager, such as a fresh copy, emits and deletes
// itself.
void IPointOfInterest::remove(const QString& id)
{
    if (id != this->id())
        return;
    if (m_manager) {
        m_manager->removePoi(id);
        return;
    }
    emit removed();
    deleteLater();
}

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

void PointOfInterest::setCriticality(const Criticality::Level& level)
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

bool PointOfInterest::addSnapshot(ISnapshot* snapshot)
{
    if (!snapshot || m_snapshots.contains(snapshot))
        return false;
    snapshot->setParent(this);
    snapshot->m_point = this;
    m_snapshots.append(snapshot);
    connect(snapshot, &ISnapshot::loadedChanged, this, &IPointOfInterest::loadedChanged);
    emit snapshotAdded(snapshot);
    emit snapshotsChanged();
    return true;
}

bool PointOfInterest::removeSnapshot(ISnapshot* snapshot)
{
    if (!m_snapshots.removeOne(snapshot))
        return false;
    // Cuts the link made in addSnapshot, so a snapshot waiting for its deletion no longer makes
    // this point emit loadedChanged.
    disconnect(snapshot, nullptr, this, nullptr);
    emit snapshotRemoved(snapshot);
    emit snapshotsChanged();
    snapshot->deleteLater();
    return true;
}

// With no snapshots all_of answers true, so an empty point counts as loaded.
bool PointOfInterest::isLoaded() const
{
    return std::all_of(m_snapshots.cbegin(), m_snapshots.cend(),
                       [](const ISnapshot* snapshot) { return snapshot->isLoaded(); });
}

// The copy has the same id and no manager, so addPoi of a manager that holds the original ignores
// it.
PointOfInterest* PointOfInterest::copy(QObject* parent) const
{
    auto* poi = new PointOfInterest(m_id, parent);
    poi->m_name = m_name;
    poi->m_comment = m_comment;
    poi->m_tags = m_tags;
    poi->m_criticality = m_criticality;
    poi->m_enabled = m_enabled;
    for (const ISnapshot* snapshot : m_snapshots)
        poi->addSnapshot(snapshot->copy(nullptr));
    return poi;
}

void PointOfInterest::reconstruct()
{
    for (ISnapshot* snapshot : m_snapshots)
        snapshot->reconstruct();
}

PointOfInterestManager::PointOfInterestManager(QObject* parent) : QObject(parent) {}

PointOfInterestManager::~PointOfInterestManager() = default;

QMap<QString, IPointOfInterest*> PointOfInterestManager::pois() const
{
    return m_pois;
}

void PointOfInterestManager::addPoi(IPointOfInterest* poi)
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
    // An unknown id gives null here, so removing the same point twice emits nothing the second
    // time.
    IPointOfInterest* poi = m_pois.take(id);
    if (!poi)
        return;
    emit poi->removed();
    emit poiRemoved(poi);
    poi->deleteLater();
}

QList<Time> PointOfInterestManager::allTimes() const
{
    QList<Time> times;
    // Hidden on the 3D view or not: the times of every point.
    for (const IPointOfInterest* poi : m_pois) {
        for (const ISnapshot* snapshot : poi->snapshots()) {
            if (snapshot->logTime().isValid())
                times.append(snapshot->logTime());
        }
    }
    // unique drops only equal neighbours, so the sort comes first: 5, 3, 5 becomes 3, 5, 5 and
    // then 3, 5.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// Numbers are not closed up when a snapshot is skipped: if the second of three has no picture, the
// names are Crack_1 and Crack_3.
QList<PointOfInterestManager::NamedPicture> PointOfInterestManager::allPictures() const
{
    QList<NamedPicture> pictures;
    for (const NamedSnapshot& named : allSnapshots()) {
        if (named.name.isEmpty())
            continue;
        if (IPicture* picture = named.snapshot ? named.snapshot->picture() : nullptr)
            pictures.append({named.name, picture});
    }
    return pictures;
}

// Finds each point one base name whose numbered names are all free, and reserves them before the
// next point is looked at. Say "Crack" with two snapshots comes first: crack_1 and crack_2 go into
// the folded set. A later "crack" with one snapshot finds crack_1 taken, tries "crack (2)" and is
// listed as "crack (2)_1".
QList<PointOfInterestManager::NamedSnapshot> PointOfInterestManager::allSnapshots() const
{
    QList<NamedSnapshot> snapshots;
    // The names given, case folded: some disks hold "Crack_1" and "crack_1"
    // as one file.
    QSet<QString> taken;
    const auto pictureName = [](const QString& base, int number) {
        return base.isEmpty() ? QString() : QStringLiteral("%1_%2").arg(base).arg(number);
    };
    // Hidden on the 3D view or not: exports take every point.
    for (IPointOfInterest* poi : m_pois) {
        QString base = FilesUtils::safeFileName(poi->name());
        if (base.isEmpty())
            base = FilesUtils::safeFileName(poi->id());
        if (base.isEmpty())
            qCWarning(lcMission) << "Point of interest left out of the pictures, its name and id are not file names:"
                                 << poi->id();
        // A point without snapshots is still listed once, so it reserves the name with number 1
        // too.
        const int count = std::max(1, int(poi->snapshots().size()));
        const auto isFree = [&](const QString& candidate) {
            for (int number = 1; number <= count; ++number) {
                if (taken.contains(pictureName(candidate, number).toCaseFolded()))
                    return false;
            }
            return true;
        };
        QString unique = base;
        // A suffixed name is tested like the first one, so if "Crack (2)" is in use the search
        // goes on to "Crack (3)". An empty base skips the search and ends as an empty name.
        for (int copy = 2; !base.isEmpty() && !isFree(unique); ++copy)
            unique = QStringLiteral("%1 (%2)").arg(base).arg(copy);
        for (int number = 1; !unique.isEmpty() && number <= count; ++number)
            taken.insert(pictureName(unique, number).toCaseFolded());
        if (poi->snapshots().isEmpty())
            snapshots.append({pictureName(unique, 1), poi, nullptr});
        int number = 0;
        for (ISnapshot* snapshot : poi->snapshots())
            snapshots.append({pictureName(unique, ++number), poi, snapshot});
    }
    return snapshots;
}

QString PointOfInterestManager::withoutPictureText(const QStringList& pointNames)
{
    if (pointNames.isEmpty())
        return {};
    const QString names = pointNames.join(QStringLiteral(", "));
    if (pointNames.size() == 1)
        return tr("1 point has no picture: %1").arg(names);
    // The names go in last, so a %1 inside a point's name is not taken for a placeholder.
    return tr("%1 points have no picture: %2").arg(pointNames.size()).arg(names);
}

// addFromTime passes this feed to the snapshot it makes. Snapshots already held keep the feed set
// on them, and reconstruct asks that one.
void PointOfInterestManager::setSnapshotFeed(ISnapshotFeed* feed)
{
    m_feed = feed;
}

IPointOfInterest* PointOfInterestManager::addFromTime(const Flight* flight, const Time& logTime, const QString& name,
                                                      bool showThermal, bool thermalOpaque, ColorMap::Type colorMap)
{
    auto* poi = new PointOfInterest(QUuid::createUuid().toString(QUuid::WithoutBraces));
    poi->setName(name.isEmpty() ? newPointName() : name);
    auto* picture = new Picture();
    PictureProperties* properties = picture->editProperties();
    properties->setThermalOverlay(showThermal);
    properties->setThermalOpacity(thermalOpaque ? 1.0 : 0.5);
    properties->setThermalColorMap(colorMap);
    auto* snapshot = new Snapshot(QUuid::createUuid().toString(QUuid::WithoutBraces), picture);
    if (flight && flight->descriptor())
        snapshot->setSourceFlightId(flight->descriptor()->flight().uuid());
    snapshot->setLogTime(logTime);
    snapshot->setFeed(m_feed);
    // Needs the log time and feed set above, and does nothing without a feed. It runs before
    // addPoi so that frames delivered during the call are in the picture when poiAdded goes out.
    snapshot->reconstruct();
    poi->addSnapshot(snapshot);
    addPoi(poi);
    return poi;
}

// Earlier gaps are not filled: with "POI 1" and "POI 3" held, number 3 is tried first, is taken,
// and the result is "POI 4".
QString PointOfInterestManager::newPointName() const
{
    QSet<QString> names;
    for (const IPointOfInterest* poi : m_pois)
        names.insert(poi->name());
    // At most as many numbers are taken as there are points.
    for (qsizetype number = m_pois.size() + 1;; ++number) {
        const QString name = tr("POI %1").arg(number);
        if (!names.contains(name))
            return name;
    }
}

void PointOfInterestManager::reconstructPois()
{
    for (IPointOfInterest* poi : m_pois)
        poi->reconstruct();
}

// A snapshot whose request is still under way is asked again and then takes only the later answer.
// One without a feed goes on awaiting its picture.
void PointOfInterestManager::fetchAwaitedPictures()
{
    for (IPointOfInterest* poi : m_pois) {
        for (ISnapshot* snapshot : poi->snapshots()) {
            if (snapshot->awaitsPicture())
                snapshot->reconstruct();
        }
    }
}

void PointOfInterestManager::selectSnapshot(const QString& poiId, const QString& snapshotId)
{
    const IPointOfInterest* poi = m_pois.value(poiId);
    if (poi) {
        for (const ISnapshot* snapshot : poi->snapshots()) {
            if (snapshot->id() == snapshotId) {
                emit snapshotSelected(poiId, snapshotId);
                return;
            }
        }
    }
    qCWarning(lcMission) << "No snapshot to select:" << poiId << snapshotId;
}

} // namespace korv
