#pragma once

#include <units/Measurement.h>
#include <units/units_export.h>

namespace korv {

/// The units of radiation dose. Microsieverts are the default unit; a
/// millirem is 10 µSv.
extern UNITS_EXPORT const Unit<RadiationDoseDimension>* const uSv;
extern UNITS_EXPORT const Unit<RadiationDoseDimension>* const mrem;

/// The units of radiation dose rate. Microsieverts per hour are the default
/// unit; a millirem per hour is 10 µSv/h.
extern UNITS_EXPORT const Unit<RadiationDoseRateDimension>* const uSvh;
extern UNITS_EXPORT const Unit<RadiationDoseRateDimension>* const mremh;

/// A radiation dose (invalid when default-constructed).
class RadiationDose : public Measurement<RadiationDoseDimension>
{
public:
    RadiationDose() = default;
    RadiationDose(double value, const Unit<RadiationDoseDimension>* unit, bool valid)
        : Measurement(value, unit, valid)
    {
    }
    RadiationDose(const Measurement<RadiationDoseDimension>& measurement) : Measurement(measurement) {}
};

/// A radiation dose rate (invalid when default-constructed).
class RadiationDoseRate : public Measurement<RadiationDoseRateDimension>
{
public:
    RadiationDoseRate() = default;
    RadiationDoseRate(double value, const Unit<RadiationDoseRateDimension>* unit, bool valid)
        : Measurement(value, unit, valid)
    {
    }
    RadiationDoseRate(const Measurement<RadiationDoseRateDimension>& measurement) : Measurement(measurement) {}
};

} // namespace korv
