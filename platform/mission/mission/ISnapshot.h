#pragma once

#include <mission/IPicture.h>
#include <mission/mission_export.h>

#include <units/Time.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace korv {

class PointOfInterest;

/// One snapshot of a point of interest: a picture taken from the flight's
/// video at a time of the flight log, with a comment and context pictures.
class MISSION_EXPORT ISnapshot : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ISnapshot() override;

    virtual QString id() const = 0;
    /// The snapshot's picture; may be null for a snapshot whose picture
    /// could not be loaded.
    virtual IPicture* picture() const = 0;
    virtual Time logTime() const = 0;
    virtual QString comment() const = 0;
    virtual void setComment(const QString& comment) = 0;
    /// Paths of further pictures that show the snapshot's surroundings.
    virtual QStringList contextPictures() const = 0;
    /// Asks for the deletion of `snapshot` (the snapshot itself): its point
    /// emits `snapshotRemoved` and the snapshot is deleted later.
    virtual void remove(ISnapshot* snapshot) = 0;

signals:
    void logTimeChanged();
    void commentChanged();
    void contextPicturesChanged();
};

/// A snapshot held in memory. It registers itself with the
/// `SnapshotRegistry` for its whole life and owns its picture.
class MISSION_EXPORT Snapshot : public ISnapshot
{
    Q_OBJECT

public:
    /// A snapshot with the given id and picture (taken as child; may be null).
    Snapshot(const QString& id, IPicture* picture, QObject* parent = nullptr);
    ~Snapshot() override;

    QString id() const override { return m_id; }
    IPicture* picture() const override { return m_picture; }
    Time logTime() const override { return m_logTime; }
    void setLogTime(const Time& time);
    QString comment() const override { return m_comment; }
    void setComment(const QString& comment) override;
    QStringList contextPictures() const override { return m_contextPictures; }
    void setContextPictures(const QStringList& pictures);
    void remove(ISnapshot* snapshot) override;

private:
    friend class PointOfInterest;

    QString m_id;
    QPointer<IPicture> m_picture;
    Time m_logTime;
    QString m_comment;
    QStringList m_contextPictures;
    QPointer<PointOfInterest> m_point;
};

} // namespace korv
