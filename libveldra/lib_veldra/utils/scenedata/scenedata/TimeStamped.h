#pragma once

#include <units/Time.h>

namespace korv {

/// A record that carries one time; the base of every record of a time series.
/// The time of a default record is a default-constructed (invalid) time.
class TimeStamped
{
public:
    TimeStamped() = default;
    explicit TimeStamped(const Time& timeStamp) : m_timeStamp(timeStamp) {}

    const Time& timeStamp() const { return m_timeStamp; }
    /// Replaces the time (value, unit and validity).
    void setTimeStamp(const Time& timeStamp) { m_timeStamp = timeStamp; }

private:
    Time m_timeStamp;
};

} // namespace korv
