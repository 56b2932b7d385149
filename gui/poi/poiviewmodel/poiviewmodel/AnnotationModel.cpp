/*
 * Passes the text and points of one annotation between QML and the stored annotation, without
 * keeping a copy. A read takes the stored value and converts points forward to what the view
 * shows; a write converts backward and hands the result to the annotation, whose change signal
 * then comes back as the model's own. The point and line models add their geometry to the shared
 * text, conversion and removal, and each names the QML file that shows it.
 */
#include "AnnotationModel.h"

namespace korv {

AnnotationModel::AnnotationModel(Annotation* annotation, QObject* parent)
    : QObject(parent), m_annotation(annotation)
{
    if (!annotation)
        return;
    connect(annotation, &Annotation::textChanged, this, &AnnotationModel::textChanged);
    // Without picture properties there is no conversion, so toView and fromView hand points
    // through unchanged and no zoom or undistortion change is announced.
    if (const PictureProperties* properties = annotation->pictureProperties()) {
        connect(properties, &PictureProperties::undistortionChanged, this, &AnnotationModel::undistortionChanged);
        connect(properties, &PictureProperties::zoomChanged, this, &AnnotationModel::zoomChanged);
    }
}

AnnotationModel::~AnnotationModel() = default;

const Annotation* AnnotationModel::annotation() const
{
    return m_annotation;
}

Annotation* AnnotationModel::annotation()
{
    return m_annotation;
}

QString AnnotationModel::text() const
{
    return m_annotation ? m_annotation->text() : QString();
}

void AnnotationModel::setText(const QString& text)
{
    if (m_annotation)
        m_annotation->setText(text);
}

void AnnotationModel::remove()
{
    // Nothing is deleted here: the receiver of the signal decides. The pointer is null once the
    // annotation is gone, so a receiver has to check it.
    emit deleteAnnotation(m_annotation);
}

QPointF AnnotationModel::toView(const QPointF& stored) const
{
    const PictureProperties* properties = m_annotation ? m_annotation->pictureProperties() : nullptr;
    return properties ? properties->convert(stored, PictureProperties::View, PictureProperties::Forward) : stored;
}

QPointF AnnotationModel::fromView(const QPointF& shown) const
{
    const PictureProperties* properties = m_annotation ? m_annotation->pictureProperties() : nullptr;
    return properties ? properties->convert(shown, PictureProperties::View, PictureProperties::Backward) : shown;
}

PointAnnotationModel::PointAnnotationModel(PointAnnotation* annotation, QObject* parent)
    : AnnotationModel(annotation, parent)
{
    if (annotation) {
        connect(annotation, &PointAnnotation::positionChanged, this, &PointAnnotationModel::pointChanged);
        // Readiness follows from the position, so it is announced on every move, even when its
        // value stays the same.
        connect(annotation, &PointAnnotation::positionChanged, this, &AnnotationModel::readyChanged);
    }
    // The shown point is computed from the stored one through the picture's zoom, so a zoom change
    // moves it in QML although the annotation itself did not change.
    connect(this, &AnnotationModel::zoomChanged, this, &PointAnnotationModel::pointChanged);
    setViewUrl(QStringLiteral("qrc:/poi/qml/PointAnnotation.qml"));
}

const PointAnnotation* PointAnnotationModel::annotation() const
{
    // The cast holds because the constructor takes nothing but a PointAnnotation and the pointer
    // is never set again; null stays null.
    return static_cast<const PointAnnotation*>(AnnotationModel::annotation());
}

PointAnnotation* PointAnnotationModel::annotation()
{
    return static_cast<PointAnnotation*>(AnnotationModel::annotation());
}

QPointF PointAnnotationModel::point() const
{
    const PointAnnotation* point = annotation();
    return point ? toView(point->position()) : QPointF();
}

void PointAnnotationModel::setPoint(const QPointF& point)
{
    if (PointAnnotation* annotation = this->annotation())
        annotation->setPosition(fromView(point));
}

bool PointAnnotationModel::pointDefined() const
{
    const PointAnnotation* point = annotation();
    // Tests the stored position, not the converted one: a stored (0, 0) may be shown elsewhere,
    // and (0, 0.5) already counts as defined.
    return point && isDefined(point->position());
}

LineAnnotationModel::LineAnnotationModel(LineAnnotation* annotation, QObject* parent)
    : AnnotationModel(annotation, parent)
{
    if (annotation) {
        connect(annotation, &LineAnnotation::lineChanged, this, &LineAnnotationModel::lineChanged);
        connect(annotation, &LineAnnotation::lineChanged, this, &AnnotationModel::readyChanged);
    }
    // Both ends are shown through the zoom, so one signal refreshes p1, p2 and their defined
    // flags.
    connect(this, &AnnotationModel::zoomChanged, this, &LineAnnotationModel::lineChanged);
    setViewUrl(QStringLiteral("qrc:/poi/qml/LineAnnotation.qml"));
}

const LineAnnotation* LineAnnotationModel::annotation() const
{
    return static_cast<const LineAnnotation*>(AnnotationModel::annotation());
}

LineAnnotation* LineAnnotationModel::annotation()
{
    return static_cast<LineAnnotation*>(AnnotationModel::annotation());
}

QPointF LineAnnotationModel::p1() const
{
    const LineAnnotation* line = annotation();
    return line ? toView(line->line().p1()) : QPointF();
}

QPointF LineAnnotationModel::p2() const
{
    const LineAnnotation* line = annotation();
    return line ? toView(line->line().p2()) : QPointF();
}

void LineAnnotationModel::setP1(const QPointF& point)
{
    // The other end is taken as stored, not through p2(), which gives view coordinates. An end not
    // yet placed thus stays exactly (0, 0) and still counts as undefined.
    if (LineAnnotation* line = annotation())
        line->setLine(QLineF(fromView(point), line->line().p2()));
}

void LineAnnotationModel::setP2(const QPointF& point)
{
    if (LineAnnotation* line = annotation())
        line->setLine(QLineF(line->line().p1(), fromView(point)));
}

bool LineAnnotationModel::p1Defined() const
{
    const LineAnnotation* line = annotation();
    return line && isDefined(line->line().p1());
}

bool LineAnnotationModel::p2Defined() const
{
    const LineAnnotation* line = annotation();
    return line && isDefined(line->line().p2());
}

} // namespace korv
