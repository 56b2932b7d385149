/*
 * Paints the heading dial: a changed property signals and schedules a repaint, which draws disc
 * and ticks, then the base class's arrow on top when the heading is valid.
 */
#include "lumerisitems/CompassDisplay.h"

#include <QPainter>

namespace korv {

CompassDisplay::CompassDisplay(QQuickItem* parent)
    : Display(parent)
    , m_tickPen(instrumentPen(1))
{
}

CompassDisplay::~CompassDisplay() = default;

double CompassDisplay::headingDeg() const { return m_headingDeg; }

void CompassDisplay::setHeadingDeg(double headingDeg)
{
    m_headingDeg = headingDeg;
    emit modified();
    update();
}

bool CompassDisplay::valid() const { return m_valid; }

void CompassDisplay::setValid(bool valid)
{
    m_valid = valid;
    emit modified();
    update();
}

void CompassDisplay::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    drawTicks(painter);
    if (m_valid)
        drawArrow(painter, m_headingDeg);
}

void CompassDisplay::drawTicks(QPainter* painter)
{
    painter->save();
    painter->setPen(m_tickPen);
    painter->translate(40, 40);
    // Starts at 6 o'clock and turns clockwise; eight steps of 45 degrees close the circle without
    // doubling a tick.
    for (int tick = 0; tick < 8; ++tick) {
        painter->drawLine(QPointF(0, 35), QPointF(0, 40));
        painter->rotate(45);
    }
    painter->restore();
}

} // namespace korv
