/*
 * Paints a value as a pie: a circle outline with a filled sector for the percentage. The setters
 * ignore an unchanged value and otherwise emit a signal, which the constructor connects to the
 * repaint request; painting then reads the stored value and colour.
 */
#include "Camembert.h"

#include <QPainter>

#include <algorithm>

namespace korv {

Camembert::Camembert(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &Camembert::valueModified, this, &Camembert::refresh);
    connect(this, &Camembert::colorModified, this, &Camembert::refresh);
}

double Camembert::value() const
{
    return m_value;
}

void Camembert::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueModified();
}

QColor Camembert::color() const
{
    return m_color;
}

void Camembert::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorModified();
}

void Camembert::refresh()
{
    update();
}

void Camembert::paint(QPainter* painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double side = std::min(width(), height());
    // The 2 pixel inset leaves room for the outline's pen. An item of 100 x 60 gives side 60, left
    // 22, top 2 and size 56.
    const int left = static_cast<int>(2 + (width() - side) / 2);
    const int top = static_cast<int>(2 + (height() - side) / 2);
    const int size = static_cast<int>(side - 4);
    const QRect square(left, top, size, size);

    painter->setPen(QPen(m_color, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(square);

    const double v = m_value > 100 ? 0.0 : m_value;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(m_color, Qt::SolidPattern));
    // Angles are in sixteenths of a degree, from 12 o'clock and clockwise when negative: 25 gives
    // -1440, a quarter turn.
    painter->drawPie(square, 90 * 16, static_cast<int>(-(v / 100 * 360 * 16)));
    painter->restore();
}

} // namespace korv
