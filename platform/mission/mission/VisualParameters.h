#pragma once

#include <mission/mission_export.h>

#include <units/Radiation.h>

#include <QObject>

namespace korv {

/// What the trajectory of a flight is coloured by.
namespace AssociatedData {
Q_NAMESPACE_EXPORT(MISSION_EXPORT)

enum Type : int {
    Uniform = 0,
    Radiation = 1,
};
Q_ENUM_NS(Type)

} // namespace AssociatedData

/// The signals of a value range shown over a trajectory.
class MISSION_EXPORT AssociatedDataRangeBase : public QObject
{
    Q_OBJECT

public:
    explicit AssociatedDataRangeBase(QObject* parent = nullptr);
    ~AssociatedDataRangeBase() override;

signals:
    void boundsChanged();
    void autoBoundsChanged();
};

/// A range of values shown over a trajectory: a lower and an upper bound,
/// and the data's own minimum and maximum. With automatic bounds (the
/// default) the bounds follow the data's extremes; setting a bound turns
/// automatic bounds off. Signals are emitted only on changes.
template <typename T>
class AssociatedDataRange : public AssociatedDataRangeBase
{
public:
    explicit AssociatedDataRange(QObject* parent = nullptr) : AssociatedDataRangeBase(parent) {}

    const T& lowerBound() const { return m_lower; }
    const T& upperBound() const { return m_upper; }
    const T& dataMin() const { return m_dataMin; }
    const T& dataMax() const { return m_dataMax; }
    bool autoBounds() const { return m_autoBounds; }

    void setBounds(const T& lower, const T& upper)
    {
        setAutoBounds(false);
        applyBounds(lower, upper);
    }
    void setAutoBounds(bool autoBounds)
    {
        if (autoBounds == m_autoBounds)
            return;
        m_autoBounds = autoBounds;
        emit autoBoundsChanged();
        if (autoBounds)
            applyBounds(m_dataMin, m_dataMax);
    }
    /// The data's extremes; the bounds follow them while automatic.
    void setDataRange(const T& min, const T& max)
    {
        m_dataMin = min;
        m_dataMax = max;
        if (m_autoBounds)
            applyBounds(min, max);
    }

private:
    void applyBounds(const T& lower, const T& upper)
    {
        if (lower == m_lower && upper == m_upper)
            return;
        m_lower = lower;
        m_upper = upper;
        emit boundsChanged();
    }

    T m_lower;
    T m_upper;
    T m_dataMin;
    T m_dataMax;
    bool m_autoBounds = true;
};

/// How a flight's trajectory is shown: what it is coloured by and the range
/// of the radiation dose rate. With automatic association (the default), a
/// flight whose data holds radiation is coloured by it when its log loads
/// (`associateAutomatically`).
class MISSION_EXPORT VisualParameters : public QObject
{
    Q_OBJECT

public:
    explicit VisualParameters(QObject* parent = nullptr);
    ~VisualParameters() override;

    AssociatedData::Type dataAssociatedWithTrajectory() const { return m_associated; }
    /// Emits `trajectoryAssociatedDataChanged` when the value changes.
    void setDataAssociatedWithTrajectory(AssociatedData::Type type);
    bool autoAssociateData() const { return m_autoAssociate; }
    void setAutoAssociateData(bool autoAssociate);
    /// With automatic association on: radiation when `hasRadiation`, else
    /// uniform.
    void associateAutomatically(bool hasRadiation);

    const AssociatedDataRange<RadiationDoseRate>& radiationDoseRateRange() const { return m_radiationRange; }
    AssociatedDataRange<RadiationDoseRate>& editRadiationDoseRateRange() { return m_radiationRange; }

    /// Takes every value of `other` (emitting the change signals).
    void assignFrom(const VisualParameters& other);

signals:
    void trajectoryAssociatedDataChanged();

private:
    AssociatedData::Type m_associated = AssociatedData::Uniform;
    bool m_autoAssociate = true;
    AssociatedDataRange<RadiationDoseRate> m_radiationRange;
};

} // namespace korv
