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
using DatabaseFamily = fdb::FlightDatabaseFamily;

// Each test builds one record and passes it to roundTrip together with the send slot and the
// received signal of the same message, so the pair under test is picked by the two member
// pointers. The records come from shared builders, or are filled in place where the test needs its
// own values.
TEST(FlightDatabaseRoundTrip, CameraFiles)
{
    roundTrip<DatabaseFamily>(fdb::CameraFiles(1, QStringLiteral("CAM"), 2, 300, cam::ResolutionMode::Fhd),
                      &DatabaseFamily::sendCameraFiles, &DatabaseFamily::cameraFilesReceived);
}

TEST(FlightDatabaseRoundTrip, BatteryData)
{
    roundTrip<DatabaseFamily>(batteryData(12), &DatabaseFamily::sendBatteryData, &DatabaseFamily::batteryDataReceived);
}

TEST(FlightDatabaseRoundTrip, MotorsStats)
{
    roundTrip<DatabaseFamily>(motorsStats(4), &DatabaseFamily::sendMotorsStats, &DatabaseFamily::motorsStatsReceived);
}

TEST(FlightDatabaseRoundTrip, LidarMonitoring)
{
    roundTrip<DatabaseFamily>(lidarMonitoring(true, 120), &DatabaseFamily::sendLidarMonitoring, &DatabaseFamily::lidarMonitoringReceived);
}

TEST(FlightDatabaseRoundTrip, ObcStatistics)
{
    lgbk::ObcStatistics statistics;
    statistics.setCpuTemperature(logbookDistribution(45.0f));
    // One appended entry sends a vector with content, while cpuFreq is not filled here. The uint8
    // dataPartition follows cpuLoad in the record, so a wrongly read vector would also spoil the 3
    // set below.
    statistics.editCpuLoad().append(logbookDistribution(0.5f));
    statistics.setDataPartition(3);
    roundTrip<DatabaseFamily>(statistics, &DatabaseFamily::sendObcStatistics, &DatabaseFamily::obcStatisticsReceived);
}
