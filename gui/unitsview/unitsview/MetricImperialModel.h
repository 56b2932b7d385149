#pragma once

#include <unitsview/MeasurementModel.h>
#include <unitsview/MeasurementSystemModel.h>

namespace korv {

/// A value model shown in its metric unit while the unit system is metric
/// (`MeasurementSystemModel::system` is 0) and in its imperial unit
/// otherwise. Each system has its own precisions (by default 0 to 6 decimals
/// in both). A switch of the unit system makes the model emit `valueChanged`
/// and then `unitChanged`.
template <int N>
class MetricImperialModel : public MeasurementModel<N>
{
public:
    MetricImperialModel(const Measurement<N>& value, const Unit<N>* metric, const Unit<N>* imperial,
                        QObject* parent = nullptr)
        : MeasurementModel<N>(
              value, [metric, imperial] { return imperialShown() ? imperial : metric; }, parent)
    {
        QObject::connect(MeasurementSystemModel::instance(), &MeasurementSystemModel::systemChanged, this,
                         &MeasurementModelBase::refresh);
    }

    int minPrecision() const override { return imperialShown() ? m_imperialMin : m_metricMin; }
    int maxPrecision() const override { return imperialShown() ? m_imperialMax : m_metricMax; }

    /// Stores the four precisions and emits `valueChanged` when any of them
    /// differs from the held ones.
    void setPrecision(int metricMin, int metricMax, int imperialMin, int imperialMax)
    {
        if (metricMin == m_metricMin && metricMax == m_metricMax && imperialMin == m_imperialMin
            && imperialMax == m_imperialMax)
            return;
        m_metricMin = metricMin;
        m_metricMax = metricMax;
        m_imperialMin = imperialMin;
        m_imperialMax = imperialMax;
        emit this->valueChanged();
    }

private:
    static bool imperialShown() { return MeasurementSystemModel::system() != MeasurementSystem::Metric; }

    int m_metricMin = 0;
    int m_imperialMin = 0;
    int m_metricMax = 6;
    int m_imperialMax = 6;
};

} // namespace korv
