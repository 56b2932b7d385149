/*
 * Presents a picture's display settings to QML without storing them. Getters ask the picture's
 * properties on each call and fall back to a neutral value without them; setters go through the
 * picture's editable properties and do nothing when there are none. Change signals of the
 * properties are passed on as the model's own, so a view refreshes whoever made the change. The
 * annotation list for the same picture is created along with the model and belongs to it.
 */
#include "PictureModel.h"

namespace korv {

PictureModel::PictureModel(IPicture* picture, QObject* parent)
    : QObject(parent), m_picture(picture), m_annotations(new AnnotationsModel(picture, this))
{
    // Without a picture nothing is connected, and the getters keep giving their fallback values.
    if (!picture)
        return;
    connect(picture, &IPicture::imageChanged, this, &PictureModel::imageChanged);
    const PictureProperties* properties = picture->properties();
    // The image signal is already connected here, so a picture without properties still reports a
    // new image. Properties are connected just once, in this constructor.
    if (!properties)
        return;
    connect(properties, &PictureProperties::undistortionChanged, this, &PictureModel::undistortedChanged);
    connect(properties, &PictureProperties::contrastChanged, this, &PictureModel::contrastChanged);
    connect(properties, &PictureProperties::brightnessChanged, this, &PictureModel::brightnessChanged);
    connect(properties, &PictureProperties::thermalOverlayChanged, this, &PictureModel::showThermalChanged);
    connect(properties, &PictureProperties::thermalOpacityChanged, this, &PictureModel::thermalOpacityChanged);
    // One signal covers both axes, since x and y are stored as a single point.
    connect(properties, &PictureProperties::thermalOffsetChanged, this, &PictureModel::thermalOffsetChanged);
    connect(properties, &PictureProperties::zoomChanged, this, &PictureModel::zoomChanged);
    connect(properties, &PictureProperties::distanceChanged, this, &PictureModel::distanceChanged);
    connect(properties, &PictureProperties::hasThermalChanged, this, &PictureModel::hasThermalChanged);
    connect(properties, &PictureProperties::thermalColorMapChanged, this, &PictureModel::thermalColorMapChanged);
    connect(properties, &PictureProperties::imageSizeChanged, this, &PictureModel::imageSizeChanged);
}

PictureModel::~PictureModel() = default;

const PictureProperties* PictureModel::read() const
{
    // The picture is asked anew each time, so no pointer to its properties is kept; a destroyed
    // picture gives null.
    return m_picture ? m_picture->properties() : nullptr;
}

PictureProperties* PictureModel::write() const
{
    // Setters must come through here and not through read(), whose result is const. They can be
    // const themselves, as they change the picture's properties and no member of the model.
    return m_picture ? m_picture->editProperties() : nullptr;
}

bool PictureModel::isUndistorted() const
{
    return read() ? read()->isUndistorted() : false;
}

void PictureModel::setUndistorted(bool undistorted) const
{
    if (PictureProperties* properties = write())
        properties->setUndistorted(undistorted);
}

double PictureModel::contrast() const
{
    // The fallback is 1.0 here but 0.0 for brightness.
    return read() ? read()->contrast() : 1.0;
}

void PictureModel::setContrast(double contrast) const
{
    if (PictureProperties* properties = write())
        properties->setContrast(contrast);
}

double PictureModel::brightness() const
{
    return read() ? read()->brightness() : 0.0;
}

void PictureModel::setBrightness(double brightness) const
{
    if (PictureProperties* properties = write())
        properties->setBrightness(brightness);
}

bool PictureModel::showThermal() const
{
    return read() ? read()->hasThermalOverlay() : false;
}

void PictureModel::setShowThermal(bool show) const
{
    if (PictureProperties* properties = write())
        properties->setThermalOverlay(show);
}

double PictureModel::thermalOpacity() const
{
    return read() ? read()->thermalOpacity() : 0.0;
}

void PictureModel::setThermalOpacity(double opacity) const
{
    if (PictureProperties* properties = write())
        properties->setThermalOpacity(opacity);
}

double PictureModel::thermalOffsetX() const
{
    return read() ? read()->thermalOffset().x() : 0.0;
}

void PictureModel::setThermalOffsetX(double x) const
{
    // The offset is replaced as a whole, so the current y is put back with the new x: from (3, 5),
    // setting x to 8 gives (8, 5).
    if (PictureProperties* properties = write())
        properties->setThermalOffset(QPointF(x, properties->thermalOffset().y()));
}

double PictureModel::thermalOffsetY() const
{
    return read() ? read()->thermalOffset().y() : 0.0;
}

void PictureModel::setThermalOffsetY(double y) const
{
    // The counterpart for y, which keeps the current x.
    if (PictureProperties* properties = write())
        properties->setThermalOffset(QPointF(properties->thermalOffset().x(), y));
}

double PictureModel::zoom() const
{
    return read() ? read()->zoom() : 0.0;
}

void PictureModel::setZoomOnly(double zoom) const
{
    // Passes the current offset back in, so only the zoom factor is given a new value.
    if (PictureProperties* properties = write())
        properties->setZoom(zoom, read()->offset());
}

void PictureModel::setZoom(double zoom, QPointF target) const
{
    // The target comes in zoomed coordinates and is converted backward before it is used as the
    // centre. The arguments are evaluated before the call, so the conversion still uses the zoom
    // in force until now, the one under which the target was picked.
    if (PictureProperties* properties = write())
        properties->setZoomCentre(zoom,
                                  read()->convert(target, PictureProperties::Zoom, PictureProperties::Backward));
}

bool PictureModel::isDistanceValid() const
{
    // Tells whether a distance is present; the distance itself is not given out here.
    return read() ? read()->distance().isValid() : false;
}

bool PictureModel::hasThermal() const
{
    return read() ? read()->hasThermal() : false;
}

ColorMap::Type PictureModel::thermalColorMap() const
{
    // Without properties this is the colour map with the enum value 0.
    return read() ? read()->thermalColorMap() : ColorMap::Type(0);
}

void PictureModel::setThermalColorMap(ColorMap::Type colorMap) const
{
    if (PictureProperties* properties = write())
        properties->setThermalColorMap(colorMap);
}

bool PictureModel::hasThermalMinMax() const
{
    // The limits below return numbers in any case, so this flag is what tells whether the
    // properties have a thermal minimum and maximum.
    return read() ? read()->hasThermalMinMax() : false;
}

ushort PictureModel::thermalVideoMin() const
{
    // Without properties the lower limits are 0 and the upper ones 65535, the full range of a
    // 16-bit ushort, so a range built from them is never empty.
    return read() ? read()->thermalVideoMin() : 0;
}

ushort PictureModel::thermalVideoMax() const
{
    return read() ? read()->thermalVideoMax() : 65535;
}

ushort PictureModel::thermalMin() const
{
    return read() ? read()->thermalMin() : 0;
}

ushort PictureModel::thermalMax() const
{
    return read() ? read()->thermalMax() : 65535;
}

ushort PictureModel::thermalSliderMin() const
{
    return read() ? read()->thermalSliderMin() : 0;
}

void PictureModel::setThermalSliderMin(ushort min) const
{
    // The value is handed on as it is; it is not compared with the slider's maximum here.
    if (PictureProperties* properties = write())
        properties->setThermalSliderMin(min);
}

ushort PictureModel::thermalSliderMax() const
{
    return read() ? read()->thermalSliderMax() : 65535;
}

void PictureModel::setThermalSliderMax(ushort max) const
{
    if (PictureProperties* properties = write())
        properties->setThermalSliderMax(max);
}

int PictureModel::revId() const
{
    // Comes from the picture itself, not from its properties, so it is available even when those
    // are null; 0 stands for no picture.
    return m_picture ? m_picture->revId() : 0;
}

QSize PictureModel::imageSize() const
{
    // The fallback is an invalid size (-1 x -1), which differs from an empty 0 x 0 one.
    return read() ? read()->imageSize() : QSize();
}

} // namespace korv
