#pragma once

#include <unitsview/MeasurementModelBase.h>

#include <units/Measurement.h>

#include <functional>

namespace korv {

/// A value model over a measurement of dimension N, shown in the unit that
/// its unit function gives. The function is asked anew at every read, so a
/// change of display unit needs no change here: the owner calls `refresh`.
///
/// The unit function is set at construction. Without one (or when it gives
/// null) the dimension's default unit is used, as the units library does for
/// a null unit.
template <int N>
class MeasurementModel : public MeasurementModelBase
{
public:
    using UnitFunction = std::function<const Unit<N>*()>;

    MeasurementModel(const Measurement<N>& value, const UnitFunction& unitFunction, QObject* parent = nullptr)
        : MeasurementModelBase(parent), m_value(value), m_unitFunction(unitFunction)
    {
    }

    double value() const override { return m_value.value(currentUnit()); }

    QString text(bool withUnit = false) override
    {
        return m_value.toString(currentUnit(), minPrecision(), maxPrecision(), withUnit);
    }

    QString unit() override
    {
        const Unit<N>* unit = currentUnit();
        return (unit ? unit : defaultUnit<N>())->symbol();
    }

    bool isValid() const override { return m_value.isValid(); }

    /// Stores `value` and emits `valueChanged` when it differs from the held
    /// value (a valid and an invalid measurement always differ).
    void setValue(const Measurement<N>& value)
    {
        if (!(value != m_value))
            return;
        m_value = value;
        emit valueChanged();
    }

protected:
    /// The display unit: the unit function's answer, asked at every use.
    const Unit<N>* currentUnit() const { return m_unitFunction ? m_unitFunction() : nullptr; }

private:
    Measurement<N> m_value;
    UnitFunction m_unitFunction;
};

} // namespace korv
