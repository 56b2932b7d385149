#pragma once

#include <robot/robot_export.h>

#include <units/Time.h>

#include <QDateTime>
#include <QString>

namespace korv {

/// What a flight log says of its flight: when it started (local date and
/// time), the mission and flight names, the flight number and the duration.
/// A default one has an invalid start, empty names, number 0 and an invalid
/// duration.
class ROBOT_EXPORT FlightInfo
{
public:
    FlightInfo() = default;
    FlightInfo(const QDateTime& start, const QString& missionName, const QString& flightName, quint32 flightNumber,
               const Time& duration)
        : m_start(start),
          m_missionName(missionName),
          m_flightName(flightName),
          m_flightNumber(flightNumber),
          m_duration(duration)
    {
    }

    const QDateTime& start() const { return m_start; }
    const QString& missionName() const { return m_missionName; }
    const QString& flightName() const { return m_flightName; }
    quint32 flightNumber() const { return m_flightNumber; }
    const Time& duration() const { return m_duration; }

    bool operator==(const FlightInfo& other) const
    {
        return m_start == other.m_start && m_missionName == other.m_missionName
            && m_flightName == other.m_flightName && m_flightNumber == other.m_flightNumber
            && m_duration == other.m_duration;
    }
    bool operator!=(const FlightInfo& other) const { return !(*this == other); }

private:
    QDateTime m_start;
    QString m_missionName;
    QString m_flightName;
    quint32 m_flightNumber = 0;
    Time m_duration;
};

} // namespace korv
