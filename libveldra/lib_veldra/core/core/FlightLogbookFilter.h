#pragma once

#include <core/core_export.h>

#include <QString>

namespace korv {

/// Removes or coarsens the identifying parts of a drone's flight data JSON
/// before it leaves the machine.
class CORE_EXPORT FlightLogbookFilter
{
public:
    FlightLogbookFilter() = delete;

    /// Reads the text as `lgbk::FlightData` (keys missing keep their defaults)
    /// and writes it back as compact JSON with:
    /// - under "descriptor": no "asset_name" and no "inspection_name", an empty
    ///   "flight_name", and a present "location" kept with its latitude and
    ///   longitude rounded to one decimal and its altitude to the nearest 100 m
    ///   (`roundValue`);
    /// - under "stats": no "radiation".
    /// Every other field is written as the flight data's JSON form writes it;
    /// keys that form does not know are dropped. A text that does not parse as
    /// JSON (empty, malformed, truncated) gives an empty text.
    static QString filterFlight(const QString& flightJson);

    /// Rounds `value` to a multiple of 10^-power, halves away from zero:
    /// 46.25 with power 1 gives 46.3, -46.25 gives -46.3, 1249.9 with power -2
    /// gives 1200. The scaled value is truncated to a 32-bit signed integer;
    /// one beyond that range saturates at its end, a NaN gives 0.
    static double roundValue(double value, int power);
};

} // namespace korv
