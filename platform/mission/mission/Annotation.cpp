/*
 * Stores the notes of a picture and turns a line into a real length. The setters of text and
 * geometry signal only a value that differs, so writing the same value back from a handler stops
 * there. The picture's properties are held weakly and read at each call, so a length follows them
 * and is not stored.
 */
#include "Annotation.h"

namespace korv {

namespace {

bool placed(const QPointF& point)
{
    // One zero coordinate is allowed: (0, 5) is placed, (0, 0) is not.
    return point.x() != 0.0 || point.y() != 0.0;
}

} // namespace

Annotation::Annotation(Type type, const PictureProperties* properties, QObject* parent)
    : QObject(parent), m_type(type), m_properties(properties)
{
}

Annotation::~Annotation() = default;

Annotation* Annotation::copy(const PictureProperties* properties) const
{
    // Carries type and text only; a subclass with geometry overrides this, or its own fields would
    // be lost.
    auto* annotation = new Annotation(m_type, properties);
    annotation->m_text = m_text;
    return annotation;
}

PointAnnotation* PointAnnotation::copy(const PictureProperties* properties) const
{
    auto* annotation = new PointAnnotation(properties);
    annotation->setText(text());
    annotation->m_position = m_position;
    return annotation;
}

LineAnnotation* LineAnnotation::copy(const PictureProperties* properties) const
{
    auto* annotation = new LineAnnotation(properties);
    annotation->setText(text());
    annotation->m_line = m_line;
    annotation->m_measured = m_measured;
    return annotation;
}

void Annotation::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

PointAnnotation::PointAnnotation(const PictureProperties* properties, QObject* parent)
    : Annotation(Point, properties, parent)
{
}

void PointAnnotation::setPosition(const QPointF& position)
{
    // Compared exactly, as QPointF's own == is fuzzy and could swallow very small moves.
    if (position.x() == m_position.x() && position.y() == m_position.y())
        return;
    m_position = position;
    emit positionChanged();
}

LineAnnotation::LineAnnotation(const PictureProperties* properties, QObject* parent)
    : Annotation(Line, properties, parent)
{
}

void LineAnnotation::setLine(const QLineF& line)
{
    if (line.p1().x() == m_line.p1().x() && line.p1().y() == m_line.p1().y() && line.p2().x() == m_line.p2().x()
        && line.p2().y() == m_line.p2().y())
        return;
    m_line = line;
    emit lineChanged();
}

void LineAnnotation::setMeasured(bool measured)
{
    m_measured = measured;
}

Length LineAnnotation::lineLength() const
{
    const PictureProperties* properties = pictureProperties();
    if (!properties)
        return Length();
    const Length pixel = properties->pixelLength();
    // At 0.02 m per pixel, a line from (10, 10) to (13, 14) is 5 pixels long and gives 0.1 m.
    const bool valid = pixel.isValid() && placed(m_line.p1()) && placed(m_line.p2());
    return Length(m_line.length() * pixel.value(), pixel.unit(), valid);
}

} // namespace korv
