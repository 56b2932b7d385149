#pragma once

#include <units/Measurement.h>
#include <units/units_export.h>

namespace korv {

/// The units of length. Metres are the default unit; an inch is exactly
/// 25.4 mm and a foot exactly 304.8 mm.
extern UNITS_EXPORT const Unit<LengthDimension>* const m;
extern UNITS_EXPORT const Unit<LengthDimension>* const cm;
extern UNITS_EXPORT const Unit<LengthDimension>* const mm;
extern UNITS_EXPORT const Unit<LengthDimension>* const in;
extern UNITS_EXPORT const Unit<LengthDimension>* const ft;

/// A length: a `Measurement` of the length dimension (invalid when
/// default-constructed).
class Length : public Measurement<LengthDimension>
{
public:
    Length() = default;
    Length(double value, const Unit<LengthDimension>* unit, bool valid) : Measurement(value, unit, valid) {}
    Length(const Measurement<LengthDimension>& measurement) : Measurement(measurement) {}
};

} // namespace korv
