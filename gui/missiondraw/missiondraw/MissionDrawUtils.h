#pragma once

#include <missiondraw/missiondraw_export.h>

#include <units/Angle.h>

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class QPainter;

namespace korv {

/// The drawing primitives of annotations: a white line with a black
/// outline, a crosshair marker and a label box. Widths and sizes are in
/// pixels of the target and do not scale with the zoom.
class MISSIONDRAW_EXPORT MissionDrawUtils
{
public:
    MissionDrawUtils() = delete;

    /// Turns antialiasing on and returns `zoom` followed by a scaling by the
    /// size: picture-relative coordinates (0…1) to pixels of the target.
    static QTransform setup(QPainter* painter, const QSizeF size, const QTransform zoom);
    /// The mapped line, black 4 px wide under white 2 px wide.
    static void drawLine(QPainter* painter, const QLineF line, const QTransform transform);
    /// A crosshair around the mapped point: ticks 15 to 25 px from the
    /// centre (black 5 px under white 3 px) and a white 1 px cross of 25 px.
    static void drawPoint(QPainter* painter, const QPointF point, const QTransform transform);
    /// A label box (rgba 50, 50, 50, 180, 3 px around the text) centred above
    /// the mapped anchor, rotated by `angle` (counter-clockwise), with the
    /// text in white. Returns the text's rectangle as a polygon in the
    /// painter's coordinates.
    static QPolygonF drawText(QPainter* painter, const QString& text, const QPointF anchor, const Angle& angle,
                              const QTransform transform);
};

} // namespace korv
