/*
 * Holds the unit constants, the global pointers to them, the default unit of each dimension and
 * the number formatting behind measurement text. The constants are private to this file; other
 * code reaches them through the pointers or `defaultUnit`, and both lead to the same objects,
 * because units are compared by address. `Measurement` falls back on `defaultUnit` for a null unit
 * and passes converted values to `formatNumber`.
 */
#include <units/Angle.h>
#include <units/DataSize.h>
#include <units/Length.h>
#include <units/Radiation.h>
#include <units/Time.h>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {
// Each unit's size in its dimension's default unit, as numerator / denominator.
constexpr Unit<LengthDimension> metreUnit("m", 1.0);
constexpr Unit<LengthDimension> centimetreUnit("cm", 1.0, 100.0);
constexpr Unit<LengthDimension> millimetreUnit("mm", 1.0, 1000.0);
// Whole-number fractions keep conversions exact: 1 in to mm is 1 * 254000 / 10000 = 25.4.
constexpr Unit<LengthDimension> inchUnit("in", 254.0, 10000.0);
constexpr Unit<LengthDimension> footUnit("ft", 3048.0, 10000.0);

// Symbols are decoded with `QString::fromUtf8`, so the non-ASCII ones must be compiled as UTF-8.
constexpr Unit<AngleDimension> degreeUnit("°", 1.0);
// 180° to radians is 180 * π / 180, which gives π.
constexpr Unit<AngleDimension> radianUnit("rad", 180.0, M_PI);

constexpr Unit<TimeDimension> secondUnit("s", 1.0);
constexpr Unit<TimeDimension> millisecondUnit("ms", 1.0, 1e3);
constexpr Unit<TimeDimension> microsecondUnit("us", 1.0, 1e6);
constexpr Unit<TimeDimension> nanosecondUnit("ns", 1.0, 1e9);

constexpr Unit<DataSizeDimension> byteUnit("B", 1.0);
constexpr Unit<DataSizeDimension> kibibyteUnit("KB", 1024.0);
constexpr Unit<DataSizeDimension> mebibyteUnit("MB", 1024.0 * 1024.0);
constexpr Unit<DataSizeDimension> gibibyteUnit("GB", 1024.0 * 1024.0 * 1024.0);

constexpr Unit<RadiationDoseDimension> microsievertUnit("µSv", 1.0);
constexpr Unit<RadiationDoseDimension> milliremUnit("mrem", 10.0);

constexpr Unit<RadiationDoseRateDimension> microsievertPerHourUnit("µSv/h", 1.0);
constexpr Unit<RadiationDoseRateDimension> milliremPerHourUnit("mrem/h", 10.0);
} // namespace

// Constant-initialised: usable from other libraries' static initialisers.
const Unit<LengthDimension>* const m = &metreUnit;
// A const pointer has internal linkage by default; the extern declarations in the included headers
// are what export these.
const Unit<LengthDimension>* const cm = &centimetreUnit;
const Unit<LengthDimension>* const mm = &millimetreUnit;
const Unit<LengthDimension>* const in = &inchUnit;
const Unit<LengthDimension>* const ft = &footUnit;

const Unit<AngleDimension>* const deg = &degreeUnit;
const Unit<AngleDimension>* const rad = &radianUnit;

const Unit<TimeDimension>* const sec = &secondUnit;
const Unit<TimeDimension>* const msec = &millisecondUnit;
const Unit<TimeDimension>* const usec = &microsecondUnit;
const Unit<TimeDimension>* const nsec = &nanosecondUnit;

const Unit<DataSizeDimension>* const Byte = &byteUnit;
const Unit<DataSizeDimension>* const KB = &kibibyteUnit;
const Unit<DataSizeDimension>* const MB = &mebibyteUnit;
const Unit<DataSizeDimension>* const GB = &gibibyteUnit;

const Unit<RadiationDoseDimension>* const uSv = &microsievertUnit;
const Unit<RadiationDoseDimension>* const mrem = &milliremUnit;

const Unit<RadiationDoseRateDimension>* const uSvh = &microsievertPerHourUnit;
const Unit<RadiationDoseRateDimension>* const mremh = &milliremPerHourUnit;

// Each default is the unit defined as 1/1 above. Returning the constant's own address makes a null
// unit and `m` compare as the same unit.
template <>
const Unit<LengthDimension>* defaultUnit<LengthDimension>()
{
    return &metreUnit;
}

template <>
const Unit<AngleDimension>* defaultUnit<AngleDimension>()
{
    return &degreeUnit;
}

template <>
const Unit<TimeDimension>* defaultUnit<TimeDimension>()
{
    return &secondUnit;
}

template <>
const Unit<DataSizeDimension>* defaultUnit<DataSizeDimension>()
{
    return &byteUnit;
}

template <>
const Unit<RadiationDoseDimension>* defaultUnit<RadiationDoseDimension>()
{
    return &microsievertUnit;
}

template <>
const Unit<RadiationDoseRateDimension>* defaultUnit<RadiationDoseRateDimension>()
{
    return &microsievertPerHourUnit;
}

namespace Units {
QString formatNumber(double value, int minPrecision, int maxPrecision)
{
    // The minimum is clamped first because the maximum is then raised to it: (-1, -3) becomes (0,
    // 0).
    minPrecision = qMax(0, minPrecision);
    maxPrecision = qMax(minPrecision, maxPrecision);
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'f', maxPrecision);
    const int point = text.indexOf(QLatin1Char('.'));
    // Without a point the zeros belong to the whole number, so "100" must not be trimmed.
    if (point >= 0) {
        int end = text.size();
        // With a minimum of 1, "1.500" is cut to "1.5"; with 2 it stops at "1.50".
        while (end > point + 1 + minPrecision && text.at(end - 1) == QLatin1Char('0'))
            --end;
        // Reached only with a minimum of 0 and no decimals left: "2.00" is cut to "2." and then to
        // "2".
        if (end == point + 1)
            --end;
        text.truncate(end);
    }
    // "-0", "-0.00": a value that rounds to zero has no sign.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); }))
        text.remove(0, 1);
    return text;
}
} // namespace Units

} // namespace korv
