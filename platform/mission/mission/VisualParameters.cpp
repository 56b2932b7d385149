/*
 * Keeps a trajectory's display settings; copying goes through the setters, so listeners hear of
 * real changes.
 */
#include "VisualParameters.h"

namespace korv {

AssociatedDataRangeBase::AssociatedDataRangeBase(QObject* parent) : QObject(parent) {}

AssociatedDataRangeBase::~AssociatedDataRangeBase() = default;

// The range is a member and a child: it is destroyed before the QObject base deletes children, so
// never twice.
VisualParameters::VisualParameters(QObject* parent) : QObject(parent), m_radiationRange(this) {}

VisualParameters::~VisualParameters() = default;

void VisualParameters::setDataAssociatedWithTrajectory(AssociatedData::Type type)
{
    if (type == m_associated)
        return;
    m_associated = type;
    emit trajectoryAssociatedDataChanged();
}

void VisualParameters::setAutoAssociateData(bool autoAssociate)
{
    // Emits nothing and recolours nothing until `associateAutomatically` runs.
    m_autoAssociate = autoAssociate;
}

void VisualParameters::associateAutomatically(bool hasRadiation)
{
    if (m_autoAssociate)
        setDataAssociatedWithTrajectory(hasRadiation ? AssociatedData::Radiation : AssociatedData::Uniform);
}

void VisualParameters::assignFrom(const VisualParameters& other)
{
    setAutoAssociateData(other.m_autoAssociate);
    setDataAssociatedWithTrajectory(other.m_associated);
    const auto& range = other.m_radiationRange;
    // Extremes go first, since `setAutoBounds(true)` copies them into the bounds. An automatic
    // range taking data 0 to 10 with manual bounds 1 to 4 emits `boundsChanged` for both.
    m_radiationRange.setDataRange(range.dataMin(), range.dataMax());
    if (range.autoBounds())
        m_radiationRange.setAutoBounds(true);
    else
        m_radiationRange.setBounds(range.lowerBound(), range.upperBound());
}

} // namespace korv
