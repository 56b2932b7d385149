/*
 * Stores what it is given and reports it by signals, with the order of storing and emitting
 * differing between sources and the rest.
 */
#include "TestPicture.h"

namespace korv {

TestPicture::TestPicture(QObject* parent) : IPicture(parent), m_properties(new PictureProperties(this)) {}

TestPicture::~TestPicture() = default;

void TestPicture::setSources(const QImage& visible, const QImage& thermal, CameraType cameraType,
                             const Length& resolutionPerPx)
{
    // Emitted before the image is stored, so a directly connected receiver still reads the
    // previous one.
    emit sourcesSet(visible, thermal, cameraType, resolutionPerPx);
    m_image = visible;
}

bool TestPicture::addAnnotation(Annotation* annotation)
{
    m_annotations.append(annotation);
    emit annotationAdded(annotation);
    return true;
}

bool TestPicture::removeAnnotation(Annotation* annotation)
{
    m_annotations.removeAll(annotation);
    emit annotationRemoved(annotation);
    return true;
}

void TestPicture::setLoaded(bool loaded)
{
    m_loaded = loaded;
    emit loadedChanged();
}

} // namespace korv
