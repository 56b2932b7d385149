#pragma once

#include <units/units_export.h>

#include <QString>

#include <cmath>

namespace korv {

/// The dimensions (quantities) that measurements are given in. The numbers
/// are the template arguments of `Unit` and `Measurement`.
constexpr int LengthDimension = 0;
constexpr int AngleDimension = 6;
constexpr int TimeDimension = 8;
constexpr int DataSizeDimension = 9;
constexpr int RadiationDoseDimension = 10;
constexpr int RadiationDoseRateDimension = 11;

/// A unit of measure of one dimension (the template argument). A unit is given
/// by its symbol and by its size in the dimension's default unit, written as
/// a fraction `numerator / denominator` of two whole numbers so that ratios
/// between units are exact where the definitions are: an inch is 254/10000 m,
/// a millisecond 1/1000 s, a kibibyte 1024/1 bytes.
///
/// Units are constants; code refers to them through the library's global
/// pointers (`korv::sec`, `korv::mm`, `korv::deg`, ...), and two units are the
/// same unit when their pointers are equal.
template <int Dimension>
class Unit
{
public:
    constexpr Unit(const char* symbol, double numerator, double denominator = 1.0)
        : m_symbol(symbol), m_numerator(numerator), m_denominator(denominator)
    {
    }

    /// The unit's display text ("mm", "µSv/h", "°").
    QString symbol() const { return QString::fromUtf8(m_symbol); }
    /// The unit's size in the default unit is `numerator() / denominator()`.
    constexpr double numerator() const { return m_numerator; }
    constexpr double denominator() const { return m_denominator; }

    /// Converts a value given in this unit into the unit `to`: the value is
    /// multiplied by the exact whole-number numerator of the ratio of the two
    /// units and then divided by its denominator (each step skipped when it is
    /// 1). So whole values convert exactly where the result is representable
    /// (1000000 µs is exactly 1 s, 1 in is the double nearest to 25.4 mm).
    double convert(double value, const Unit& to) const
    {
        if (&to == this)
            return value;
        const double numerator = m_numerator * to.m_denominator;
        const double denominator = m_denominator * to.m_numerator;
        if (numerator == denominator)
            return value;
        if (denominator == 1.0)
            return value * numerator;
        if (numerator == 1.0)
            return value / denominator;
        return value * numerator / denominator;
    }

    /// Whether this unit is smaller than (or as small as) `other`.
    constexpr bool isFinerOrEqual(const Unit& other) const
    {
        return m_numerator * other.m_denominator <= other.m_numerator * m_denominator;
    }

private:
    const char* m_symbol;
    double m_numerator;
    double m_denominator;
};

/// The default unit of a dimension. Specialised per dimension by the library.
template <int Dimension>
const Unit<Dimension>* defaultUnit();

template <>
UNITS_EXPORT const Unit<LengthDimension>* defaultUnit<LengthDimension>();
template <>
UNITS_EXPORT const Unit<AngleDimension>* defaultUnit<AngleDimension>();
template <>
UNITS_EXPORT const Unit<TimeDimension>* defaultUnit<TimeDimension>();
template <>
UNITS_EXPORT const Unit<DataSizeDimension>* defaultUnit<DataSizeDimension>();
template <>
UNITS_EXPORT const Unit<RadiationDoseDimension>* defaultUnit<RadiationDoseDimension>();
template <>
UNITS_EXPORT const Unit<RadiationDoseRateDimension>* defaultUnit<RadiationDoseRateDimension>();

namespace Units {
/// Formats a number with at least `minPrecision` and at most `maxPrecision`
/// decimals: the value is rounded to `maxPrecision` decimals, then trailing
/// zeros beyond `minPrecision` decimals are dropped, and so is a decimal
/// point that is left without decimals. A negative precision counts as 0 and
/// a maximum below the minimum as the minimum. The decimal separator is "."
/// whatever the locale; a result that rounds to zero has no minus sign.
UNITS_EXPORT QString formatNumber(double value, int minPrecision, int maxPrecision);
} // namespace Units

/// A measured value: a number, the unit it is given in, and a validity flag.
///
/// - A default-constructed measurement is invalid, with the value 0 in the
///   dimension's default unit. A null unit pointer also means the default unit.
/// - Equality: two measurements are equal when they have the same validity and
///   the same value, compared in the finer of their two units (1 s equals
///   1000 ms). So an invalid measurement is never equal to a valid one, and a
///   default-constructed measurement is not equal to a valid zero.
/// - `fuzzyEquals`: the same validity and values at most a tolerance apart.
/// - Ordering: every invalid measurement orders before every valid one; among
///   measurements of equal validity the values decide, as for equality.
/// - Sum and difference: the result is given in the unit of the left-hand
///   side and is valid only when both sides are valid.
/// - Text: `toString` formats the value in a unit with `Units::formatNumber`,
///   followed by a space and the unit's symbol when asked. An invalid
///   measurement is formatted like any other: only `isValid` tells it apart.
template <int Dimension>
class Measurement
{
public:
    using UnitType = Unit<Dimension>;

    Measurement() = default;
    Measurement(double value, const UnitType* unit, bool valid)
        : m_value(value), m_unit(unit), m_valid(valid)
    {
    }

    /// The value in the measurement's own unit.
    double value() const { return m_value; }
    /// The value converted into the given unit (the default unit when null).
    double value(const UnitType* unit) const { return this->unit()->convert(m_value, *resolve(unit)); }
    /// The unit of the value; never null.
    const UnitType* unit() const { return resolve(m_unit); }
    bool isValid() const { return m_valid; }

    /// The same measurement expressed in another unit (validity kept).
    Measurement toUnit(const UnitType* unit) const { return Measurement(value(unit), resolve(unit), m_valid); }
    /// The same measurement expressed in the dimension's default unit.
    Measurement toDefaultUnit() const { return toUnit(defaultUnit<Dimension>()); }

    /// The value in `unit` (the default unit when null) as text with at least
    /// `minPrecision` and at most `maxPrecision` decimals, then, when
    /// `withUnit` is true, a space and the unit's symbol: 1.5 m in cm with
    /// (0, 2, true) is "150 cm", 1/3 m with (1, 3, false) is "0.333".
    QString toString(const UnitType* unit, int minPrecision, int maxPrecision, bool withUnit) const
    {
        QString text = Units::formatNumber(value(unit), minPrecision, maxPrecision);
        if (withUnit)
            text += QLatin1Char(' ') + resolve(unit)->symbol();
        return text;
    }
    /// `toString` in the measurement's own unit.
    QString toString(int minPrecision, int maxPrecision, bool withUnit) const
    {
        return toString(unit(), minPrecision, maxPrecision, withUnit);
    }

    bool operator==(const Measurement& other) const { return compare(other) == 0; }
    bool operator!=(const Measurement& other) const { return compare(other) != 0; }
    bool operator<(const Measurement& other) const { return compare(other) < 0; }
    bool operator<=(const Measurement& other) const { return compare(other) <= 0; }
    bool operator>(const Measurement& other) const { return compare(other) > 0; }
    bool operator>=(const Measurement& other) const { return compare(other) >= 0; }

    /// True when both measurements have the same validity and their values,
    /// compared in the finer of their two units, are at most `tolerance`
    /// apart (the tolerance's validity is not looked at).
    bool fuzzyEquals(const Measurement& other, const Measurement& tolerance) const
    {
        if (m_valid != other.m_valid)
            return false;
        const UnitType* finer = finerUnit(other);
        return std::fabs(value(finer) - other.value(finer)) <= tolerance.value(finer);
    }

    Measurement operator-(const Measurement& other) const
    {
        return Measurement(m_value - other.value(unit()), unit(), m_valid && other.m_valid);
    }
    Measurement operator+(const Measurement& other) const
    {
        return Measurement(m_value + other.value(unit()), unit(), m_valid && other.m_valid);
    }

private:
    static const UnitType* resolve(const UnitType* unit) { return unit ? unit : defaultUnit<Dimension>(); }

    const UnitType* finerUnit(const Measurement& other) const
    {
        const UnitType* mine = unit();
        const UnitType* theirs = other.unit();
        return mine == theirs || mine->isFinerOrEqual(*theirs) ? mine : theirs;
    }

    int compare(const Measurement& other) const
    {
        if (m_valid != other.m_valid)
            return m_valid ? 1 : -1;
        // Compare in the finer unit: converting into it scales values up.
        const UnitType* finer = finerUnit(other);
        const double mine = value(finer);
        const double theirs = other.value(finer);
        return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
    }

    double m_value = 0.0;
    const UnitType* m_unit = nullptr;
    bool m_valid = false;
};

} // namespace korv
