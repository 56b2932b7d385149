/*
 * Paints the camera tilt dial in the fixed 80 by 80 coordinates of its base class. The setters
 * store a value, signal and schedule a repaint; painting then layers disc, ticks, icon and, only
 * for a valid tilt, the pointer.
 */
#include "lumerisitems/CameraPitchDisplay.h"

#include <QPainter>
#include <QPolygonF>

namespace korv {

CameraPitchDisplay::CameraPitchDisplay(QQuickItem* parent)
    : Display(parent)
    , m_icon(QStringLiteral(":/icons/cam_pitch.png"))
    , m_tickPen(instrumentPen(1))
    , m_arcPen(instrumentPen(2))
{
}

CameraPitchDisplay::~CameraPitchDisplay() = default;

double CameraPitchDisplay::pitchDeg() const { return m_pitchDeg; }

void CameraPitchDisplay::setPitchDeg(double pitchDeg)
{
    m_pitchDeg = pitchDeg;
    emit modified();
    update();
}

bool CameraPitchDisplay::valid() const { return m_valid; }

void CameraPitchDisplay::setValid(bool valid)
{
    m_valid = valid;
    emit modified();
    update();
}

void CameraPitchDisplay::refresh() { update(); }

void CameraPitchDisplay::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    drawTicks(painter);

    painter->save();
    painter->translate(80, 40);
    // Puts the icon's right edge 5 pixels inside the item's right edge and centres it vertically.
    painter->translate(-m_icon.width() - 5, -(m_icon.height() / 2));
    painter->drawImage(QPointF(0, 0), m_icon);
    painter->restore();

    if (m_valid)
        drawArrow(painter, m_pitchDeg);
}

void CameraPitchDisplay::drawTicks(QPainter* painter)
{
    painter->save();
    painter->setPen(m_arcPen);
    painter->setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from 3 o'clock: start at 12, sweep
    // 180 through 9 to 6. The one-pixel inset keeps the two-pixel pen inside the item.
    painter->drawArc(QRectF(1, 1, 78, 78), 90 * 16, 180 * 16);
    painter->setPen(m_tickPen);
    painter->translate(40, 40);
    // Thirteen ticks span twelve steps of 15 degrees, 180 in all.
    for (int tick = 0; tick < 13; ++tick) {
        painter->drawLine(QPointF(0, 35), QPointF(0, 40));
        painter->rotate(15);
    }
    painter->restore();
}

void CameraPitchDisplay::drawArrow(QPainter* painter, double angle)
{
    static const QPolygonF triangle({{0, -30}, {-6, -3}, {6, -3}});
    painter->save();
    painter->translate(40, 40);
    // The triangle points up unrotated, so tilt 0 turns it by -90 to the left and tilt 90 leaves
    // it upright.
    painter->rotate(angle - 90);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_arrowBrush);
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace korv
