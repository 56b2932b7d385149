/*
 * Supplies what the value models share: default precisions of 0 to 6 decimals, which subclasses
 * may override, and the refresh.
 */
#include <unitsview/MeasurementModelBase.h>

namespace korv {

MeasurementModelBase::MeasurementModelBase() : MeasurementModelBase(static_cast<QObject*>(nullptr)) {}

MeasurementModelBase::MeasurementModelBase(QObject* parent) : QObject(parent) {}

MeasurementModelBase::MeasurementModelBase(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

MeasurementModelBase::~MeasurementModelBase() = default;

int MeasurementModelBase::minPrecision() const
{
    return 0;
}

int MeasurementModelBase::maxPrecision() const
{
    return 6;
}

// Emits without comparing anything, so the caller decides when a refresh is due.
void MeasurementModelBase::refresh()
{
    emit valueChanged();
    emit unitChanged();
}

} // namespace korv
