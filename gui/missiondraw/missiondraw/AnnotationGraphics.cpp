#include "AnnotationGraphics.h"

#include "MissionDrawUtils.h"

#include <mission/Annotation.h>
#include <unitsview/MetricImperialModel.h>

#include <QPainter>
#include <QStringList>

#include <memory>

namespace korv {

namespace {

bool isDefined(const QPointF& point)
{
    return point.x() != 0.0 || point.y() != 0.0;
}

QTransform zoomOf(const Annotation* annotation)
{
    const PictureProperties* properties = annotation->pictureProperties();
    return properties ? properties->zoomTransform() : QTransform();
}

QPointF toRelative(const Annotation* annotation, const QPointF& point)
{
    const PictureProperties* properties = annotation->pictureProperties();
    return properties ? properties->convert(point, PictureProperties::Relative, PictureProperties::Forward) : point;
}

std::unique_ptr<MetricImperialModel<LengthDimension>> lengthModel(const Length& length)
{
    auto model = std::make_unique<MetricImperialModel<LengthDimension>>(length, mm, in);
    model->setPrecision(0, 0, 0, 2);
    return model;
}

// The drawings over a target of `size` pixels that shows the picture through
// `zoom` (relative picture coordinates to view coordinates).
QPolygonF drawPointOver(const PointAnnotation* annotation, QPainter* painter, const QSizeF size, const QTransform& zoom)
{
    const QTransform transform = MissionDrawUtils::setup(painter, size, zoom);
    if (!isDefined(annotation->position()))
        return QPolygonF();
    const QPointF point = toRelative(annotation, annotation->position());
    MissionDrawUtils::drawPoint(painter, point, transform);
    if (annotation->text().isEmpty())
        return QPolygonF();
    return MissionDrawUtils::drawText(painter, annotation->text(), point, Angle(0, deg, true), transform);
}

QPolygonF drawLineOver(const LineAnnotation* annotation, QPainter* painter, const QSizeF size, const QTransform& zoom)
{
    const QTransform transform = MissionDrawUtils::setup(painter, size, zoom);
    const QLineF stored = annotation->line();
    const QLineF line(toRelative(annotation, stored.p1()), toRelative(annotation, stored.p2()));
    const bool p1 = isDefined(stored.p1());
    const bool p2 = isDefined(stored.p2());
    if (p1 && p2)
        MissionDrawUtils::drawLine(painter, line, transform);
    if (p1)
        MissionDrawUtils::drawPoint(painter, line.p1(), transform);
    if (p2)
        MissionDrawUtils::drawPoint(painter, line.p2(), transform);
    if (!p1 || !p2)
        return QPolygonF();

    QStringList lines;
    if (!annotation->text().isEmpty())
        lines.append(annotation->text());
    const QString measurement = LineAnnotationGraphics::getMeasurement(annotation);
    if (!measurement.isEmpty())
        lines.append(measurement);
    if (lines.isEmpty())
        return QPolygonF();
    const Angle angle = Angle(transform.map(line).angle(), deg, true)
                            .normalizeCustom(Angle(-45, deg, true), Angle(45, deg, true));
    return MissionDrawUtils::drawText(painter, lines.join(QLatin1Char('\n')), line.center(), angle, transform);
}

} // namespace

QPolygonF PointAnnotationGraphics::draw(const PointAnnotation* annotation, QPainter* painter, const QSizeF size)
{
    return drawPointOver(annotation, painter, size, zoomOf(annotation));
}

QPolygonF LineAnnotationGraphics::draw(const LineAnnotation* annotation, QPainter* painter, const QSizeF size)
{
    return drawLineOver(annotation, painter, size, zoomOf(annotation));
}

QString LineAnnotationGraphics::getMeasurement(const LineAnnotation* annotation)
{
    const Length length = annotation->lineLength();
    if (!annotation->isMeasured() || !length.isValid())
        return QString();
    Length uncertainty(length.value() / 10.0, length.unit(), true);
    const Length least(5, mm, true);
    if (uncertainty < least)
        uncertainty = least;
    const auto lengthText = lengthModel(length);
    const auto uncertaintyText = lengthModel(uncertainty);
    return QStringLiteral("%1 ±%2 %3").arg(lengthText->text(false), uncertaintyText->text(false), lengthText->unit());
}

void PictureGraphics::drawAnnotations(QImage& image, const QList<Annotation*>& annotations)
{
    QPainter painter(&image);
    const QSizeF size(image.width(), image.height());
    // The image is the whole picture, whatever part of it the screen shows.
    const QTransform whole;
    for (const Annotation* annotation : annotations) {
        if (!annotation)
            continue;
        if (annotation->type() == Annotation::Point) {
            if (const auto* point = qobject_cast<const PointAnnotation*>(annotation))
                drawPointOver(point, &painter, size, whole);
        } else if (annotation->type() == Annotation::Line) {
            if (const auto* line = qobject_cast<const LineAnnotation*>(annotation))
                drawLineOver(line, &painter, size, whole);
        }
    }
}

} // namespace korv
