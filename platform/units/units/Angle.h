#pragma once

#include <units/Measurement.h>
#include <units/units_export.h>

namespace korv {

/// The units of angle. Degrees are the default unit; a radian is 180/π
/// degrees.
extern UNITS_EXPORT const Unit<AngleDimension>* const deg;
extern UNITS_EXPORT const Unit<AngleDimension>* const rad;

/// An angle: a `Measurement` of the angle dimension (invalid when
/// default-constructed).
class UNITS_EXPORT Angle : public Measurement<AngleDimension>
{
public:
    Angle() = default;
    Angle(double value, const Unit<AngleDimension>* unit, bool valid) : Measurement(value, unit, valid) {}
    Angle(const Measurement<AngleDimension>& measurement) : Measurement(measurement) {}

    /// The same direction folded into [0°, 360°): whole turns are added or
    /// taken away (-90° gives 270°, 360° gives 0°, 725° gives 5°). The result
    /// keeps the angle's unit and validity; a value that is not finite stays
    /// as it is.
    Angle normalize360() const;
    /// The angle folded into [min, max) by adding or taking away whole
    /// multiples of the range's width (max - min): with (-45°, 45°), 60°
    /// gives -30° and 45° gives -45°. The result keeps the angle's unit and
    /// validity. A range that is empty, reversed or not finite, or a value
    /// that is not finite, leaves the angle as it is.
    Angle normalizeCustom(const Angle& min, const Angle& max) const;
};

} // namespace korv
