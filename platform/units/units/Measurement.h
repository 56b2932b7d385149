#pragma once

#include <units/units_export.h>

namespace korv {

/// A unit of measure of one physical dimension (the template argument; time is
/// dimension 8). A unit is given by its symbol and by how many of it make one
/// of the dimension's default unit: for time, seconds are 1, milliseconds 1000,
/// microseconds 1e6 and nanoseconds 1e9. Units are constants; code refers to
/// them through the library's global pointers (`korv::sec`, `korv::usec`, ...).
template <int Dimension>
class Unit
{
public:
    constexpr Unit(const char* symbol, double perDefaultUnit)
        : m_symbol(symbol), m_perDefaultUnit(perDefaultUnit)
    {
    }

    constexpr const char* symbol() const { return m_symbol; }
    /// How many of this unit make one default unit of the dimension.
    constexpr double perDefaultUnit() const { return m_perDefaultUnit; }

    /// Converts a value given in this unit into the unit `to`. The conversion
    /// is one multiplication or one division by the exact ratio of the two
    /// units, so that whole values between units that are powers of ten apart
    /// convert exactly (1000000 µs is exactly 1 s).
    double convert(double value, const Unit& to) const
    {
        if (to.m_perDefaultUnit == m_perDefaultUnit)
            return value;
        if (to.m_perDefaultUnit > m_perDefaultUnit)
            return value * (to.m_perDefaultUnit / m_perDefaultUnit);
        return value / (m_perDefaultUnit / to.m_perDefaultUnit);
    }

private:
    const char* m_symbol;
    double m_perDefaultUnit;
};

/// The default unit of a dimension (seconds for time). Specialised per
/// dimension by the library.
template <int Dimension>
const Unit<Dimension>* defaultUnit();

/// The dimension of time.
constexpr int TimeDimension = 8;

template <>
UNITS_EXPORT const Unit<TimeDimension>* defaultUnit<TimeDimension>();

/// A measured value: a number, the unit it is given in, and a validity flag.
///
/// - A default-constructed measurement is invalid, with the value 0 in the
///   dimension's default unit. A null unit pointer also means the default unit.
/// - Equality: two measurements are equal when they have the same validity and
///   the same value, compared in the finer of their two units (1 s equals
///   1000 ms). So an invalid measurement is never equal to a valid one, and a
///   default-constructed measurement is not equal to a valid zero.
/// - Ordering: every invalid measurement orders before every valid one; among
///   measurements of equal validity the values decide, as for equality.
/// - Sum and difference: the result is given in the unit of the left-hand
///   side and is valid only when both sides are valid.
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

    bool operator==(const Measurement& other) const { return compare(other) == 0; }
    bool operator!=(const Measurement& other) const { return compare(other) != 0; }
    bool operator<(const Measurement& other) const { return compare(other) < 0; }
    bool operator<=(const Measurement& other) const { return compare(other) <= 0; }
    bool operator>(const Measurement& other) const { return compare(other) > 0; }
    bool operator>=(const Measurement& other) const { return compare(other) >= 0; }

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

    int compare(const Measurement& other) const
    {
        if (m_valid != other.m_valid)
            return m_valid ? 1 : -1;
        // Compare in the finer unit: converting into it multiplies by a whole ratio.
        const UnitType* finer =
            unit()->perDefaultUnit() >= other.unit()->perDefaultUnit() ? unit() : other.unit();
        const double mine = value(finer);
        const double theirs = other.value(finer);
        return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
    }

    double m_value = 0.0;
    const UnitType* m_unit = nullptr;
    bool m_valid = false;
};

} // namespace korv
