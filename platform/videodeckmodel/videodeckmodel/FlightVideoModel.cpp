/*
 * Blends a colour-mapped thermal video into the picture of a colour video player. The setters
 * store a value, signal the change and, where it affects the drawn thermal layer, invalidate the
 * frame. For a time in seconds, pictureChanges, tracksAt and overlay look up the thermal frame by
 * the same keyAt call, so the change test, the listed frame and the painted frame agree. The
 * overlay paints into the picture it is given and returns the rectangle of it to view. While the
 * display mode is not Both, these three leave the thermal track out.
 */
#include "videodeckmodel/FlightVideoModel.h"

#include "videodeckmodel/ImageMat_p.h"
#include "videodeckmodel/Logging_p.h"
#include "videodeckmodel/Setters_p.h"
#include "videodeckmodel/VideoTrack_p.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace korv {

namespace {

using Rgb = std::array<double, 3>;
using Stops = std::array<Rgb, 5>;

// Each map's colours at 0, 1/4, 1/2, 3/4 and 1.
const Stops& stopsOf(FlightVideoModel::ColorMap map)
{
    static const Stops ironBow = {{{0, 0, 0}, {90, 0, 150}, {220, 40, 60}, {255, 170, 0}, {255, 255, 255}}};
    static const Stops rainBow = {{{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}}};
    static const Stops greyScale = {{{0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {191, 191, 191}, {255, 255, 255}}};
    switch (map) {
    case FlightVideoModel::RainBow:
        return rainBow;
    case FlightVideoModel::GreyScale:
        return greyScale;
    case FlightVideoModel::IronBow:
        break;
    }
    // IronBow leaves the switch to get here, and so would a value outside the enum.
    return ironBow;
}

// Interpolates linearly between the two stops around v, which is first held within 0 and 1. With
// ironBow, v = 0.3 gives at = 1.2, so i = 1 and f = 0.2: a fifth of the way from (90, 0, 150) to
// (220, 40, 60), which is (116, 8, 132).
cv::Vec3b colourAt(const Stops& stops, double v)
{
    const double at = std::clamp(v, 0.0, 1.0) * 4;
    // Capped at 3 because stops[i + 1] is read: v = 1 gives at = 4, hence i = 3 and f = 1, exactly
    // the last stop.
    const int i = std::min(3, static_cast<int>(at));
    const double f = at - i;
    cv::Vec3b colour;
    for (int c = 0; c < 3; ++c)
        colour[c] = cv::saturate_cast<uchar>(stops[i][c] + f * (stops[i + 1][c] - stops[i][c]));
    return colour;
}

// The largest rectangle of the aspect ratio (width / height) inside the
// area, centred on it.
QRect coverOf(const QRect& area, double aspect)
{
    // The side that is too long for the aspect is shortened. An area of 1350 × 1080 at 16:9 keeps
    // its width and gets the height 759.375, so the result starts 160 pixels down and is 759 high.
    double w = area.width();
    double h = area.height();
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    const QRectF inner(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    // Position and size are rounded separately, which can push an edge past the area; the
    // intersection cuts that off.
    return QRect(qRound(inner.x()), qRound(inner.y()), std::max(1, qRound(w)), std::max(1, qRound(h)))
        .intersected(area);
}

} // namespace

// The track starts as an empty object rather than null, because m_thermal is dereferenced without
// a null check.
FlightVideoModel::FlightVideoModel(QObject* parent)
    : VideoModel(parent)
    , m_thermal(std::make_shared<VideoTrack>())
{
}

FlightVideoModel::~FlightVideoModel() = default;

void FlightVideoModel::setRgb(const QStringList& paths)
{
    setColourFiles(paths);
}

void FlightVideoModel::setThermal(const QStringList& paths)
{
    if (paths == m_thermalPaths)
        return;
    m_thermalPaths = paths;
    // Each accepted call takes a new number. A reading that finishes after a later call finds a
    // different number and is dropped, so slow old files can't replace newer ones. Until the
    // reading is done, the former track stays in use.
    const quint64 set = ++m_thermalSets;
    readTrack(paths, [this, set](const std::shared_ptr<VideoTrack>& track) {
        if (set != m_thermalSets)
            return;
        m_thermal = track;
        thermalChanged();
    });
}

void FlightVideoModel::setDisplayMode(DisplayMode mode)
{
    if (mode != RgbOnly && mode != Both) {
        qCWarning(videoDeckModelLog) << "Refused the display mode" << int(mode);
        return;
    }
    if (store(m_displayMode, mode)) {
        emit displayModeChanged();
        // Not thermalChanged(), which does nothing once the mode is RgbOnly: the thermal layer
        // would then stay on the picture after being switched off.
        invalidateFrame();
    }
}

void FlightVideoModel::setThermalOpaque(bool opaque)
{
    if (store(m_thermalOpaque, opaque)) {
        emit thermalOpaqueChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setThermalFullScreen(bool fullScreen)
{
    if (store(m_thermalFullScreen, fullScreen)) {
        emit thermalFullScreenChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setXOffset(double offset)
{
    if (storeFinite(m_xOffset, offset, "thermal x offset")) {
        emit xOffsetChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setYOffset(double offset)
{
    if (storeFinite(m_yOffset, offset, "thermal y offset")) {
        emit yOffsetChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setThermalColorMap(ColorMap colorMap)
{
    if (colorMap != IronBow && colorMap != RainBow && colorMap != GreyScale) {
        qCWarning(videoDeckModelLog) << "Refused the colour map" << int(colorMap);
        return;
    }
    if (store(m_colorMap, colorMap)) {
        emit thermalColorMapChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setHasThermalMinMax(bool has)
{
    if (store(m_hasThermalMinMax, has)) {
        emit hasThermalMinMaxChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setThermalMinMax(quint16 min, quint16 max)
{
    bool changed = store(m_thermalMin, min);
    // The call to store stands left of the ||, so the maximum is stored even when the minimum has
    // already changed.
    changed = store(m_thermalMax, max) || changed;
    if (changed) {
        emit thermalMinMaxChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setThermalVideoMinMax(quint16 min, quint16 max)
{
    bool changed = store(m_thermalVideoMin, min);
    changed = store(m_thermalVideoMax, max) || changed;
    // The frame stays valid, since the overlay doesn't use the whole video's range.
    if (changed)
        emit thermalVideoMinMaxChanged();
}

void FlightVideoModel::setDenormalizeThermalFrames(bool denormalize)
{
    if (store(m_denormalize, denormalize)) {
        emit denormalizeThermalFramesChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setThermalSliderFrom(double value)
{
    if (storeFinite(m_sliderFrom, value, "thermal slider bound")) {
        emit thermalSliderFromChanged();
        thermalChanged();
    }
}

void FlightVideoModel::setThermalSliderTo(double value)
{
    if (storeFinite(m_sliderTo, value, "thermal slider bound")) {
        emit thermalSliderToChanged();
        thermalChanged();
    }
}

void FlightVideoModel::thermalChanged()
{
    if (m_displayMode == Both)
        invalidateFrame();
}

bool FlightVideoModel::pictureChanges(double from, double to) const
{
    return VideoModel::pictureChanges(from, to) ||
           (m_displayMode == Both && m_thermal->keyAt(from) != m_thermal->keyAt(to));
}

void FlightVideoModel::tracksAt(double seconds, std::vector<TrackFrame>& frames) const
{
    VideoModel::tracksAt(seconds, frames);
    if (m_displayMode == Both)
        frames.push_back({m_thermal, m_thermal->keyAt(seconds)});
}

QRect FlightVideoModel::overlay(QImage& picture, double seconds)
{
    const QRect whole = picture.rect();
    if (m_displayMode != Both)
        return whole;
    const cv::Mat decoded = m_thermal->frame(m_thermal->keyAt(seconds));
    // Without a usable thermal frame the colour picture stays as it is and is viewed whole, even
    // with thermalFullScreen on.
    if (decoded.empty() || decoded.type() != CV_8UC3)
        return whole;

    // Where the thermal picture lies on the colour picture.
    const double scale = std::min(double(whole.width()) / decoded.cols, double(whole.height()) / decoded.rows);
    // A 640 × 512 frame on a 1920 × 1080 picture gets the scale min(3, 2.109), so it becomes 1350
    // × 1080. Centred, its left edge is at 285; an x offset of 0.1 moves it by 192 to 477.
    const double w = decoded.cols * scale;
    const double h = decoded.rows * scale;
    const QRect placed(qRound((whole.width() - w) / 2 + m_xOffset * whole.width()),
                       qRound((whole.height() - h) / 2 + m_yOffset * whole.height()), std::max(1, qRound(w)),
                       std::max(1, qRound(h)));
    const QRect visible = placed.intersected(whole);
    // An offset can move the layer wholly off the picture, which leaves nothing to draw or to
    // narrow the view to.
    if (visible.isEmpty())
        return whole;

    // The colour of each grey value.
    const Stops& stops = stopsOf(m_colorMap);
    const bool raw = m_denormalize && m_hasThermalMinMax;
    const double span = m_sliderTo - m_sliderFrom;
    cv::Mat lut(1, 256, CV_8UC3);
    for (int g = 0; g < 256; ++g) {
        double v = g / 255.0;
        if (raw) {
            const double value = m_thermalMin + v * (double(m_thermalMax) - m_thermalMin);
            // With a frame range of 1000 to 3000, g = 51 stands for the raw value 1400, which a
            // slider from 1000 to 2000 puts at 0.4. Values beyond the slider are clamped in
            // colourAt. If the bounds are swapped, the span is negative and the map runs
            // backwards.
            v = span != 0 ? (value - m_sliderFrom) / span : (value >= m_sliderFrom ? 1 : 0);
        }
        lut.at<cv::Vec3b>(0, g) = colourAt(stops, v);
    }

    // Coloured at the thermal camera's size, then scaled.
    cv::Mat grey;
    cv::cvtColor(decoded, grey, cv::COLOR_BGR2GRAY);
    cv::Mat coloured;
    // The grey value is repeated in three channels because cv::LUT looks up each channel in the
    // matching channel of the table.
    cv::cvtColor(grey, coloured, cv::COLOR_GRAY2RGB);
    cv::LUT(coloured, lut, coloured);
    if (picture.format() == QImage::Format_RGBX8888)
        cv::cvtColor(coloured, coloured, cv::COLOR_RGB2RGBA);
    cv::Mat scaled;
    cv::resize(coloured, scaled, cv::Size(placed.width(), placed.height()), 0, 0, cv::INTER_LINEAR);
    // Cuts out the part of the layer that lies on the picture: if placed starts at x = -100, the
    // first 100 columns are skipped.
    const cv::Mat layer =
        scaled(cv::Rect(visible.x() - placed.x(), visible.y() - placed.y(), visible.width(), visible.height()));
    cv::Mat under = matOf(picture)(cv::Rect(visible.x(), visible.y(), visible.width(), visible.height()));
    // Both matrices need the same size and channel count, hence the conversion to RGBA above. With
    // a different type, copyTo would give under new storage and the layer would not reach the
    // picture.
    if (m_thermalOpaque)
        layer.copyTo(under);
    else
        cv::addWeighted(under, 0.5, layer, 0.5, 0, under);

    if (m_thermalFullScreen)
        return coverOf(visible, double(whole.width()) / whole.height());
    return whole;
}

} // namespace korv
