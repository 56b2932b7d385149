#pragma once

#include <unitsview/unitsview_export.h>

#include <units/MeasurementSystem.h>
#include <units/Radiation.h>

#include <QObject>

class QObjectPrivate;

namespace korv {

/// The units that values are shown in, one choice for the whole process: the
/// unit system (metric or imperial) and the radiation dose and dose-rate
/// units.
///
/// - Everything goes through the static functions; `instance` is the one
///   object that emits the change signals. It is made on first use, without
///   parent, and kept through a guarded pointer; `destroy` deletes it, and the
///   next use makes a new one with the initial values (metric, `uSv`, `uSvh`).
/// - Each setter stores the new value and emits its change signal only when
///   the value differs from the held one.
/// - GUI thread only; the instance is made without locking.
class UNITSVIEW_EXPORT MeasurementSystemModel : public QObject
{
    Q_OBJECT

public:
    MeasurementSystemModel();
    explicit MeasurementSystemModel(QObject* parent);
    ~MeasurementSystemModel() override;

    static MeasurementSystemModel* instance();
    static void destroy();

    /// 0 is metric; any other value is imperial.
    static MeasurementSystem::Type system();
    static void setSystem(MeasurementSystem::Type system);

    static const Unit<RadiationDoseDimension>* radiationDoseUnit();
    static void setRadiationDoseUnit(const Unit<RadiationDoseDimension>* unit);

    static const Unit<RadiationDoseRateDimension>* radiationDoseRateUnit();
    static void setRadiationDoseRateUnit(const Unit<RadiationDoseRateDimension>* unit);

signals:
    void systemChanged();
    void radiationDoseRateUnitChanged();
    void radiationDoseUnitChanged();

protected:
    MeasurementSystemModel(QObjectPrivate& dd, QObject* parent);

private:
    /// Stores `value` in `field` of the live instance and emits `changed`
    /// when it differs from the held value.
    template <typename T>
    static void store(T MeasurementSystemModel::*field, T value, void (MeasurementSystemModel::*changed)());

    MeasurementSystem::Type m_system = MeasurementSystem::Metric;
    const Unit<RadiationDoseRateDimension>* m_radiationDoseRateUnit = uSvh;
    const Unit<RadiationDoseDimension>* m_radiationDoseUnit = uSv;
};

} // namespace korv
