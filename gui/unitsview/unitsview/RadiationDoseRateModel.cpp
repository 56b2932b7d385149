/*
 * Ties a dose rate to the process-wide rate unit, read through the static getter and watched
 * through its change signal.
 */
#include <unitsview/MeasurementSystemModel.h>
#include <unitsview/RadiationDoseRateModel.h>

namespace korv {

template class MeasurementModel<RadiationDoseRateDimension>;

RadiationDoseRateModel::RadiationDoseRateModel(const RadiationDoseRate& rate, QObject* parent)
    : MeasurementModel(rate, &MeasurementSystemModel::radiationDoseRateUnit, parent)
{
    // Binds to the instance alive now; once that is destroyed, this model gets no more refreshes.
    connect(MeasurementSystemModel::instance(), &MeasurementSystemModel::radiationDoseRateUnitChanged, this,
            &MeasurementModelBase::refresh);
}

RadiationDoseRateModel::~RadiationDoseRateModel() = default;

} // namespace korv
