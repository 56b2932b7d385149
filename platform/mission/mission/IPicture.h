#pragma once

#include <mission/Annotation.h>
#include <mission/PictureProperties.h>
#include <mission/PictureSource.h>
#include <mission/mission_export.h>

#include <dronespec/CameraType.h>
#include <units/Length.h>

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>

namespace korv {

/// One picture of a snapshot: its image as shown (`resultingImage`), its
/// display settings and its annotations. The image is given by value: a
/// picture need not hold it (one read from a file is decoded when asked
/// for), so a caller keeps what it was given for as long as it needs it.
class MISSION_EXPORT IPicture : public QObject
{
    Q_OBJECT

public:
    explicit IPicture(QObject* parent = nullptr);
    ~IPicture() override;

    /// Gives the picture its sources: the visible image, the thermal image
    /// (null when there is none), the camera that took them and the length
    /// one pixel covers at the scene.
    virtual void setSources(const QImage& visible, const QImage& thermal, CameraType cameraType,
                            const Length& resolutionPerPx) = 0;
    virtual QImage resultingImage() const = 0;
    /// The image scaled to fit into `bound` (a side of 0 or less is not
    /// bounded), its aspect ratio kept, as a view shows it; null without an
    /// image. By default `resultingImage` scaled.
    virtual QImage scaledImage(const QSize& bound) const;
    /// Where the image comes from, for any thread to read it (see
    /// `PictureSource`). By default `resultingImage` held.
    virtual PictureSource source() const;
    /// The display settings, for reading.
    virtual const PictureProperties* properties() const = 0;
    /// The display settings, for writing.
    virtual PictureProperties* editProperties() = 0;
    virtual const QList<Annotation*>& annotations() const = 0;
    /// Takes the annotation and emits `annotationAdded`; true when taken.
    virtual bool addAnnotation(Annotation* annotation) = 0;
    /// Takes the annotation out and emits `annotationRemoved`; true when
    /// it was held.
    virtual bool removeAnnotation(Annotation* annotation) = 0;
    /// The number that labels the next new annotation, which it uses up.
    virtual int createAnnotationId() = 0;
    /// The number the next new annotation will get.
    virtual int nextAnnotationId() const = 0;
    virtual void setNextAnnotationId(int id) = 0;
    /// Whether the picture's image is there (read, or made from its sources).
    virtual bool isLoaded() const = 0;
    /// A new picture with the same image, settings and annotations, child of
    /// `parent`.
    virtual IPicture* copy(QObject* parent) const = 0;
    /// The revision of the image: it grows with every new image.
    virtual int revId() const = 0;

signals:
    void imageChanged();
    void annotationAdded(korv::Annotation* annotation);
    void annotationRemoved(korv::Annotation* annotation);
    void loadedChanged();
};

/// A picture held in memory. It owns its annotations (their Qt parent is
/// the picture); a removed annotation is deleted later, from the event loop.
/// Annotation numbers count 0, 1, 2, ... per picture.
///
/// An image given to it (taken from the video, or made otherwise) is kept as
/// a taken image (`PictureSource::ofTakenImage`): a large one lives in a
/// private file and in the bounded `PictureCache`, not in memory.
class MISSION_EXPORT Picture : public IPicture
{
    Q_OBJECT

public:
    explicit Picture(const QImage& image = QImage(), QObject* parent = nullptr);
    ~Picture() override;

    /// Keeps the visible image as the image and the thermal one beside it;
    /// the properties take the pixel length and whether there is a thermal
    /// image.
    void setSources(const QImage& visible, const QImage& thermal, CameraType cameraType,
                    const Length& resolutionPerPx) override;
    /// The image; one taken from a file (`setImageFile`) is decoded when
    /// asked for and kept only by the `PictureCache` (a file that cannot be
    /// decoded then gives a null image).
    QImage resultingImage() const override;
    /// Decoded at that size from a file where its format allows; small
    /// sizes are scaled from one preview (`PictureSource::scaled`).
    QImage scaledImage(const QSize& bound) const override;
    const PictureProperties* properties() const override { return m_properties; }
    PictureProperties* editProperties() override { return m_properties; }
    const QList<Annotation*>& annotations() const override { return m_annotations; }
    /// Null or an annotation already held is refused (false).
    bool addAnnotation(Annotation* annotation) override;
    /// One not held is refused (false).
    bool removeAnnotation(Annotation* annotation) override;
    int createAnnotationId() override { return m_nextAnnotationId++; }
    int nextAnnotationId() const override { return m_nextAnnotationId; }
    void setNextAnnotationId(int id) override { m_nextAnnotationId = id; }
    /// True once the picture has an image, or a file whose image size could
    /// be read.
    bool isLoaded() const override { return !source().isNull(); }
    Picture* copy(QObject* parent) const override;
    int revId() const override { return m_revId; }

    /// Replaces the image: the revision grows by one, the properties take the
    /// new size, and `imageChanged` (and `loadedChanged` when the image
    /// appears or goes) is emitted.
    void setImage(const QImage& image);
    /// Takes the image from a picture file without decoding it yet: only
    /// its size is read now (the properties take it). The revision does not
    /// change. False, with the picture left as it was, when the file's image
    /// size cannot be read. The file is read only while it is a regular file
    /// of at most `MaxFileSize` bytes (`RegularFile`), here and when decoded.
    bool setImageFile(const QString& file);
    static constexpr qint64 MaxFileSize = PictureSource::MaxFileSize;
    /// The file the image comes from until it is replaced; empty otherwise.
    QString imageFile() const { return source().file(); }
    /// Where the image comes from, for any thread: the picture's sources are
    /// replaced on its own thread only, under a lock.
    PictureSource source() const override;
    const QImage& thermalImage() const { return m_thermal; }
    CameraType cameraType() const { return m_cameraType; }

private:
    void setSource(const PictureSource& source);

    mutable QMutex m_sourceLock;
    PictureSource m_source;
    QImage m_thermal;
    CameraType m_cameraType = CameraType::Unknown;
    PictureProperties* m_properties;
    QList<Annotation*> m_annotations;
    int m_nextAnnotationId = 0;
    int m_revId = 0;
};

} // namespace korv
