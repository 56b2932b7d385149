/*
 * Supplies what the round instruments share: size, colour, disc, pen and a default arrow.
 * Subclasses call the drawing helpers from their own paint.
 */
#include "lumerisitems/Display.h"

#include <QPainter>
#include <QPolygonF>

namespace korv {

Display::Display(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_backgroundBrush(QColor(0x444444), Qt::SolidPattern)
    , m_arrowBrush(QColor(), Qt::SolidPattern)
{
    // The drawing code uses fixed coordinates around (40, 40), so resizing the item does not scale
    // the dial.
    setWidth(80);
    setHeight(80);
    connect(this, &Display::colorChanged, this, &Display::repaint);
}

Display::~Display() = default;

QColor Display::color() const { return m_color; }

void Display::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The brush must have the new colour before the signal, which leads to the repaint.
    m_arrowBrush.setColor(color);
    emit colorChanged();
}

void Display::repaint() { update(); }

void Display::drawBackground(QPainter* painter) const
{
    QColor background = m_backgroundBrush.color();
    // Works on a copy, so the member brush stays opaque.
    background.setAlphaF(0.2f);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawEllipse(QRectF(0, 0, 80, 80));
    painter->restore();
}

QPen Display::instrumentPen(qreal width)
{
    return QPen(QBrush(Qt::white), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void Display::drawArrow(QPainter* painter, double angle)
{
    // The tip is at the top and the third point, at y 10.5, forms the notch.
    static const QPolygonF arrow({{0.5, -30.5}, {-21.5, 23.5}, {0.5, 10.5}, {22.5, 23.5}});
    painter->save();
    painter->translate(40, 40);
    painter->rotate(angle);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_arrowBrush);
    painter->drawPolygon(arrow, Qt::OddEvenFill);
    painter->restore();
}

} // namespace korv
