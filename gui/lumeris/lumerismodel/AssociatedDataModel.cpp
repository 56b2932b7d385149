/*
 * Presents the trajectory's colouring and its dose-rate range as plain numbers for property
 * bindings. Reads go straight to the visual parameters, so no copy of the bounds can go stale;
 * only the display unit is kept here. Changes made through the setters come back as signals of the
 * parameters or the range, which the constructor forwards as this object's own notifications.
 */
#include "lumerismodel/AssociatedDataModel.h"

#include <mission/VisualParameters.h>
#include <unitsview/MeasurementSystemModel.h>

namespace korv {

namespace {

constexpr double OtherMin = 0.0;
constexpr double OtherMax = 10000.0;

} // namespace

AssociatedDataModel::AssociatedDataModel(VisualParameters* parameters, QObject* parent)
    : QObject(parent), m_parameters(parameters)
{
    if (parameters) {
        connect(parameters, &VisualParameters::trajectoryAssociatedDataChanged, this,
                &AssociatedDataModel::associatedDataChanged);
        AssociatedDataRangeBase* range = &parameters->editRadiationDoseRateRange();
        connect(range, &AssociatedDataRangeBase::boundsChanged, this, &AssociatedDataModel::boundsChanged);
        connect(range, &AssociatedDataRangeBase::autoBoundsChanged, this, &AssociatedDataModel::autoBoundsChanged);
    }
    // A change of colouring refreshes every property.
    connect(this, &AssociatedDataModel::associatedDataChanged, this, &AssociatedDataModel::boundsChanged);
    connect(this, &AssociatedDataModel::associatedDataChanged, this, &AssociatedDataModel::autoBoundsChanged);
    connect(this, &AssociatedDataModel::associatedDataChanged, this, &AssociatedDataModel::unitChanged);
    connect(MeasurementSystemModel::instance(), &MeasurementSystemModel::radiationDoseRateUnitChanged, this,
            &AssociatedDataModel::onUnitChanged);
    // Replaces the default unit of m_unit with the current display unit before the first read.
    onUnitChanged();
}

AssociatedDataModel::~AssociatedDataModel() = default;

void AssociatedDataModel::onUnitChanged()
{
    // The unit is stored before the signals go out, because a slot rereading min, max or unit in
    // response converts with m_unit. The bounds are announced too: the stored rates stay the same,
    // but their numbers differ in the new unit.
    m_unit = MeasurementSystemModel::radiationDoseRateUnit();
    emit unitChanged();
    emit boundsChanged();
}

// Gate for the range accessors below. It is also false once the parameters have been destroyed,
// since the QPointer then reads as null.
bool AssociatedDataModel::isRadiation() const
{
    return m_parameters && m_parameters->dataAssociatedWithTrajectory() == AssociatedData::Radiation;
}

double AssociatedDataModel::min() const
{
    return isRadiation() ? m_parameters->radiationDoseRateRange().lowerBound().value(m_unit) : OtherMin;
}

double AssociatedDataModel::max() const
{
    return isRadiation() ? m_parameters->radiationDoseRateRange().upperBound().value(m_unit) : OtherMax;
}

// The number is taken in m_unit, the same unit min() reports. A bound equal to the present one is
// not set again, and the upper bound is passed back as it stands because setBounds takes both
// ends.
void AssociatedDataModel::setMin(double min)
{
    if (!isRadiation())
        return;
    AssociatedDataRange<RadiationDoseRate>& range = m_parameters->editRadiationDoseRateRange();
    const RadiationDoseRate lower(min, m_unit, true);
    if (!(lower == range.lowerBound()))
        range.setBounds(lower, range.upperBound());
}

void AssociatedDataModel::setMax(double max)
{
    if (!isRadiation())
        return;
    AssociatedDataRange<RadiationDoseRate>& range = m_parameters->editRadiationDoseRateRange();
    const RadiationDoseRate upper(max, m_unit, true);
    if (!(upper == range.upperBound()))
        range.setBounds(range.lowerBound(), upper);
}

QString AssociatedDataModel::unit() const
{
    return isRadiation() ? m_unit->symbol() : QString();
}

int AssociatedDataModel::associatedData() const
{
    return m_parameters ? int(m_parameters->dataAssociatedWithTrajectory()) : 0;
}

void AssociatedDataModel::setAssociatedData(int type)
{
    if (!m_parameters)
        return;
    // The cast has no range check, so type must be a value of AssociatedData::Type, such as the
    // one AssociatedDataListModel gives under ModelDataRole.
    m_parameters->setDataAssociatedWithTrajectory(AssociatedData::Type(type));
    m_parameters->setAutoAssociateData(false);
}

bool AssociatedDataModel::autoBounds() const
{
    return isRadiation() && m_parameters->radiationDoseRateRange().autoBounds();
}

void AssociatedDataModel::setAutoBounds(bool on)
{
    if (!isRadiation())
        return;
    m_parameters->editRadiationDoseRateRange().setAutoBounds(on);
}

} // namespace korv
