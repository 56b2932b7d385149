/*
 * Fills the bubble's body and pointer with one brush and no outline, and schedules a repaint when
 * the colour is set.
 */
#include "HelpBackground.h"

#include <QPainter>
#include <QPolygonF>

namespace korv {

HelpBackground::HelpBackground(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

QColor HelpBackground::color() const
{
    return m_color;
}

void HelpBackground::setColor(const QColor& color)
{
    m_color = color;
    emit colorChanged();
    update();
}

void HelpBackground::paint(QPainter* painter)
{
    const double w = width();
    const double h = height();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(m_color, Qt::SolidPattern));
    painter->drawRoundedRect(QRect(0, 0, static_cast<int>(w), static_cast<int>(h - 20)), 10, 10, Qt::AbsoluteSize);
    // In a 200 x 120 item the body ends at y 100, and this triangle runs from (90, 100) and (110,
    // 100) to its tip at (100, 120).
    painter->drawPolygon(QPolygonF({QPointF(w / 2 - 10, h - 20), QPointF(w / 2 + 10, h - 20), QPointF(w / 2, h)}));
    painter->restore();
}

} // namespace korv
