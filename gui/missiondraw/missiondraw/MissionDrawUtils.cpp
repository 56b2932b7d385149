/*
 * Paints the pieces an annotation is made of: line, marker and label. A caller first gets a
 * transform from setup() and hands it to each drawing call together with relative coordinates. The
 * transform moves positions only and is never set on the painter, which is why pen widths, tick
 * lengths and the font stay the same at any zoom. The marker and the label restore the painter's
 * state afterwards; the line leaves its white pen set.
 */
#include "MissionDrawUtils.h"

#include <QFont>
#include <QPainter>

namespace korv {

namespace {

// The square cap lengthens each end by half the pen width, so a tick from 15 to 25 covers 12.5 to
// 27.5 in black and 13.5 to 26.5 in white, which outlines its ends too.
QPen solidPen(const QColor& color, qreal width)
{
    return QPen(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void drawTicks(QPainter* painter)
{
    painter->drawLine(QLineF(0, 15, 0, 25));
    painter->drawLine(QLineF(0, -15, 0, -25));
    painter->drawLine(QLineF(15, 0, 25, 0));
    painter->drawLine(QLineF(-15, 0, -25, 0));
}

} // namespace

// The left factor applies first, so the zoom works on relative coordinates: at zoom 2 from the
// corner, 0.25 becomes 0.5 and then pixel 100 of a target 200 wide.
QTransform MissionDrawUtils::setup(QPainter* painter, const QSizeF size, const QTransform zoom)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    return zoom * QTransform::fromScale(size.width(), size.height());
}

void MissionDrawUtils::drawLine(QPainter* painter, const QLineF line, const QTransform transform)
{
    const QLineF mapped = transform.map(line);
    painter->setPen(solidPen(Qt::black, 4));
    painter->drawLine(mapped);
    painter->setPen(solidPen(Qt::white, 2));
    painter->drawLine(mapped);
}

void MissionDrawUtils::drawPoint(QPainter* painter, const QPointF point, const QTransform transform)
{
    painter->save();
    // Moving the origin to the mapped point lets the ticks use fixed pixel offsets around (0, 0).
    painter->translate(transform.map(point));
    painter->setPen(solidPen(Qt::black, 5));
    drawTicks(painter);
    painter->setPen(solidPen(Qt::white, 3));
    drawTicks(painter);
    painter->setPen(solidPen(Qt::white, 1));
    painter->drawLine(QLineF(-25, 0, 25, 0));
    painter->drawLine(QLineF(0, -25, 0, 25));
    painter->drawPoint(point);
    painter->restore();
}

QPolygonF MissionDrawUtils::drawText(QPainter* painter, const QString& text, const QPointF anchor, const Angle& angle,
                                     const QTransform transform)
{
    const qreal degrees = angle.value(deg);
    const QPointF mappedAnchor = transform.map(anchor);

    painter->save();
    QFont font{QString()};
    font.setPointSize(14);
    font.setWeight(QFont::Weight(600));
    font.setItalic(false);
    painter->setFont(font);
    painter->translate(mappedAnchor);
    // QPainter turns clockwise for positive angles, hence the sign change for a counter-clockwise
    // angle.
    painter->rotate(-degrees);

    QRectF rect = painter->boundingRect(QRectF(), Qt::AlignHCenter | Qt::AlignVCenter, text);
    // The centre sits one text height above the anchor, leaving a gap of half that height: a text
    // 20 high spans −30 to −10.
    rect.moveCenter(QPointF(0, -rect.height()));

    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(50, 50, 50, 180), Qt::SolidPattern));
    painter->drawRect(rect.adjusted(-3, -3, 3, 3));
    painter->setPen(solidPen(Qt::white, 3));
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter->restore();

    // Repeats the painter's translation and rotation to map the text rectangle. The 3-pixel margin
    // of the box is not part of the returned outline.
    const QTransform outline = QTransform().translate(mappedAnchor.x(), mappedAnchor.y()).rotate(-degrees, Qt::ZAxis);
    return outline.map(QPolygonF(rect));
}

} // namespace korv
