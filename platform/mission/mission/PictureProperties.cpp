/*
 * Holds the display settings of a picture and maps points between its pixels, the whole picture as
 * 0…1 and the zoomed view. Most setters go through assign, which compares, stores and then
 * signals. Both zoom setters work out an offset and pass it to setView, the one place besides
 * assignFrom that writes zoom and offset. The conversions read the image size, zoom and offset
 * afresh on each call, so results obtained earlier are outdated once one of these changes.
 */
#include "PictureProperties.h"

#include <cmath>

namespace korv {

namespace {

/// Stores `value` in `field` and emits `changed` of `object` when it differs.
template <typename T, typename Signal>
void assign(PictureProperties* object, T& field, const T& value, Signal changed)
{
    // Returning early on an equal value also ends loops between two objects that set each other
    // from their signals.
    if (field == value)
        return;
    field = value;
    emit(object->*changed)();
}

} // namespace

PictureProperties::PictureProperties(QObject* parent) : QObject(parent) {}

PictureProperties::~PictureProperties() = default;

// Copies field by field, because a QObject cannot be copied; a new setting has to be added here
// too. Whoever already listens to this object is not told, so call it before connecting a display.
void PictureProperties::assignFrom(const PictureProperties& other)
{
    m_imageSize = other.m_imageSize;
    m_pixelLength = other.m_pixelLength;
    m_undistorted = other.m_undistorted;
    m_contrast = other.m_contrast;
    m_brightness = other.m_brightness;
    m_thermalOverlay = other.m_thermalOverlay;
    m_thermalOpacity = other.m_thermalOpacity;
    m_thermalOffset = other.m_thermalOffset;
    m_zoom = other.m_zoom;
    m_offset = other.m_offset;
    m_distance = other.m_distance;
    m_hasThermal = other.m_hasThermal;
    m_colorMap = other.m_colorMap;
    m_hasThermalMinMax = other.m_hasThermalMinMax;
    m_videoMin = other.m_videoMin;
    m_videoMax = other.m_videoMax;
    m_min = other.m_min;
    m_max = other.m_max;
    m_sliderMin = other.m_sliderMin;
    m_sliderMax = other.m_sliderMax;
}

QPointF PictureProperties::toRelative(const QPointF& point) const
{
    // QSize counts as empty when either side is 0 or less, so the division below never meets a
    // zero. In a 4000×2000 picture the point (1000, 500) becomes (0.25, 0.25).
    const double width = m_imageSize.isEmpty() ? 1.0 : m_imageSize.width();
    const double height = m_imageSize.isEmpty() ? 1.0 : m_imageSize.height();
    return QPointF(point.x() / width, point.y() / height);
}

QPointF PictureProperties::fromRelative(const QPointF& point) const
{
    const double width = m_imageSize.isEmpty() ? 1.0 : m_imageSize.width();
    const double height = m_imageSize.isEmpty() ? 1.0 : m_imageSize.height();
    return QPointF(point.x() * width, point.y() * height);
}

QTransform PictureProperties::zoomTransform() const
{
    // QTransform applies the operation added last to the point first, so the offset is subtracted
    // before scaling. With zoom 2 and offset (0.25, 0.25), the point (0.5, 0.5) stays at (0.5,
    // 0.5); in the other order it would land at (0.75, 0.75).
    return QTransform().scale(m_zoom, m_zoom).translate(-m_offset.x(), -m_offset.y());
}

QPointF PictureProperties::convert(const QPointF& point, int action, int direction) const
{
    // Any direction other than Forward counts as backward.
    const bool forward = direction == Forward;
    switch (action) {
    case Relative:
        return forward ? toRelative(point) : fromRelative(point);
    case Zoom:
        return forward ? zoomTransform().map(point) : zoomTransform().inverted().map(point);
    case View:
        // Backward undoes the two steps in reverse order. With zoom 2, offset (0.25, 0.25) and a
        // 4000×2000 picture, the view point (0.5, 0.5) gives relative (0.5, 0.5) and then pixel
        // (2000, 1000). The inverse exists because the zoom is above 0.
        return forward ? zoomTransform().map(toRelative(point)) : fromRelative(zoomTransform().inverted().map(point));
    default:
        return point;
    }
}

QLineF PictureProperties::convert(const QLineF& line, int action, int direction) const
{
    // Converting the ends is enough, since these mappings only scale and shift and so keep lines
    // straight.
    return QLineF(convert(line.p1(), action, direction), convert(line.p2(), action, direction));
}

void PictureProperties::setImageSize(const QSize& size)
{
    assign(this, m_imageSize, size, &PictureProperties::imageSizeChanged);
}

void PictureProperties::setPixelLength(const Length& length)
{
    // Stored without comparison or signal.
    m_pixelLength = length;
}

void PictureProperties::setUndistorted(bool undistorted)
{
    assign(this, m_undistorted, undistorted, &PictureProperties::undistortionChanged);
}

void PictureProperties::setContrast(double contrast)
{
    assign(this, m_contrast, contrast, &PictureProperties::contrastChanged);
}

void PictureProperties::setBrightness(double brightness)
{
    assign(this, m_brightness, brightness, &PictureProperties::brightnessChanged);
}

void PictureProperties::setThermalOverlay(bool overlay)
{
    assign(this, m_thermalOverlay, overlay, &PictureProperties::thermalOverlayChanged);
}

void PictureProperties::setThermalOpacity(double opacity)
{
    assign(this, m_thermalOpacity, opacity, &PictureProperties::thermalOpacityChanged);
}

void PictureProperties::setThermalOffset(const QPointF& offset)
{
    // Compared by coordinate because QPointF's own == is approximate and could swallow a tiny
    // move.
    if (m_thermalOffset.x() == offset.x() && m_thermalOffset.y() == offset.y())
        return;
    m_thermalOffset = offset;
    emit thermalOffsetChanged();
}

void PictureProperties::setZoom(double zoom, const QPointF& anchor)
{
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return;
    // The anchor's present place in the view; the new offset solves (anchor - offset) * zoom =
    // shown. Going from zoom 1 and offset (0, 0) to zoom 2 at anchor (0.5, 0.5) gives the offset
    // (0.25, 0.25).
    const QPointF shown = (anchor - m_offset) * m_zoom;
    setView(zoom, anchor - shown / zoom);
}

void PictureProperties::setZoomCentre(double zoom, const QPointF& centre)
{
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return;
    // The view spans 1 / zoom of the picture, so half of that lies before the centre: zoom 4
    // around (0.5, 0.5) gives the offset 0.375 on both axes. The offset is not clamped, so a
    // centre near an edge shows space beyond the picture.
    setView(zoom, centre - QPointF(0.5, 0.5) / zoom);
}

void PictureProperties::setView(double zoom, const QPointF& offset)
{
    // Catches an anchor or centre that is not finite; zoom and offset then both keep their old
    // values.
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        return;
    if (zoom == m_zoom && offset.x() == m_offset.x() && offset.y() == m_offset.y())
        return;
    m_zoom = zoom;
    m_offset = offset;
    emit zoomChanged();
}

void PictureProperties::setDistance(const Length& distance)
{
    // The unit counts as well: the same distance given in another unit is stored and announced.
    if (distance == m_distance && distance.unit() == m_distance.unit())
        return;
    m_distance = distance;
    emit distanceChanged();
}

void PictureProperties::setHasThermal(bool hasThermal)
{
    assign(this, m_hasThermal, hasThermal, &PictureProperties::hasThermalChanged);
}

void PictureProperties::setThermalColorMap(ColorMap::Type colorMap)
{
    assign(this, m_colorMap, colorMap, &PictureProperties::thermalColorMapChanged);
}

void PictureProperties::setHasThermalMinMax(bool has)
{
    assign(this, m_hasThermalMinMax, has, &PictureProperties::hasThermalMinMaxChanged);
}

void PictureProperties::setThermalVideoMinMax(ushort min, ushort max)
{
    if (min == m_videoMin && max == m_videoMax)
        return;
    // Both ends are stored before the single signal, so a slot never sees a new minimum beside an
    // old maximum.
    m_videoMin = min;
    m_videoMax = max;
    emit thermalVideoMinMaxChanged();
}

void PictureProperties::setThermalMinMax(ushort min, ushort max)
{
    if (min == m_min && max == m_max)
        return;
    m_min = min;
    m_max = max;
    emit thermalMinMaxChanged();
}

void PictureProperties::setThermalSliderMin(ushort min)
{
    // The slider ends share their signal with setThermalMinMax, so a listener cannot tell which of
    // the values changed and has to read them all.
    assign(this, m_sliderMin, min, &PictureProperties::thermalMinMaxChanged);
}

void PictureProperties::setThermalSliderMax(ushort max)
{
    assign(this, m_sliderMax, max, &PictureProperties::thermalMinMaxChanged);
}

} // namespace korv
