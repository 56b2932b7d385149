#pragma once

#include <mission/Criticality.h>
#include <mission/mission_export.h>

#include <units/Length.h>

#include <QLineF>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QTransform>

namespace korv {

/// The display settings of one picture: image adjustments, undistortion,
/// zoom, the thermal overlay and its ranges, and the geometry needed to
/// move points between the coordinate systems of a picture.
///
/// Coordinate systems:
/// - picture coordinates: pixels of the picture (its `imageSize`); this is
///   how annotations store their geometry;
/// - relative coordinates: the whole picture as 0…1 in x and y
///   (x / width, y / height), whatever the zoom;
/// - view coordinates: the zoomed part of the picture that is shown, as
///   0…1 of the view. With zoom z and offset o (the relative picture point
///   shown at the view's top-left corner), view = (relative - o) * z.
///   `zoomTransform` is that mapping from relative to view coordinates.
///
/// `convert` moves a point (or both ends of a line) between them:
///
/// | action | direction `Forward` (0) | direction `Backward` (1) |
/// |---|---|---|
/// | `Relative` (1) | picture → relative | relative → picture |
/// | `Zoom` (2) | relative → view | view → relative |
/// | `View` (3) | picture → view | view → picture |
///
/// Any other action leaves the point as it is. An empty image size counts
/// as 1×1. Undistortion is a display setting only here: it moves no point.
///
/// Setters store the value and emit their signal only when it changes.
class MISSION_EXPORT PictureProperties : public QObject
{
    Q_OBJECT

public:
    enum ConversionAction {
        Identity = 0,
        Relative = 1,
        Zoom = 2,
        View = 3,
    };
    enum ConversionDirection {
        Forward = 0,
        Backward = 1,
    };

    explicit PictureProperties(QObject* parent = nullptr);
    ~PictureProperties() override;

    /// Takes every setting of `other`, zoom and offset included, and emits
    /// nothing: for pictures that are being made (copies, loaded pictures).
    void assignFrom(const PictureProperties& other);

    QPointF convert(const QPointF& point, int action, int direction) const;
    QLineF convert(const QLineF& line, int action, int direction) const;
    /// From relative to view coordinates: (relative - offset) * zoom.
    QTransform zoomTransform() const;

    /// The picture's size in pixels.
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize& size);
    /// The length that one picture pixel covers in the scene; invalid when
    /// unknown. Line annotations measure with it.
    Length pixelLength() const { return m_pixelLength; }
    void setPixelLength(const Length& length);

    bool isUndistorted() const { return m_undistorted; }
    void setUndistorted(bool undistorted);
    double contrast() const { return m_contrast; }
    void setContrast(double contrast);
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    bool hasThermalOverlay() const { return m_thermalOverlay; }
    void setThermalOverlay(bool overlay);
    double thermalOpacity() const { return m_thermalOpacity; }
    void setThermalOpacity(double opacity);
    QPointF thermalOffset() const { return m_thermalOffset; }
    void setThermalOffset(const QPointF& offset);

    /// The zoom factor (1: the whole picture) and the offset (see above).
    double zoom() const { return m_zoom; }
    QPointF offset() const { return m_offset; }
    /// Sets the zoom so that the relative picture point `anchor` stays where
    /// it is shown: with the current offset as anchor the top-left corner
    /// stays. A zoom that is not a finite number above 0 is ignored. Emits
    /// `zoomChanged` once when zoom or offset changed.
    void setZoom(double zoom, const QPointF& anchor);
    /// Sets the zoom and shows the relative picture point `centre` in the
    /// middle of the view (the offset becomes centre - (0.5, 0.5) / zoom), so
    /// that at an unchanged zoom it moves the view. Checked and announced as
    /// `setZoom`.
    void setZoomCentre(double zoom, const QPointF& centre);

    /// The distance from the camera to the scene; invalid when unknown.
    Length distance() const { return m_distance; }
    void setDistance(const Length& distance);

    bool hasThermal() const { return m_hasThermal; }
    void setHasThermal(bool hasThermal);
    ColorMap::Type thermalColorMap() const { return m_colorMap; }
    void setThermalColorMap(ColorMap::Type colorMap);
    bool hasThermalMinMax() const { return m_hasThermalMinMax; }
    void setHasThermalMinMax(bool has);
    ushort thermalVideoMin() const { return m_videoMin; }
    ushort thermalVideoMax() const { return m_videoMax; }
    void setThermalVideoMinMax(ushort min, ushort max);
    ushort thermalMin() const { return m_min; }
    ushort thermalMax() const { return m_max; }
    void setThermalMinMax(ushort min, ushort max);
    ushort thermalSliderMin() const { return m_sliderMin; }
    void setThermalSliderMin(ushort min);
    ushort thermalSliderMax() const { return m_sliderMax; }
    void setThermalSliderMax(ushort max);

signals:
    void undistortionChanged();
    void contrastChanged();
    void brightnessChanged();
    void thermalOverlayChanged();
    void thermalOpacityChanged();
    void thermalOffsetChanged();
    void zoomChanged();
    void distanceChanged();
    void hasThermalChanged();
    void thermalColorMapChanged();
    void hasThermalMinMaxChanged();
    void thermalMinMaxChanged();
    void thermalVideoMinMaxChanged();
    void imageSizeChanged();

private:
    // Stores a finite zoom above 0 and a finite offset; `zoomChanged` when
    // either changed.
    void setView(double zoom, const QPointF& offset);
    QPointF toRelative(const QPointF& point) const;
    QPointF fromRelative(const QPointF& point) const;

    QSize m_imageSize;
    Length m_pixelLength;
    bool m_undistorted = false;
    double m_contrast = 1.0;
    double m_brightness = 0.0;
    bool m_thermalOverlay = false;
    double m_thermalOpacity = 0.5;
    QPointF m_thermalOffset;
    double m_zoom = 1.0;
    QPointF m_offset;
    Length m_distance;
    bool m_hasThermal = false;
    ColorMap::Type m_colorMap = ColorMap::Grayscale;
    bool m_hasThermalMinMax = false;
    ushort m_videoMin = 0;
    ushort m_videoMax = 65535;
    ushort m_min = 0;
    ushort m_max = 65535;
    ushort m_sliderMin = 0;
    ushort m_sliderMax = 65535;
};

} // namespace korv
