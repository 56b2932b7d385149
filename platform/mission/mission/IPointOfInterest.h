#pragma once

#include <mission/Criticality.h>
#include <mission/ISnapshot.h>
#include <mission/mission_export.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace korv {

class PointOfInterestManager;

/// A point of interest of a flight: a named, tagged place with a
/// criticality and its snapshots.
class MISSION_EXPORT IPointOfInterest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IPointOfInterest() override;

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual void setName(const QString& name) = 0;
    virtual QString comment() const = 0;
    virtual void setComment(const QString& comment) = 0;
    virtual QStringList tags() const = 0;
    virtual void setTags(const QStringList& tags) = 0;
    virtual Criticality::Level criticality() const = 0;
    virtual void setCriticality(Criticality::Level level) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual QList<ISnapshot*> snapshots() const = 0;
    /// Asks for the deletion of the point with this id (the point's own):
    /// the point emits `removed`, its manager `poiRemoved`, and the point is
    /// deleted later.
    virtual void remove(const QString& id) = 0;

signals:
    void nameChanged();
    void commentChanged();
    void tagsChanged();
    void criticalityChanged();
    void enabledChanged();
    void snapshotAdded(korv::ISnapshot* snapshot);
    void snapshotRemoved(korv::ISnapshot* snapshot);
    void removed();
};

/// A point of interest held in memory. Setters emit their signal only when
/// the value changes, except `setTags`, which always emits `tagsChanged`
/// (a list written back counts as a change).
class MISSION_EXPORT PointOfInterest : public IPointOfInterest
{
    Q_OBJECT

public:
    explicit PointOfInterest(const QString& id, QObject* parent = nullptr);
    ~PointOfInterest() override;

    QString id() const override { return m_id; }
    QString name() const override { return m_name; }
    void setName(const QString& name) override;
    QString comment() const override { return m_comment; }
    void setComment(const QString& comment) override;
    QStringList tags() const override { return m_tags; }
    void setTags(const QStringList& tags) override;
    Criticality::Level criticality() const override { return m_criticality; }
    void setCriticality(Criticality::Level level) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    QList<ISnapshot*> snapshots() const override { return m_snapshots; }
    void remove(const QString& id) override;

    /// Takes the snapshot as child and emits `snapshotAdded`; null or one
    /// already held is ignored.
    void addSnapshot(Snapshot* snapshot);
    /// Takes the snapshot out, emits `snapshotRemoved` and deletes it later.
    void removeSnapshot(ISnapshot* snapshot);

private:
    friend class PointOfInterestManager;

    QString m_id;
    QString m_name;
    QString m_comment;
    QStringList m_tags;
    Criticality::Level m_criticality = Criticality::None;
    bool m_enabled = true;
    QList<ISnapshot*> m_snapshots;
    QPointer<PointOfInterestManager> m_manager;
};

/// The points of interest of one flight, by id.
class MISSION_EXPORT PointOfInterestManager : public QObject
{
    Q_OBJECT

public:
    explicit PointOfInterestManager(QObject* parent = nullptr);
    ~PointOfInterestManager() override;

    /// The points by id, in id order.
    QMap<QString, IPointOfInterest*> pois() const;
    /// Takes the point as child and emits `poiAdded`; null, or a point whose
    /// id is already held, is ignored.
    void addPoi(PointOfInterest* poi);
    /// Takes the point of this id out: the point emits `removed`, then the
    /// manager `poiRemoved`, and the point is deleted later.
    void removePoi(const QString& id);

signals:
    void poiAdded(korv::IPointOfInterest* poi);
    void poiRemoved(korv::IPointOfInterest* poi);

private:
    QMap<QString, IPointOfInterest*> m_pois;
};

} // namespace korv
