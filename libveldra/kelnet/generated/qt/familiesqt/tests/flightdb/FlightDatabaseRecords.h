/*
 * Builds filled records whose variable parts the caller sizes, so one builder serves several
 * expected byte counts. Values step up from a base or an index, which keeps neighbouring fields
 * and elements distinguishable after a read. The size table in the record checks depends on these
 * shapes, so a changed element count or optional changes its expected numbers.
 */
#pragma once

// Flight-database records with every field away from its starting value,
// shared by the record checks and the round trips.

#include <flightdbwire/BatteryData.h>
#include <flightdbwire/GnssStats.h>
#include <flightdbwire/LidarMonitoring.h>
#include <flightdbwire/MotorsStats.h>
#include <flightdbwire/RfLink.h>

namespace flightdbtest {

// The constructor takes no phase id; a test that needs one calls setPhaseId afterwards.
inline fdb::StatisticsDistribution distribution(float base)
{
    return fdb::StatisticsDistribution(base, base + 1.0f, base + 2.0f, base + 3.0f);
}

inline lgbk::StatisticsDistribution logbookDistribution(float base)
{
    return lgbk::StatisticsDistribution(base, base + 1.0f, base + 2.0f, base + 3.0f);
}

// A battery record with `cells` cell voltages.
inline fdb::BatteryData batteryData(int cells)
{
    kelnetqt::Vector<quint16, 12> voltages;
    for (int i = 0; i < cells; ++i)
        voltages.append(quint16(3900 + i));
    return fdb::BatteryData(2, 95, 40, 5200, 5400, 120, 900, 70000, 35, 12000, 450, voltages, 47, -3);
}

inline fdb::RfLink rfLink(int counts)
{
    // Four counts give 1, 101, 201 and 301.
    kelnetqt::Vector<quint16, 9> histogram;
    for (int i = 0; i < counts; ++i)
        histogram.append(quint16(100 * i + 1));
    return fdb::RfLink(3, distribution(20.0f), histogram);
}

inline fdb::MotorsStats motorsStats(int motors)
{
    fdb::MotorsStats stats;
    stats.setPhaseId(5);
    // Motor 1 gets distributions starting at 41 and 61, and the numbers 8 and 3601.
    for (quint8 i = 0; i < motors; ++i)
        stats.editMotors().append(fdb::MotorStats(id::Device(id::Component::Motor, i), distribution(40.0f + i),
                                                  distribution(60.0f + i), 7u + i, 3600u + i));
    return stats;
}

inline fdb::LidarMonitoring lidarMonitoring(bool temperature, int alerts)
{
    fdb::LidarMonitoring monitoring;
    // When false, the optional stays absent and costs only its presence byte on the wire.
    if (temperature)
        monitoring.setTemperature(kelnetqt::Optional<lgbk::StatisticsDistribution>(logbookDistribution(30.0f)));
    monitoring.setPower(logbookDistribution(9000.0f));
    for (int i = 0; i < alerts; ++i)
        monitoring.editAlerts().append(lgbk::LidarAlertCount(quint32(100 + i), quint32(i + 1)));
    return monitoring;
}

} // namespace flightdbtest
