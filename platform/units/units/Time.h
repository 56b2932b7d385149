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
class UNITS_EXPORT Time : public Measurement<TimeDimension>
{
public:
    /// The text forms of `toString(int format)`.
    enum Format {
        /// A position on a clock or in a video, to the millisecond:
        /// "hh:mm:ss.zzz" (hours take more digits when needed), with a
        /// leading "-" for a negative time: 65.25 s is "00:01:05.250".
        Clock = 0,
        /// A duration in words, to the second: "1 h 2 min 3 s", parts that
        /// are zero left out ("2 min", "1 h 5 s"). Under a minute the seconds
        /// keep up to one decimal ("4.5 s", "0 s").
        Duration = 1,
    };

    Time() = default;
    /// A time of `value` in `unit` (seconds when null) with the given validity.
    Time(double value, const Unit<TimeDimension>* unit, bool valid) : Measurement(value, unit, valid) {}
    /// The result of time arithmetic.
    Time(const Measurement<TimeDimension>& measurement) : Measurement(measurement) {}

    using Measurement::toString;
    /// The time as text in one of the forms of `Format` (an unknown value
    /// gives the `Clock` form). Validity is not shown.
    QString toString(int format) const;
};

} // namespace korv
