#pragma once

#include <unitsview/MeasurementModel.h>

namespace korv {

/// A value model shown always in the unit given at construction, whatever
/// the unit system, with its own precisions (by default 0 to 6 decimals).
template <int N>
class SimpleMeasurementModel : public MeasurementModel<N>
{
public:
    SimpleMeasurementModel(const Measurement<N>& value, const Unit<N>* unit, QObject* parent = nullptr)
        : MeasurementModel<N>(value, [unit] { return unit; }, parent)
    {
    }

    int minPrecision() const override { return m_minPrecision; }
    int maxPrecision() const override { return m_maxPrecision; }

    /// Stores both precisions and emits `valueChanged` when either differs
    /// from the held ones.
    void setPrecision(int minPrecision, int maxPrecision)
    {
        if (minPrecision == m_minPrecision && maxPrecision == m_maxPrecision)
            return;
        m_minPrecision = minPrecision;
        m_maxPrecision = maxPrecision;
        emit this->valueChanged();
    }

private:
    int m_minPrecision = 0;
    int m_maxPrecision = 6;
};

} // namespace korv
