#pragma once

#include <robot/robot_export.h>

#include <units/Radiation.h>

namespace korv {

/// The radiation sensor a drone carries, as a value: its type and the range
/// of dose rates it measures, from `lowerThreshold` (below it the reading is
/// background noise) to `upperThreshold` (above it the sensor saturates).
/// The views use the range for their scales; the default dose rates of a
/// type are these two thresholds.
///
/// The sensors, by `get`:
///
/// | type | sensor | lower threshold | upper threshold |
/// |---|---|---|---|
/// | 0 | none or not known (the default) | 0.1 µSv/h | 10,000 µSv/h |
/// | 1 | model-2 sensor, code 0x20300 | 0.1 µSv/h | 10,000 µSv/h |
/// | 2 | model-2 sensor, code 0x20320 | 1 µSv/h | 100,000 µSv/h |
/// | 3 | model-2 sensor, code 0x20340 | 10 µSv/h | 1,000,000 µSv/h |
/// | 4 | the live drones' sensor | 0.05 µSv/h | 100,000 µSv/h |
class ROBOT_EXPORT RadiationSensor
{
public:
    /// The default sensor (type 0).
    RadiationSensor();

    /// The sensor of a type from the table; any other number gives the
    /// default sensor (type 0).
    static RadiationSensor get(int type);

    int type() const { return m_type; }
    const RadiationDoseRate& lowerThreshold() const { return m_lowerThreshold; }
    const RadiationDoseRate& upperThreshold() const { return m_upperThreshold; }

    bool operator==(const RadiationSensor& other) const
    {
        return m_type == other.m_type && m_lowerThreshold == other.m_lowerThreshold
            && m_upperThreshold == other.m_upperThreshold;
    }
    bool operator!=(const RadiationSensor& other) const { return !(*this == other); }

private:
    RadiationSensor(int type, double lower, double upper);

    int m_type;
    RadiationDoseRate m_lowerThreshold;
    RadiationDoseRate m_upperThreshold;
};

} // namespace korv
