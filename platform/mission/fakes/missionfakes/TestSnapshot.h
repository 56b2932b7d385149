#pragma once

#include <missionfakes/missionfakes_export.h>

#include <mission/ISnapshot.h>

namespace korv {

/// A snapshot that keeps what it is given.
///
/// The feed and the picture are kept as pointers, not owned; the feed is
/// never called. The source flight, camera distance, camera pose and dose
/// rate keep their defaults (no setters); `id` is always empty.
/// `setComment` always emits `commentChanged`; the context-picture setters
/// emit nothing (`removeContextPicture` drops the first equal entry only);
/// `setLogTime` stores the time and the camera image (empty for the
/// one-argument form) and emits `logTimeChanged`. `copy` gives null;
/// `reconstruct` only emits `reconstructCalled`.
class MISSIONFAKES_EXPORT TestSnapshot : public ISnapshot
{
    Q_OBJECT

public:
    TestSnapshot();
    explicit TestSnapshot(QObject* parent);
    ~TestSnapshot() override;

    void setFeed(ISnapshotFeed* feed) override { m_feed = feed; }
    void setPicture(IPicture* picture) override { m_picture = picture; }
    IPicture* picture() const override { return m_picture; }
    const QString& sourceFlightId() const override { return m_sourceFlightId; }
    const QString& cameraImage() const override { return m_cameraImage; }
    const Time& logTime() const override { return m_logTime; }
    const Length& cameraDistance() const override { return m_cameraDistance; }
    const Position& cameraPosition() const override { return m_cameraPosition; }
    const RadiationDoseRate& radiationDoseRate() const override { return m_radiationDoseRate; }
    const QString& comment() const override { return m_comment; }
    void setComment(const QString& comment) override;
    const QStringList& contextPictures() const override { return m_contextPictures; }
    void setContextPictures(const QStringList& pictures) override { m_contextPictures = pictures; }
    void addContextPicture(const QString& picture) override { m_contextPictures.append(picture); }
    void removeContextPicture(const QString& picture) override { m_contextPictures.removeOne(picture); }
    QString id() const override { return QString(); }
    bool isLoaded() const override { return m_loaded; }
    ISnapshot* copy(QObject*) const override { return nullptr; }

    /// The feed last set (for tests).
    ISnapshotFeed* feed() const { return m_feed; }
    void setLoaded(bool loaded);

public slots:
    void setLogTime(const korv::Time& newTimeStamp, const QString& cameraImage) override;
    void setLogTime(const korv::Time& newTimeStamp);
    void reconstruct() override;

signals:
    void reconstructCalled();

protected:
    TestSnapshot(QObjectPrivate& dd, QObject* parent);

private:
    ISnapshotFeed* m_feed = nullptr;
    IPicture* m_picture = nullptr;
    QString m_sourceFlightId;
    QString m_cameraImage;
    Time m_logTime;
    Length m_cameraDistance;
    Position m_cameraPosition;
    RadiationDoseRate m_radiationDoseRate;
    QString m_comment;
    QStringList m_contextPictures;
    bool m_loaded = false;
};

} // namespace korv
