// Flight-database messages through two protocol stacks joined by a byte pipe:
// sent by one side's family object, decoded by the other's.

#include "FamilyRoundTrip.h"
#include "FlightDatabaseRecords.h"

#include <flightdbwire/CameraFiles.h>
#include <flightdbwire/FlightDatabaseFamily.h>
#include <logbookwire/ObcStatistics.h>

#include <gtest/gtest.h>

using namespace familytest;
using namespace flightdbtest;
using Family = fdb::FlightDatabaseFamily;

TEST(FlightDatabaseRoundTrip, CameraFiles)
{
    roundTrip<Family>(fdb::CameraFiles(1, QStringLiteral("CAM"), 2, 300, cam::ResolutionMode::Fhd),
                      &Family::sendCameraFiles, &Family::cameraFilesReceived);
}

TEST(FlightDatabaseRoundTrip, BatteryData)
{
    roundTrip<Family>(batteryData(12), &Family::sendBatteryData, &Family::batteryDataReceived);
}

TEST(FlightDatabaseRoundTrip, MotorsStats)
{
    roundTrip<Family>(motorsStats(4), &Family::sendMotorsStats, &Family::motorsStatsReceived);
}

TEST(FlightDatabaseRoundTrip, LidarMonitoring)
{
    roundTrip<Family>(lidarMonitoring(true, 120), &Family::sendLidarMonitoring, &Family::lidarMonitoringReceived);
}

TEST(FlightDatabaseRoundTrip, ObcStatistics)
{
    lgbk::ObcStatistics statistics;
    statistics.setCpuTemperature(logbookDistribution(45.0f));
    statistics.editCpuLoad().append(logbookDistribution(0.5f));
    statistics.setDataPartition(3);
    roundTrip<Family>(statistics, &Family::sendObcStatistics, &Family::obcStatisticsReceived);
}
