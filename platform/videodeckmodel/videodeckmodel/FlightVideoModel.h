#pragma once

#include <videodeckmodel/VideoModel.h>
#include <videodeckmodel/videodeckmodel_export.h>

#include <QtGlobal>

namespace korv {

/// The video player of an opened flight: the colour video files (`setRgb`)
/// and a thermal video on the same clock (`setThermal`), which the display
/// mode `Both` draws over the colour picture, coloured by a colour map.
///
/// The thermal video holds grey frames, each normalised from the camera's
/// raw range of that frame (`thermalMin` to `thermalMax`, which the flight's
/// model hands in for the current position; the whole video's range is
/// `thermalVideoMin` to `thermalVideoMax`, 0 to 65535 until set). Its frame at
/// time t is frame floor(t × rate), and none past its end. A grey value g
/// (0 to 255) gets the colour of the map at
/// - g / 255, while `denormalizeThermalFrames` is off or no range is known
///   (`hasThermalMinMax` false): each frame spans the whole map;
/// - otherwise (r − `thermalSliderFrom`) / (`thermalSliderTo` −
///   `thermalSliderFrom`), held within 0 and 1, where r = `thermalMin` + g /
///   255 × (`thermalMax` − `thermalMin`) is the raw value: every frame on the
///   slider's scale (with equal bounds, values from the bound on take the
///   map's end).
///
/// The colour maps are linear between these stops (at 0, 1/4, 1/2, 3/4, 1):
/// - `IronBow`: black (0, 0, 0), indigo (90, 0, 150), crimson (220, 40, 60),
///   orange (255, 170, 0), white (255, 255, 255);
/// - `RainBow`: blue (0, 0, 255), cyan (0, 255, 255), green (0, 255, 0),
///   yellow (255, 255, 0), red (255, 0, 0);
/// - `GreyScale`: black (0, 0, 0) to white (255, 255, 255).
///
/// Placement: the thermal picture, coloured at its own size, keeps its
/// aspect ratio, is scaled to fit into the colour picture and centred, then
/// moved by `xOffset` × the picture's width and `yOffset` × its height (right
/// and down for positive offsets). It is drawn opaque (`thermalOpaque`) or at
/// half opacity over the colour picture.
/// With `thermalFullScreen`, the view narrows to the largest part of the
/// visible thermal layer that has the picture's aspect ratio, centred on it,
/// so the thermal layer fills the picture; the zoom then applies within it.
class VIDEODECKMODEL_EXPORT FlightVideoModel : public VideoModel
{
    Q_OBJECT
    Q_PROPERTY(DisplayMode displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(bool thermalOpaque READ thermalOpaque WRITE setThermalOpaque NOTIFY thermalOpaqueChanged)
    Q_PROPERTY(bool thermalFullScreen READ thermalFullScreen WRITE setThermalFullScreen NOTIFY thermalFullScreenChanged)
    Q_PROPERTY(double xOffset READ xOffset WRITE setXOffset NOTIFY xOffsetChanged)
    Q_PROPERTY(double yOffset READ yOffset WRITE setYOffset NOTIFY yOffsetChanged)
    Q_PROPERTY(ColorMap thermalColorMap READ thermalColorMap WRITE setThermalColorMap NOTIFY thermalColorMapChanged)
    Q_PROPERTY(bool hasThermalMinMax READ hasThermalMinMax NOTIFY hasThermalMinMaxChanged)
    Q_PROPERTY(int thermalMin READ thermalMin NOTIFY thermalMinMaxChanged)
    Q_PROPERTY(int thermalMax READ thermalMax NOTIFY thermalMinMaxChanged)
    Q_PROPERTY(int thermalVideoMin READ thermalVideoMin NOTIFY thermalVideoMinMaxChanged)
    Q_PROPERTY(int thermalVideoMax READ thermalVideoMax NOTIFY thermalVideoMinMaxChanged)
    Q_PROPERTY(bool denormalizeThermalFrames READ denormalizeThermalFrames WRITE setDenormalizeThermalFrames NOTIFY
                   denormalizeThermalFramesChanged)
    Q_PROPERTY(double thermalSliderFrom READ thermalSliderFrom WRITE setThermalSliderFrom NOTIFY
                   thermalSliderFromChanged)
    Q_PROPERTY(double thermalSliderTo READ thermalSliderTo WRITE setThermalSliderTo NOTIFY thermalSliderToChanged)

public:
    /// The layers shown, as bits: 1 the colour video, 2 the thermal one.
    /// `RgbOnly` at first; other values are refused.
    enum DisplayMode : int {
        RgbOnly = 1,
        Both = 3,
    };
    Q_ENUM(DisplayMode)

    /// `IronBow` at first.
    enum ColorMap : int {
        IronBow = 0,
        RainBow = 1,
        GreyScale = 2,
    };
    Q_ENUM(ColorMap)

    explicit FlightVideoModel(QObject* parent = nullptr);
    ~FlightVideoModel() override;

    /// The colour video files, played one after the other (read on a worker,
    /// as `setColourFiles` says).
    Q_INVOKABLE void setRgb(const QStringList& paths);
    /// The thermal video files (usually one; empty paths mean none), read on
    /// a worker too.
    Q_INVOKABLE void setThermal(const QStringList& paths);

    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    /// True at first.
    bool thermalOpaque() const { return m_thermalOpaque; }
    void setThermalOpaque(bool opaque);
    bool thermalFullScreen() const { return m_thermalFullScreen; }
    void setThermalFullScreen(bool fullScreen);
    /// Fractions of the picture's width and height; 0 at first.
    double xOffset() const { return m_xOffset; }
    void setXOffset(double offset);
    double yOffset() const { return m_yOffset; }
    void setYOffset(double offset);
    ColorMap thermalColorMap() const { return m_colorMap; }
    void setThermalColorMap(ColorMap colorMap);

    bool hasThermalMinMax() const { return m_hasThermalMinMax; }
    void setHasThermalMinMax(bool has);
    int thermalMin() const { return m_thermalMin; }
    int thermalMax() const { return m_thermalMax; }
    /// The current frame's raw range (one `thermalMinMaxChanged` for both).
    void setThermalMinMax(quint16 min, quint16 max);
    int thermalVideoMin() const { return m_thermalVideoMin; }
    int thermalVideoMax() const { return m_thermalVideoMax; }
    /// The whole video's raw range (one `thermalVideoMinMaxChanged` for both).
    void setThermalVideoMinMax(quint16 min, quint16 max);
    /// False at first (auto-normalised frames).
    bool denormalizeThermalFrames() const { return m_denormalize; }
    void setDenormalizeThermalFrames(bool denormalize);
    /// The raw values at the ends of the colour map; 0 and 65535 at first.
    double thermalSliderFrom() const { return m_sliderFrom; }
    void setThermalSliderFrom(double value);
    double thermalSliderTo() const { return m_sliderTo; }
    void setThermalSliderTo(double value);

Q_SIGNALS:
    void displayModeChanged();
    void thermalOpaqueChanged();
    void thermalFullScreenChanged();
    void xOffsetChanged();
    void yOffsetChanged();
    void thermalColorMapChanged();
    void hasThermalMinMaxChanged();
    void thermalMinMaxChanged();
    void thermalVideoMinMaxChanged();
    void denormalizeThermalFramesChanged();
    void thermalSliderFromChanged();
    void thermalSliderToChanged();

protected:
    QRect overlay(QImage& picture, double seconds) override;
    bool pictureChanges(double from, double to) const override;
    void tracksAt(double seconds, std::vector<TrackFrame>& frames) const override;

private:
    // The picture changes when the thermal layer is shown.
    void thermalChanged();

    std::shared_ptr<VideoTrack> m_thermal;
    QStringList m_thermalPaths;
    quint64 m_thermalSets = 0; // counts the thermal files set: a reading of older ones is dropped
    DisplayMode m_displayMode = RgbOnly;
    bool m_thermalOpaque = true;
    bool m_thermalFullScreen = false;
    double m_xOffset = 0;
    double m_yOffset = 0;
    ColorMap m_colorMap = IronBow;
    bool m_hasThermalMinMax = false;
    quint16 m_thermalMin = 0;
    quint16 m_thermalMax = 65535;
    quint16 m_thermalVideoMin = 0;
    quint16 m_thermalVideoMax = 65535;
    bool m_denormalize = false;
    double m_sliderFrom = 0;
    double m_sliderTo = 65535;
};

} // namespace korv
