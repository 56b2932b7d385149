#pragma once

#include <unitsview/MeasurementModel.h>
#include <unitsview/unitsview_export.h>

#include <units/Radiation.h>

namespace korv {

extern template class UNITSVIEW_EXPORT MeasurementModel<RadiationDoseRateDimension>;

/// A radiation dose rate shown in the current radiation dose-rate unit of
/// `MeasurementSystemModel`; a change of that unit refreshes it. Precisions
/// 0 to 6 decimals.
class UNITSVIEW_EXPORT RadiationDoseRateModel : public MeasurementModel<RadiationDoseRateDimension>
{
    Q_OBJECT

public:
    explicit RadiationDoseRateModel(const RadiationDoseRate& rate, QObject* parent = nullptr);
    ~RadiationDoseRateModel() override;
};

} // namespace korv
