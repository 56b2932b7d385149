/*
 * Reads point and line annotations into plain values, paints them, and remaps the colours of an
 * image. Constructing an AnnotationDrawing does all the reading: ends become relative coordinates
 * and the label becomes finished text, so draw() needs nothing but those values, a painter, a
 * target size and a zoom. The static draw functions build such a drawing per call and pass the
 * picture's own zoom, while drawing into an image passes an identity transform. Both therefore run
 * through the same painting code and differ only in that transform.
 */
#include "AnnotationGraphics.h"

#include "MissionDrawUtils.h"

#include <mission/Annotation.h>
#include <unitsview/MetricImperialModel.h>

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace korv {

namespace {

// Exactly (0, 0) means not placed, so the comparison is exact on purpose. One zero coordinate is
// still a place: (0, 40) counts as defined.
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

// The length and its uncertainty both go through this model, so they share unit and rounding: 200
// mm reads as 200 in metric and as 7.87 in imperial.
std::unique_ptr<MetricImperialModel<LengthDimension>> lengthModel(const Length& length)
{
    auto model = std::make_unique<MetricImperialModel<LengthDimension>>(length, mm, in);
    model->setPrecision(0, 0, 0, 2);
    return model;
}

} // namespace

AnnotationDrawing::AnnotationDrawing(const Annotation& annotation)
{
    // The class and the stored type must both match. Anything else leaves the members at their
    // defaults, and Kind::Nothing makes draw() return at once.
    if (const auto* point = qobject_cast<const PointAnnotation*>(&annotation);
        point && annotation.type() == Annotation::Point) {
        m_kind = Kind::Point;
        // Placement is judged on the stored point, not the converted one, because (0, 0) has its
        // special meaning in picture coordinates.
        m_firstPlaced = isDefined(point->position());
        const QPointF relative = toRelative(point, point->position());
        // Both ends hold the same point; for Kind::Point draw() reads only p1.
        m_line = QLineF(relative, relative);
        m_label = point->text();
    } else if (const auto* line = qobject_cast<const LineAnnotation*>(&annotation);
               line && annotation.type() == Annotation::Line) {
        m_kind = Kind::Line;
        const QLineF stored = line->line();
        m_line = QLineF(toRelative(line, stored.p1()), toRelative(line, stored.p2()));
        m_firstPlaced = isDefined(stored.p1());
        m_secondPlaced = isDefined(stored.p2());
        // Collecting the parts in a list puts the line break only between two existing parts, so a
        // text or a measurement alone gives no blank line.
        QStringList lines;
        if (!line->text().isEmpty())
            lines.append(line->text());
        const QString measurement = LineAnnotationGraphics::getMeasurement(line);
        if (!measurement.isEmpty())
            lines.append(measurement);
        m_label = lines.join(QLatin1Char('\n'));
    }
}

QPolygonF AnnotationDrawing::draw(QPainter* painter, const QSizeF size, const QTransform& zoom) const
{
    if (m_kind == Kind::Nothing)
        return QPolygonF();
    // The transform is only returned, not set on the painter, so each drawing call below has to be
    // given it.
    const QTransform transform = MissionDrawUtils::setup(painter, size, zoom);
    if (m_kind == Kind::Point) {
        if (!m_firstPlaced)
            return QPolygonF();
        MissionDrawUtils::drawPoint(painter, m_line.p1(), transform);
        if (m_label.isEmpty())
            return QPolygonF();
        return MissionDrawUtils::drawText(painter, m_label, m_line.p1(), Angle(0, deg, true), transform);
    }
    // The line goes first so that the markers lie on top of its ends.
    if (m_firstPlaced && m_secondPlaced)
        MissionDrawUtils::drawLine(painter, m_line, transform);
    if (m_firstPlaced)
        MissionDrawUtils::drawPoint(painter, m_line.p1(), transform);
    if (m_secondPlaced)
        MissionDrawUtils::drawPoint(painter, m_line.p2(), transform);
    if (!m_firstPlaced || !m_secondPlaced || m_label.isEmpty())
        return QPolygonF();
    // The angle is taken after mapping because a target that is not square changes the slope: a
    // relative line from (0, 0) to (0.5, 0.5) on 400 × 200 pixels falls at about 27°, not 45°.
    // Folding then goes in steps of 90°, so a line at 60° gets its label at −30° and a vertical
    // one gets it level.
    const Angle angle = Angle(transform.map(m_line).angle(), deg, true)
                            .normalizeCustom(Angle(-45, deg, true), Angle(45, deg, true));
    return MissionDrawUtils::drawText(painter, m_label, m_line.center(), angle, transform);
}

QPolygonF PointAnnotationGraphics::draw(const PointAnnotation* annotation, QPainter* painter, const QSizeF size)
{
    return AnnotationDrawing(*annotation).draw(painter, size, zoomOf(annotation));
}

QPolygonF LineAnnotationGraphics::draw(const LineAnnotation* annotation, QPainter* painter, const QSizeF size)
{
    return AnnotationDrawing(*annotation).draw(painter, size, zoomOf(annotation));
}

QString LineAnnotationGraphics::getMeasurement(const LineAnnotation* annotation)
{
    const Length length = annotation->lineLength();
    if (!annotation->isMeasured() || !length.isValid())
        return QString();
    // The floor takes over below 50 mm: a length of 20 mm would give 2 mm and gets 5 mm, while 200
    // mm keeps its 20 mm.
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
    QList<AnnotationDrawing> drawings;
    for (const Annotation* annotation : annotations) {
        // Null entries are dropped before the dereference. Annotations of other types do get a
        // drawing, but one that paints nothing.
        if (annotation)
            drawings.append(AnnotationDrawing(*annotation));
    }
    drawAnnotations(image, drawings);
}

void PictureGraphics::drawAnnotations(QImage& image, const QList<AnnotationDrawing>& annotations)
{
    // Returning here keeps a painter from being opened on a null image.
    if (image.isNull() || annotations.isEmpty())
        return;
    QPainter painter(&image);
    const QSizeF size(image.width(), image.height());
    // The image is the whole picture, whatever part of it the screen shows.
    const QTransform whole;
    // Later annotations paint over earlier ones, so the list order decides what stays visible
    // where they overlap.
    for (const AnnotationDrawing& annotation : annotations)
        annotation.draw(&painter, size, whole);
}

void PictureGraphics::adjustColours(QImage& image, double contrast, double brightness)
{
    // Both values are made finite before the table is built, since rounding NaN or infinity to an
    // int has no defined result.
    if (!std::isfinite(contrast))
        contrast = 1;
    if (!std::isfinite(brightness))
        brightness = 0;
    // Neutral values leave here, before the conversion below, so such an image also keeps its
    // format.
    if (image.isNull() || (contrast == 1 && brightness == 0))
        return;
    // One table serves all three colour channels, so the formula runs 256 times rather than per
    // pixel. With contrast 2 and brightness 10, 100 becomes 82, and 200 would become 282 and is
    // held at 255.
    std::array<uchar, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = uchar(std::clamp(qRound(contrast * (c - 128) + 128 + brightness), 0, 255));
    // Four bytes a pixel, whatever their order: alpha is where the format
    // keeps it, and premultiplied colours are adjusted unpremultiplied.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    for (int y = 0; y < image.height(); ++y) {
        // The non-const scanLine() detaches an image whose pixels are shared, so other copies of
        // it keep their old colours.
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++pixel) {
            const QRgb rgb = *pixel;
            *pixel = qRgba(table[size_t(qRed(rgb))], table[size_t(qGreen(rgb))], table[size_t(qBlue(rgb))], qAlpha(rgb));
        }
    }
}

} // namespace korv
