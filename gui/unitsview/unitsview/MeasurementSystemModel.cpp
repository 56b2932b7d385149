/*
 * Holds the process-wide display units in one lazily made object and reaches it through static
 * functions. Getters read a field of the live object; the three setters go through one helper that
 * compares, stores and then emits.
 */
#include <unitsview/MeasurementSystemModel.h>

#include <QPointer>

namespace korv {

namespace {
// The guarded pointer turns null by itself when the object is deleted, which is how instance
// notices that it must make a new one.
QPointer<MeasurementSystemModel>& liveInstance()
{
    static QPointer<MeasurementSystemModel> instance;
    return instance;
}
} // namespace

MeasurementSystemModel::MeasurementSystemModel() : MeasurementSystemModel(static_cast<QObject*>(nullptr)) {}

MeasurementSystemModel::MeasurementSystemModel(QObject* parent) : QObject(parent) {}

MeasurementSystemModel::MeasurementSystemModel(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

MeasurementSystemModel::~MeasurementSystemModel() = default;

MeasurementSystemModel* MeasurementSystemModel::instance()
{
    QPointer<MeasurementSystemModel>& live = liveInstance();
    if (!live)
        live = new MeasurementSystemModel;
    return live;
}

// Does nothing when no instance exists. Connections end with the deleted object, so models built
// earlier no longer refresh on unit changes.
void MeasurementSystemModel::destroy()
{
    delete liveInstance().data();
}

template <typename T>
void MeasurementSystemModel::store(T MeasurementSystemModel::*field, T value,
                                   void (MeasurementSystemModel::*changed)())
{
    MeasurementSystemModel* model = instance();
    if (model->*field == value)
        return;
    // Stored before the signal, so that slots reading the unit through the static getters see the
    // new value.
    model->*field = value;
    emit(model->*changed)();
}

MeasurementSystem::Type MeasurementSystemModel::system()
{
    return instance()->m_system;
}

void MeasurementSystemModel::setSystem(MeasurementSystem::Type system)
{
    store(&MeasurementSystemModel::m_system, system, &MeasurementSystemModel::systemChanged);
}

const Unit<RadiationDoseDimension>* MeasurementSystemModel::radiationDoseUnit()
{
    return instance()->m_radiationDoseUnit;
}

void MeasurementSystemModel::setRadiationDoseUnit(const Unit<RadiationDoseDimension>* unit)
{
    store(&MeasurementSystemModel::m_radiationDoseUnit, unit, &MeasurementSystemModel::radiationDoseUnitChanged);
}

const Unit<RadiationDoseRateDimension>* MeasurementSystemModel::radiationDoseRateUnit()
{
    return instance()->m_radiationDoseRateUnit;
}

void MeasurementSystemModel::setRadiationDoseRateUnit(const Unit<RadiationDoseRateDimension>* unit)
{
    store(&MeasurementSystemModel::m_radiationDoseRateUnit, unit,
          &MeasurementSystemModel::radiationDoseRateUnitChanged);
}

} // namespace korv
