/*
 * Maps a sensor type number to a fixed pair of dose rate thresholds, both given in µSv/h.
 */
#include "RadiationSensor.h"

namespace korv {

// The thresholds equal those of type 1, so only the type tells the two sensors apart.
RadiationSensor::RadiationSensor() : RadiationSensor(0, 0.1, 10000.0) {}

RadiationSensor::RadiationSensor(int type, double lower, double upper)
    : m_type(type), m_lowerThreshold(lower, uSvh, true), m_upperThreshold(upper, uSvh, true)
{
}

RadiationSensor RadiationSensor::get(int type)
{
    switch (type) {
    case 1:
        return RadiationSensor(1, 0.1, 10000.0);
    case 2:
        return RadiationSensor(2, 1.0, 100000.0);
    case 3:
        return RadiationSensor(3, 10.0, 1000000.0);
    case 4:
        return RadiationSensor(4, 0.05, 100000.0);
    default:
        return RadiationSensor();
    }
}

} // namespace korv
