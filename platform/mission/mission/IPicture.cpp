#include "IPicture.h"

namespace korv {

IPicture::~IPicture() = default;

Picture::Picture(const QImage& image, QObject* parent)
    : IPicture(parent), m_image(image), m_properties(new PictureProperties(this))
{
    m_properties->setImageSize(image.size());
}

Picture::~Picture() = default;

void Picture::addAnnotation(Annotation* annotation)
{
    if (!annotation || m_annotations.contains(annotation))
        return;
    annotation->setParent(this);
    m_annotations.append(annotation);
    emit annotationAdded(annotation);
}

void Picture::removeAnnotation(Annotation* annotation)
{
    if (!m_annotations.removeOne(annotation))
        return;
    emit annotationRemoved(annotation);
    annotation->deleteLater();
}

void Picture::setImage(const QImage& image)
{
    m_image = image;
    ++m_revId;
    m_properties->setImageSize(image.size());
    emit imageChanged();
}

} // namespace korv
