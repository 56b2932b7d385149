#pragma once

#include <mission/Annotation.h>
#include <mission/PictureProperties.h>
#include <mission/mission_export.h>

#include <QImage>
#include <QList>
#include <QObject>

namespace korv {

/// One picture of a snapshot: its image as shown (`resultingImage`), its
/// display settings and its annotations. The picture owns its annotations.
class MISSION_EXPORT IPicture : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IPicture() override;

    virtual QImage resultingImage() const = 0;
    /// The display settings, for reading.
    virtual const PictureProperties* properties() const = 0;
    /// The display settings, for writing.
    virtual PictureProperties* editProperties() = 0;
    virtual QList<Annotation*> annotations() const = 0;
    /// Takes the annotation (its Qt parent becomes the picture) and emits
    /// `annotationAdded`. Null or an annotation already held is ignored.
    virtual void addAnnotation(Annotation* annotation) = 0;
    /// Takes the annotation out, emits `annotationRemoved` and deletes it
    /// later (from the event loop). One not held is ignored.
    virtual void removeAnnotation(Annotation* annotation) = 0;
    /// The number that labels the next new annotation: 0, 1, 2, … per picture.
    virtual int createAnnotationId() = 0;
    /// The revision of the image: it grows with every new image.
    virtual int revId() const = 0;

signals:
    void imageChanged();
    void annotationAdded(korv::Annotation* annotation);
    void annotationRemoved(korv::Annotation* annotation);
};

/// A picture held in memory.
class MISSION_EXPORT Picture : public IPicture
{
    Q_OBJECT

public:
    explicit Picture(const QImage& image = QImage(), QObject* parent = nullptr);
    ~Picture() override;

    QImage resultingImage() const override { return m_image; }
    const PictureProperties* properties() const override { return m_properties; }
    PictureProperties* editProperties() override { return m_properties; }
    QList<Annotation*> annotations() const override { return m_annotations; }
    void addAnnotation(Annotation* annotation) override;
    void removeAnnotation(Annotation* annotation) override;
    int createAnnotationId() override { return m_nextAnnotationId++; }
    int revId() const override { return m_revId; }

    /// Replaces the image: the revision grows by one, the properties take the
    /// new size, and `imageChanged` is emitted.
    void setImage(const QImage& image);

private:
    QImage m_image;
    PictureProperties* m_properties;
    QList<Annotation*> m_annotations;
    int m_nextAnnotationId = 0;
    int m_revId = 0;
};

} // namespace korv
