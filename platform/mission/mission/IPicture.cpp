/*
 * Keeps a picture as a source that is turned into pixels only when asked. The base class derives
 * both its source and its scaled image from `resultingImage`; `Picture` turns this round and
 * derives both images from `source()`, so its override of `source()` is what keeps the two from
 * calling each other without end. Changes swap the source first, then update the properties, then
 * emit, so slots called directly already see the new state.
 */
#include "IPicture.h"

#include "MissionLog_p.h"

#include <coretools/RegularFile.h>

#include <QFile>
#include <QImageReader>
#include <QMutexLocker>

namespace korv {

IPicture::IPicture(QObject* parent) : QObject(parent) {}

IPicture::~IPicture() = default;

QImage IPicture::scaledImage(const QSize& bound) const
{
    return PictureSource::ofImage(resultingImage()).scaled(bound);
}

PictureSource IPicture::source() const
{
    return PictureSource::ofImage(resultingImage());
}

Picture::Picture(const QImage& image, QObject* parent)
    : IPicture(parent), m_source(PictureSource::ofTakenImage(image)), m_properties(new PictureProperties(this))
{
    m_properties->setImageSize(image.size());
}

Picture::~Picture() = default;

void Picture::setSources(const QImage& visible, const QImage& thermal, CameraType cameraType,
                         const Length& resolutionPerPx)
{
    // Set before `setImage`, whose `imageChanged` may lead a slot to read the thermal image or the
    // pixel length.
    m_thermal = thermal;
    m_cameraType = cameraType;
    m_properties->setPixelLength(resolutionPerPx);
    m_properties->setHasThermal(!thermal.isNull());
    setImage(visible);
}

bool Picture::addAnnotation(Annotation* annotation)
{
    if (!annotation || m_annotations.contains(annotation))
        return false;
    annotation->setParent(this);
    m_annotations.append(annotation);
    emit annotationAdded(annotation);
    return true;
}

bool Picture::removeAnnotation(Annotation* annotation)
{
    if (!m_annotations.removeOne(annotation))
        return false;
    // Deletion waits for the event loop, so directly connected slots still get a live object.
    emit annotationRemoved(annotation);
    annotation->deleteLater();
    return true;
}

QImage Picture::resultingImage() const
{
    return source().image();
}

QImage Picture::scaledImage(const QSize& bound) const
{
    return source().scaled(bound);
}

PictureSource Picture::source() const
{
    // The lock covers only the copy; callers decode from their own copy without holding it.
    const QMutexLocker lock(&m_sourceLock);
    return m_source;
}

void Picture::setSource(const PictureSource& source)
{
    const QMutexLocker lock(&m_sourceLock);
    m_source = source;
}

bool Picture::setImageFile(const QString& file)
{
    QFile opened;
    QString error;
    if (!RegularFile::open(opened, file, MaxFileSize, &error)) {
        qCWarning(lcMission).noquote() << "Picture not read:" << error;
        return false;
    }
    const QSize size = QImageReader(&opened).size();
    if (!size.isValid())
        return false;
    const bool wasLoaded = isLoaded();
    setSource(PictureSource::ofFile(file, size));
    m_properties->setImageSize(size);
    emit imageChanged();
    if (!wasLoaded)
        emit loadedChanged();
    return true;
}

Picture* Picture::copy(QObject* parent) const
{
    auto* picture = new Picture(QImage(), parent);
    // Written without the lock, as no other thread knows the new picture yet.
    picture->m_source = source();
    picture->m_thermal = m_thermal;
    picture->m_cameraType = m_cameraType;
    picture->m_properties->assignFrom(*m_properties);
    for (const Annotation* annotation : m_annotations)
        picture->addAnnotation(annotation->copy(picture->m_properties));
    // Carries the count on: after labels 0, 1 and 2 the copy also gives 3 next. The revision is
    // not carried over and starts at 0.
    picture->m_nextAnnotationId = m_nextAnnotationId;
    return picture;
}

void Picture::setImage(const QImage& image)
{
    // Read before the source is replaced, or the comparison below would never differ.
    const bool wasLoaded = isLoaded();
    setSource(PictureSource::ofTakenImage(image));
    ++m_revId;
    m_properties->setImageSize(image.size());
    emit imageChanged();
    if (wasLoaded != isLoaded())
        emit loadedChanged();
}

} // namespace korv
