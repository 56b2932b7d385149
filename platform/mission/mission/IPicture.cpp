#include "IPicture.h"

#include "MissionLog_p.h"

#include <coretools/RegularFile.h>

#include <QFile>
#include <QImageReader>

namespace korv {

IPicture::IPicture(QObject* parent) : QObject(parent) {}

IPicture::~IPicture() = default;

Picture::Picture(const QImage& image, QObject* parent)
    : IPicture(parent), m_image(image), m_properties(new PictureProperties(this))
{
    m_properties->setImageSize(image.size());
}

Picture::~Picture() = default;

void Picture::setSources(const QImage& visible, const QImage& thermal, CameraType cameraType,
                         const Length& resolutionPerPx)
{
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
    emit annotationRemoved(annotation);
    annotation->deleteLater();
    return true;
}

const QImage& Picture::resultingImage() const
{
    if (m_image.isNull() && !m_file.isEmpty()) {
        QFile file;
        QString error;
        if (!RegularFile::open(file, m_file, MaxFileSize, &error)) {
            qCWarning(lcMission).noquote() << "Picture not read:" << error;
            return m_image;
        }
        QImageReader reader(&file);
        m_image = reader.read();
        if (m_image.isNull())
            qCWarning(lcMission) << "Picture not read:" << m_file << reader.errorString();
    }
    return m_image;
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
    m_image = QImage();
    m_file = file;
    m_properties->setImageSize(size);
    emit imageChanged();
    if (!wasLoaded)
        emit loadedChanged();
    return true;
}

Picture* Picture::copy(QObject* parent) const
{
    auto* picture = new Picture(m_image, parent);
    picture->m_file = m_file;
    picture->m_thermal = m_thermal;
    picture->m_cameraType = m_cameraType;
    picture->m_properties->assignFrom(*m_properties);
    for (const Annotation* annotation : m_annotations)
        picture->addAnnotation(annotation->copy(picture->m_properties));
    picture->m_nextAnnotationId = m_nextAnnotationId;
    return picture;
}

void Picture::setImage(const QImage& image)
{
    const bool wasLoaded = isLoaded();
    m_image = image;
    m_file.clear();
    ++m_revId;
    m_properties->setImageSize(image.size());
    emit imageChanged();
    if (wasLoaded != isLoaded())
        emit loadedChanged();
}

} // namespace korv
