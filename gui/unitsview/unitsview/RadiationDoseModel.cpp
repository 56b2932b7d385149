/*
 * Passes the static dose unit getter as the unit function and subscribes to that unit's change
 * signal, so reads and refreshes follow one setting.
 */
#include <unitsview/MeasurementSystemModel.h>
#include <unitsview/RadiationDoseModel.h>

namespace korv {

// The one instantiation behind the header's extern template declaration.
template class MeasurementModel<RadiationDoseDimension>;

RadiationDoseModel::RadiationDoseModel(const RadiationDose& dose, QObject* parent)
    : MeasurementModel(dose, &MeasurementSystemModel::radiationDoseUnit, parent)
{
    connect(MeasurementSystemModel::instance(), &MeasurementSystemModel::radiationDoseUnitChanged, this,
            &MeasurementModelBase::refresh);
}

RadiationDoseModel::~RadiationDoseModel() = default;

} // namespace korv
