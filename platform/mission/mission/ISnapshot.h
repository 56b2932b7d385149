#pragma once

#include <mission/IPicture.h>
#include <mission/ISnapshotFeed.h>
#include <mission/mission_export.h>

#include <robot/Samples.h>
#include <units/Length.h>
#include <units/Radiation.h>
#include <units/Time.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QObjectPrivate;

namespace korv {

class IPointOfInterest;

/// One snapshot of a point of interest: a picture taken from the flight's
/// video (or a picture the camera took itself, `cameraImage`) at a time of
/// the flight log, with the readings of that moment, a comment and context
/// pictures.
class MISSION_EXPORT ISnapshot : public QObject
{
    Q_OBJECT

public:
    ISnapshot();
    explicit ISnapshot(QObject* parent);
    ~ISnapshot() override;

    /// The feed the snapshot asks for its frames and readings (not owned).
    virtual void setFeed(ISnapshotFeed* feed) = 0;
    virtual void setPicture(IPicture* picture) = 0;
    /// The snapshot's picture; may be null for a snapshot whose picture
    /// could not be loaded.
    virtual IPicture* picture() const = 0;
    /// The uuid of the flight the snapshot was taken in.
    virtual const QString& sourceFlightId() const = 0;
    /// A picture the camera took itself; empty for a video frame.
    virtual const QString& cameraImage() const = 0;
    virtual const Time& logTime() const = 0;
    virtual const Length& cameraDistance() const = 0;
    virtual const Position& cameraPosition() const = 0;
    virtual const RadiationDoseRate& radiationDoseRate() const = 0;
    virtual const QString& comment() const = 0;
    virtual void setComment(const QString& comment) = 0;
    /// Paths of further pictures that show the snapshot's surroundings.
    virtual const QStringList& contextPictures() const = 0;
    virtual void setContextPictures(const QStringList& pictures) = 0;
    virtual void addContextPicture(const QString& picture) = 0;
    virtual void removeContextPicture(const QString& picture) = 0;
    virtual QString id() const = 0;
    virtual bool isLoaded() const = 0;
    /// Whether the picture may still come: the snapshot has no picture image
    /// and its feed has not answered yet. A feed that answered without a
    /// frame (a time that no video holds) leaves it without picture.
    /// `loadedChanged` follows changes of this too.
    virtual bool awaitsPicture() const { return !isLoaded(); }
    /// A new snapshot with the same values and a copy of the picture, child
    /// of `parent`.
    virtual ISnapshot* copy(QObject* parent) const = 0;
    /// Moves the snapshot to another log time (and camera image).
    virtual void setLogTime(const Time& logTime, const QString& cameraImage) = 0;
    /// Fetches the picture and readings at the log time again.
    virtual void reconstruct() = 0;

    /// `setLogTime` with no camera image.
    void setLogTime(const Time& logTime) { setLogTime(logTime, QString()); }
    /// Asks for the deletion of `snapshot` (the snapshot itself): its point
    /// emits `snapshotRemoved` and the snapshot is deleted later.
    void remove(ISnapshot* snapshot);
    /// The point the snapshot belongs to, when a point took it.
    IPointOfInterest* point() const;

signals:
    void commentChanged();
    void logTimeChanged();
    void loadedChanged();
    void contextPicturesChanged();

protected:
    ISnapshot(QObjectPrivate& dd, QObject* parent);

private:
    friend class PointOfInterest;

    QPointer<QObject> m_point; // an IPointOfInterest
};

/// A snapshot held in memory. It registers itself with the
/// `SnapshotRegistry` for its whole life and owns its picture.
///
/// `reconstruct` asks the feed (when one is set) for the frames and readings
/// at the log time; the answer, which may come later, replaces the picture's
/// sources and the readings. Only the answer to the last request is taken.
/// Setters emit their signal only when the value changes.
class MISSION_EXPORT Snapshot : public ISnapshot
{
    Q_OBJECT

public:
    /// A snapshot with the given id and picture (taken as child; may be null).
    Snapshot(const QString& id, IPicture* picture, QObject* parent = nullptr);
    ~Snapshot() override;

    void setFeed(ISnapshotFeed* feed) override;
    /// Takes the picture as child; the previous one is deleted later.
    void setPicture(IPicture* picture) override;
    IPicture* picture() const override { return m_picture; }
    const QString& sourceFlightId() const override { return m_sourceFlightId; }
    void setSourceFlightId(const QString& id) { m_sourceFlightId = id; }
    const QString& cameraImage() const override { return m_cameraImage; }
    const Time& logTime() const override { return m_logTime; }
    const Length& cameraDistance() const override { return m_cameraDistance; }
    const Position& cameraPosition() const override { return m_cameraPosition; }
    const RadiationDoseRate& radiationDoseRate() const override { return m_radiationDoseRate; }
    /// Sets the three readings at once (as a feed's answer does).
    void setReadings(const Length& distance, const Position& position, const RadiationDoseRate& rate);
    const QString& comment() const override { return m_comment; }
    void setComment(const QString& comment) override;
    const QStringList& contextPictures() const override { return m_contextPictures; }
    void setContextPictures(const QStringList& pictures) override;
    void addContextPicture(const QString& picture) override;
    void removeContextPicture(const QString& picture) override;
    QString id() const override { return m_id; }
    /// True when the picture is there and loaded.
    bool isLoaded() const override;
    /// Not loaded and not answered by the feed yet.
    bool awaitsPicture() const override;
    Snapshot* copy(QObject* parent) const override;
    using ISnapshot::setLogTime;
    void setLogTime(const Time& logTime, const QString& cameraImage) override;
    void reconstruct() override;

private:
    void onFetched(const QImage& videoFrame, const QImage& thermalFrame, double, double, const Length& distance,
                   CameraType cameraType, const Position& position, const RadiationDoseRate& rate,
                   quint64 request);
    void stopAwaiting();

    QString m_id;
    QPointer<ISnapshotFeed> m_feed;
    /// Held while an answer of the feed is awaited.
    QMetaObject::Connection m_feedConnection;
    /// Whether the snapshot is inside the feed's `fetchData`: an answer
    /// given meanwhile is to that call.
    bool m_asking = false;
    /// The number of the request whose answer is awaited; 0 for none.
    quint64 m_request = 0;
    /// Whether the feed answered once.
    bool m_answered = false;
    QPointer<IPicture> m_picture;
    QString m_sourceFlightId;
    QString m_cameraImage;
    Time m_logTime;
    Length m_cameraDistance;
    Position m_cameraPosition;
    RadiationDoseRate m_radiationDoseRate;
    QString m_comment;
    QStringList m_contextPictures;
};

} // namespace korv
