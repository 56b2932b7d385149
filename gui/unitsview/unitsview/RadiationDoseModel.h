#pragma once

#include <unitsview/MeasurementModel.h>
#include <unitsview/unitsview_export.h>

#include <units/Radiation.h>

namespace korv {

extern template class UNITSVIEW_EXPORT MeasurementModel<RadiationDoseDimension>;

/// A radiation dose shown in the current radiation dose unit of
/// `MeasurementSystemModel`; a change of that unit refreshes it. Precisions
/// 0 to 6 decimals.
class UNITSVIEW_EXPORT RadiationDoseModel : public MeasurementModel<RadiationDoseDimension>
{
    Q_OBJECT

public:
    explicit RadiationDoseModel(const RadiationDose& dose, QObject* parent = nullptr);
    ~RadiationDoseModel() override;
};

} // namespace korv
