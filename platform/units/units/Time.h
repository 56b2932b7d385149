#pragma once

#include <units/Measurement.h>
#include <units/units_export.h>

namespace korv {

/// The units of time. Seconds are the default unit.
extern UNITS_EXPORT const Unit<TimeDimension>* const sec;
extern UNITS_EXPORT const Unit<TimeDimension>* const msec;
extern UNITS_EXPORT const Unit<TimeDimension>* const usec;
extern UNITS_EXPORT const Unit<TimeDimension>* const nsec;

/// A time (an instant or a duration): a `Measurement` of the time dimension.
///
/// A default-constructed time is invalid (value 0 s) and is never equal to a
/// valid time, not even to a valid 0 s. Comparisons, conversions, sums and
/// differences are those of `Measurement`: a difference of two times is given
/// in the unit of the left-hand time and is valid only when both times are.
class Time : public Measurement<TimeDimension>
{
public:
    Time() = default;
    /// A time of `value` in `unit` (seconds when null) with the given validity.
    Time(double value, const Unit<TimeDimension>* unit, bool valid) : Measurement(value, unit, valid) {}
    /// The result of time arithmetic.
    Time(const Measurement<TimeDimension>& measurement) : Measurement(measurement) {}
};

} // namespace korv
