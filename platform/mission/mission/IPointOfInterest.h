#pragma once

#include <mission/Criticality.h>
#include <mission/ISnapshot.h>
#include <mission/mission_export.h>

#include <units/Time.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace korv {

class Flight;
class ISnapshotFeed;
class PointOfInterestManager;

/// A point of interest of a flight: a named, tagged place with a
/// criticality and its snapshots.
class MISSION_EXPORT IPointOfInterest : public QObject
{
    Q_OBJECT

public:
    explicit IPointOfInterest(QObject* parent = nullptr);
    ~IPointOfInterest() override;

    virtual const QString& id() const = 0;
    virtual const QString& name() const = 0;
    virtual void setName(const QString& name) = 0;
    virtual const QString& comment() const = 0;
    virtual void setComment(const QString& comment) = 0;
    virtual const QStringList& tags() const = 0;
    virtual void setTags(const QStringList& tags) = 0;
    virtual Criticality::Level criticality() const = 0;
    virtual void setCriticality(const Criticality::Level& level) = 0;
    /// Whether the point shows on the 3D view; exports and reports take
    /// every point.
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual const QList<ISnapshot*>& snapshots() const = 0;
    /// Adds the snapshot: `snapshotAdded`, then `snapshotsChanged`.
    virtual bool addSnapshot(ISnapshot* snapshot) = 0;
    /// Takes the snapshot out: `snapshotRemoved`, then `snapshotsChanged`.
    virtual bool removeSnapshot(ISnapshot* snapshot) = 0;
    virtual bool isLoaded() const = 0;
    /// A new point with the same values and copies of the snapshots, child of
    /// `parent`.
    virtual IPointOfInterest* copy(QObject* parent) const = 0;
    /// Fetches every snapshot's picture and readings again.
    virtual void reconstruct() = 0;

    /// Asks for the deletion of the point with this id (the point's own):
    /// the point emits `removed`, its manager `poiRemoved`, and the point is
    /// deleted later. Another id is ignored.
    void remove(const QString& id);

signals:
    void nameChanged();
    void commentChanged();
    void tagsChanged();
    void criticalityChanged();
    void enabledChanged();
    void snapshotsChanged();
    void snapshotAdded(korv::ISnapshot* snapshot);
    void snapshotRemoved(korv::ISnapshot* snapshot);
    void loadedChanged();
    void removed();

private:
    friend class PointOfInterestManager;

    QPointer<PointOfInterestManager> m_manager;
};

/// A point of interest held in memory. It owns its snapshots. Setters emit
/// their signal only when the value changes, except `setTags`, which always
/// emits `tagsChanged` (a list written back counts as a change). It counts
/// as loaded when every snapshot is.
class MISSION_EXPORT PointOfInterest : public IPointOfInterest
{
    Q_OBJECT

public:
    explicit PointOfInterest(const QString& id, QObject* parent = nullptr);
    ~PointOfInterest() override;

    const QString& id() const override { return m_id; }
    const QString& name() const override { return m_name; }
    void setName(const QString& name) override;
    const QString& comment() const override { return m_comment; }
    void setComment(const QString& comment) override;
    const QStringList& tags() const override { return m_tags; }
    void setTags(const QStringList& tags) override;
    Criticality::Level criticality() const override { return m_criticality; }
    void setCriticality(const Criticality::Level& level) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    const QList<ISnapshot*>& snapshots() const override { return m_snapshots; }
    /// Takes the snapshot as child; null or one already held is refused.
    bool addSnapshot(ISnapshot* snapshot) override;
    /// Takes the snapshot out and deletes it later; one not held is refused.
    bool removeSnapshot(ISnapshot* snapshot) override;
    bool isLoaded() const override;
    PointOfInterest* copy(QObject* parent) const override;
    void reconstruct() override;

private:
    QString m_id;
    QString m_name;
    QString m_comment;
    QStringList m_tags;
    Criticality::Level m_criticality = Criticality::None;
    bool m_enabled = true;
    QList<ISnapshot*> m_snapshots;
};

/// The points of interest of one flight, by id.
class MISSION_EXPORT PointOfInterestManager : public QObject
{
    Q_OBJECT

public:
    /// A named picture, as exports write them.
    using NamedPicture = QPair<QString, IPicture*>;
    /// A snapshot of a point with the name its picture is exported under
    /// (see `allPictures`; empty when neither the point's name nor its id
    /// makes a file name).
    struct NamedSnapshot
    {
        QString name;
        IPointOfInterest* point = nullptr;
        ISnapshot* snapshot = nullptr;
    };

    explicit PointOfInterestManager(QObject* parent = nullptr);
    ~PointOfInterestManager() override;

    /// The points by id, in id order.
    QMap<QString, IPointOfInterest*> pois() const;
    /// Takes the point as child and emits `poiAdded`; null, or a point whose
    /// id is already held, is ignored.
    void addPoi(IPointOfInterest* poi);
    /// Takes the point of this id out: the point emits `removed`, then the
    /// manager `poiRemoved`, and the point is deleted later.
    void removePoi(const QString& id);

    /// The log times of every snapshot of every point, shown on the 3D view
    /// or not (`enabled` only hides a point there), ascending, each time once.
    QList<Time> allTimes() const;
    /// The pictures of every snapshot of every point, shown on the 3D view or
    /// not (`enabled` only hides a point there), points in id order and
    /// snapshots in their order, each named
    /// "<point name>_<n>" (n counting the point's snapshots from 1) and
    /// usable as a file name: the point's name as `FilesUtils::safeFileName`
    /// makes it (the point's id when that leaves nothing; a point whose id
    /// leaves nothing either is left out with a warning). No two pictures
    /// share a name, not even in another case (some disks do not tell
    /// "Crack" from "crack"): a point whose names are taken already by the
    /// points before it takes "<point name> (2)", "(3)", ... Snapshots without
    /// a picture are skipped.
    QList<NamedPicture> allPictures() const;
    /// Every snapshot of every point, in the order and under the names of
    /// `allPictures`, those without a picture too; a point without any
    /// snapshot is listed once, with a null snapshot. A point whose name and
    /// id both leave nothing as file names has its snapshots listed without
    /// a name.
    QList<NamedSnapshot> allSnapshots() const;
    /// What an export says of the points it found without a picture, named
    /// in order: "1 point has no picture: A", "2 points have no picture: A,
    /// B"; an empty text for none.
    static QString withoutPictureText(const QStringList& pointNames);

    /// The feed that new snapshots (and `reconstructPois`) take their frames
    /// from (not owned).
    void setSnapshotFeed(ISnapshotFeed* feed);
    ISnapshotFeed* snapshotFeed() const { return m_feed; }

    /// Creates a point with one snapshot at the log time of the flight: a
    /// new uuid, the name (or, when empty, `newPointName`), the snapshot's picture fetched through the snapshot feed
    /// and shown with the thermal overlay (`showThermal`, opaque or not) in
    /// the colour map. Answers the new point.
    IPointOfInterest* addFromTime(const Flight* flight, const Time& logTime, const QString& name, bool showThermal,
                                  bool thermalOpaque, ColorMap::Type colorMap);
    /// The name of a point added without one: "POI <n>", n the number of
    /// points held plus one, or the first number after it that no point's
    /// name holds.
    QString newPointName() const;

public slots:
    /// Fetches every snapshot of every point again (after the trajectory or
    /// the robot changed): `reconstruct` of each point in id order.
    void reconstructPois();
    /// Fetches the snapshots that still await their picture (read from a
    /// flight file that holds none for them) through their feed: each then
    /// has its picture, or awaits none (no video holds its time).
    void fetchAwaitedPictures();
    /// Asks the views to show a snapshot: emits `snapshotSelected` when the
    /// point holds a snapshot of that id; otherwise logs a warning.
    void selectSnapshot(const QString& poiId, const QString& snapshotId);

signals:
    void poiAdded(korv::IPointOfInterest* poi);
    void poiRemoved(korv::IPointOfInterest* poi);
    void snapshotSelected(const QString& poiId, const QString& snapshotId);

private:
    QMap<QString, IPointOfInterest*> m_pois;
    QPointer<ISnapshotFeed> m_feed;
};

} // namespace korv
