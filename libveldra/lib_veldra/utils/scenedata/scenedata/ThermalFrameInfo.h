#pragma once

#include <scenedata/TimeStamped.h>

#include <QtGlobal>

namespace korv {

/// One frame of a thermal video: its time and the lowest and highest raw
/// thermal value in it. A default record has a default time and the whole
/// 16-bit range (min 0, max 65535).
class ThermalFrameInfo : public TimeStamped
{
public:
    ThermalFrameInfo() = default;
    ThermalFrameInfo(const Time& time, quint16 min, quint16 max) : TimeStamped(time), m_min(min), m_max(max) {}

    quint16 min() const { return m_min; }
    quint16 max() const { return m_max; }

    /// Equal time stamps (the units library's equality), minima and maxima.
    bool operator==(const ThermalFrameInfo& other) const
    {
        return timeStamp() == other.timeStamp() && m_min == other.m_min && m_max == other.m_max;
    }
    bool operator!=(const ThermalFrameInfo& other) const { return !(*this == other); }

private:
    quint16 m_min = 0;
    quint16 m_max = 65535;
};

} // namespace korv
