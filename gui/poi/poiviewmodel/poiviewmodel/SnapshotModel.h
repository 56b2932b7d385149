#pragma once

#include <poiviewmodel/PictureModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace korv {

/// The QML side of one snapshot of a point of interest. Every read goes to
/// the snapshot and its point; once either is gone, its values read empty
/// (0 for the time, false for `enabled`) and writes are ignored.
///
/// `imageId` and `tileId` are ids for the "snapshot" image provider:
/// "<revision>/<snapshot id>/image" and ".../tile". The tile's revision is
/// the picture's plus the number of colour changes seen (contrast and
/// brightness, which tiles show too); the image's adds the number of zoom
/// changes seen (the image shows the zoomed view). Each grows with every
/// change of what it shows, so QML reloads the image.
///
/// Views ask the provider for a picture only while `pictureShown`; they show
/// `pictureNote` otherwise, once the picture will not come.
///
/// A snapshot that had no picture when the model was made may get one later
/// (its feed answers): the model then follows it, and `picture` changes.
class POIVIEWMODEL_EXPORT SnapshotModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tileId READ tileId NOTIFY imageChanged)
    Q_PROPERTY(QString imageId READ imageId NOTIFY imageChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString poiId READ poiId CONSTANT)
    Q_PROPERTY(QStringList contextPictures READ contextPictures NOTIFY contextPicturesChanged)
    Q_PROPERTY(QString snapshotId READ snapshotId CONSTANT)
    Q_PROPERTY(double logTime READ logTime NOTIFY timeChanged)
    Q_PROPERTY(bool current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(korv::PictureModel* picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool pictureAwaited READ pictureAwaited NOTIFY imageChanged)
    Q_PROPERTY(bool pictureShown READ pictureShown NOTIFY imageChanged)
    Q_PROPERTY(QString pictureNote READ pictureNote NOTIFY imageChanged)

public:
    SnapshotModel(ISnapshot* snapshot, IPointOfInterest* poi, QObject* parent = nullptr);
    ~SnapshotModel() override;

    ISnapshot* snapshot() const { return m_snapshot; }

    QString tileId() const;
    QString imageId() const;
    QString text() const;
    QString poiId() const;
    /// The snapshot's context pictures that are regular files of at most
    /// `Picture::MaxFileSize` bytes (the picture views open them themselves,
    /// and a pipe or a device would hold them).
    QStringList contextPictures() const;
    QString snapshotId() const;
    /// The time of the flight log, in seconds.
    double logTime() const;
    bool current() const { return m_current; }
    void setCurrent(bool current);
    /// The model of the snapshot's picture; null while the snapshot has no
    /// picture (or was gone when this model was made).
    PictureModel* picture() const { return m_picture; }
    QString comment() const;
    void setComment(const QString& comment);
    bool enabled() const;
    /// Whether the snapshot's picture may still come (`ISnapshot::awaitsPicture`);
    /// false once the snapshot is gone. Views wait for it only then.
    bool pictureAwaited() const;
    /// Whether there is a picture to show: the snapshot's picture is loaded
    /// and the image reader does not refuse it (`PictureSource::refusal`).
    bool pictureShown() const;
    /// What a view shows in place of the picture: empty while it is shown or
    /// may still come; the reason it is refused ("Too large to show: 60000 ×
    /// 60000 pixels"); "No picture" otherwise.
    QString pictureNote() const;

    Q_INVOKABLE void remove();

signals:
    void currentChanged();
    void imageChanged();
    void timeChanged();
    void commentChanged();
    void textChanged();
    void contextPicturesChanged();
    void enabledChanged();
    void pictureChanged();

protected slots:
    void onImageChanged();

private:
    QString imageIdOf(const QString& kind) const;
    /// Makes the model of the snapshot's picture, once it has one.
    void followPicture();

    QPointer<ISnapshot> m_snapshot;
    QPointer<IPointOfInterest> m_poi;
    QPointer<PictureModel> m_picture;
    bool m_current = false;
    int m_viewChanges = 0;
    int m_colourChanges = 0;
};

} // namespace korv
