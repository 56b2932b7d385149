#pragma once

#include <poiviewmodel/AnnotationsModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/IPicture.h>

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSize>

namespace korv {

/// The QML side of one snapshot picture: its display settings, zoom, thermal
/// overlay and ranges, revision and annotations. Every read goes to the
/// picture's properties and every write is handed to them; the model emits
/// nothing itself: changes come back through the properties' signals. Once
/// the picture is gone, reads give fixed defaults and writes are ignored.
///
/// `hasThermalMinMaxChanged`, `thermalMinMaxChanged` and
/// `thermalVideoMinMaxChanged` are never emitted: the pages re-read those
/// values on the other signals.
class POIVIEWMODEL_EXPORT PictureModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool undistorted READ isUndistorted WRITE setUndistorted NOTIFY undistortedChanged)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(bool showThermal READ showThermal WRITE setShowThermal NOTIFY showThermalChanged)
    Q_PROPERTY(double thermalOpacity READ thermalOpacity WRITE setThermalOpacity NOTIFY thermalOpacityChanged)
    Q_PROPERTY(double thermalOffsetX READ thermalOffsetX WRITE setThermalOffsetX NOTIFY thermalOffsetChanged)
    Q_PROPERTY(double thermalOffsetY READ thermalOffsetY WRITE setThermalOffsetY NOTIFY thermalOffsetChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoomOnly NOTIFY zoomChanged)
    Q_PROPERTY(bool distanceValid READ isDistanceValid NOTIFY distanceChanged)
    Q_PROPERTY(korv::AnnotationsModel* annotations READ annotations CONSTANT)
    Q_PROPERTY(bool hasThermal READ hasThermal NOTIFY hasThermalChanged)
    Q_PROPERTY(korv::ColorMap::Type thermalColorMap READ thermalColorMap WRITE setThermalColorMap NOTIFY
                   thermalColorMapChanged)
    Q_PROPERTY(bool hasThermalMinMax READ hasThermalMinMax NOTIFY hasThermalMinMaxChanged)
    Q_PROPERTY(ushort thermalVideoMin READ thermalVideoMin NOTIFY thermalVideoMinMaxChanged)
    Q_PROPERTY(ushort thermalVideoMax READ thermalVideoMax NOTIFY thermalVideoMinMaxChanged)
    Q_PROPERTY(ushort thermalMin READ thermalMin NOTIFY thermalMinMaxChanged)
    Q_PROPERTY(ushort thermalMax READ thermalMax NOTIFY thermalMinMaxChanged)
    Q_PROPERTY(ushort thermalSliderMin READ thermalSliderMin WRITE setThermalSliderMin NOTIFY thermalMinMaxChanged)
    Q_PROPERTY(ushort thermalSliderMax READ thermalSliderMax WRITE setThermalSliderMax NOTIFY thermalMinMaxChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageSizeChanged)

public:
    PictureModel(IPicture* picture, QObject* parent = nullptr);
    ~PictureModel() override;

    bool isUndistorted() const;
    void setUndistorted(bool undistorted) const;
    double contrast() const;
    void setContrast(double contrast) const;
    double brightness() const;
    void setBrightness(double brightness) const;
    bool showThermal() const;
    void setShowThermal(bool show) const;
    double thermalOpacity() const;
    void setThermalOpacity(double opacity) const;
    double thermalOffsetX() const;
    void setThermalOffsetX(double x) const;
    double thermalOffsetY() const;
    void setThermalOffsetY(double y) const;
    double zoom() const;
    /// Sets the zoom keeping the current offset.
    void setZoomOnly(double zoom) const;
    /// Sets the zoom and shows `target`, a point of the displayed image
    /// (0…1), in the middle of the view: at an unchanged zoom this pans.
    Q_INVOKABLE void setZoom(double zoom, QPointF target) const;
    bool isDistanceValid() const;
    AnnotationsModel* annotations() const { return m_annotations; }
    bool hasThermal() const;
    ColorMap::Type thermalColorMap() const;
    void setThermalColorMap(ColorMap::Type colorMap) const;
    bool hasThermalMinMax() const;
    ushort thermalVideoMin() const;
    ushort thermalVideoMax() const;
    ushort thermalMin() const;
    ushort thermalMax() const;
    ushort thermalSliderMin() const;
    void setThermalSliderMin(ushort min) const;
    ushort thermalSliderMax() const;
    void setThermalSliderMax(ushort max) const;
    /// The picture's revision, 0 without a picture.
    int revId() const;
    /// The size of the picture's image (known before it is decoded); empty
    /// without a picture. The views ask for the image at the size they show.
    QSize imageSize() const;

signals:
    void imageChanged();
    void undistortedChanged();
    void contrastChanged();
    void brightnessChanged();
    void showThermalChanged();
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
    const PictureProperties* read() const;
    PictureProperties* write() const;

    QPointer<IPicture> m_picture;
    AnnotationsModel* m_annotations;
};

} // namespace korv
