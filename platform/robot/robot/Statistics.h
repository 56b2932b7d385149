#pragma once

#include <robot/robot_export.h>

#include <units/Time.h>

#include <QtGlobal>

namespace korv {

/// A drone's lifetime counters: its total flight time (invalid until set)
/// and its total number of flights (arming count, 0 until set).
class ROBOT_EXPORT Statistics
{
public:
    const Time& totalFlightDuration() const { return m_totalFlightDuration; }
    quint64 totalFlightCount() const { return m_totalFlightCount; }

    void setTotalFlightDuration(const Time& duration) { m_totalFlightDuration = duration; }
    void setTotalFlightCount(quint64 count) { m_totalFlightCount = count; }

    bool operator==(const Statistics& other) const
    {
        return m_totalFlightDuration == other.m_totalFlightDuration && m_totalFlightCount == other.m_totalFlightCount;
    }
    bool operator!=(const Statistics& other) const { return !(*this == other); }

private:
    Time m_totalFlightDuration;
    quint64 m_totalFlightCount = 0;
};

} // namespace korv
