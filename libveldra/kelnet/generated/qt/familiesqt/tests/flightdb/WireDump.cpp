// Prints the binary form of a set of flight-database values, one "name hex"
// line each, for golden_bytes.py to compare with Python's struct packing.

#include "../FamilyChecks/WireDump.h"

#include <flightdbwire/CameraFiles.h>
#include <flightdbwire/ControlStats.h>
#include <flightdbwire/FlightIdentification.h>
#include <flightdbwire/FlightStatistics.h>
#include <flightdbwire/GnssStats.h>
#include <flightdbwire/LidarMonitoring.h>
#include <flightdbwire/MotorsStats.h>
#include <flightdbwire/PilotingModes.h>
#include <flightdbwire/RfLink.h>
#include <flightdbwire/StatisticsDistribution.h>
#include <flightdbwire/TrajectoryData.h>

using namespace wiredump;

// Builds fixed values and passes each to print under its own name, adding a version table where an
// older layout is wanted. A value printed with and without a version is the same object both
// times, so such a pair of lines can differ only through the version gates. Names and values have
// to stay in step with the script that reads the output.
int main()
{
    const fdb::CameraFiles camera(1, QStringLiteral("CAM"), 2, 300, cam::ResolutionMode::Fhd);
    print("camera_files", camera);
    // versionOf takes the family id first and the version second: family 10 at version 6, where
    // the resolution byte is left out.
    const kelnetqt::FamiliesVersion six = versionOf(10, 6);
    print("camera_files_v6", camera, &six);
    // Six characters go into a prefix bounded at four, so this line shows how the bounded string
    // is written when its input is too long.
    print("camera_files_long_prefix", fdb::CameraFiles(0, QStringLiteral("CAMERA"), 0, 0, cam::ResolutionMode::Uhd));

    fdb::FlightStatus mapping;
    mapping.setMapping(true);
    const fdb::FlightIdentification identification(0, QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("F"), 3,
                                                   mapping);
    print("flight_identification", identification);
    const kelnetqt::FamiliesVersion two = versionOf(10, 2);
    print("flight_identification_v2", identification, &two);

    print("trajectory", fdb::TrajectoryData(1, -5, 120, -30, 510, 2400));
    print("flight_statistics", fdb::FlightStatistics(2, 3600, 42));

    fdb::StatisticsDistribution seven(1.0f, 2.0f, 3.0f, 4.0f);
    // The phase id is set apart from the four floats, and its 7 matches none of them, so it can be
    // told apart in the bytes.
    seven.setPhaseId(7);
    print("distribution", seven);
    const kelnetqt::FamiliesVersion four = versionOf(10, 4);
    print("distribution_v4", seven, &four);

    kelnetqt::Vector<quint16, 9> histogram;
    // Twelve appends, 1 to 12, go to a vector bounded at nine, so the loop runs three past the
    // bound.
    for (quint16 i = 0; i < 12; ++i)
        histogram.append(quint16(i + 1));
    print("rf_link_twelve", fdb::RfLink(3, fdb::StatisticsDistribution(0.5f, 0.25f, 0.0f, 1.0f), histogram));

    print("piloting_modes", fdb::PilotingModes(2, 10, 20, 30, ctrl::RcModes::Mode4, 40, 50));

    fdb::MotorsStats motors;
    motors.setPhaseId(5);
    motors.editMotors().append(fdb::MotorStats(id::Device(id::Component::Motor, 1),
                                               fdb::StatisticsDistribution(3.0f, 4.0f, 1.0f, 2.0f),
                                               fdb::StatisticsDistribution(5.0f, 6.0f, 7.0f, 8.0f), 9, 10));
    print("motors_stats", motors);
    print("gnss_stats", fdb::GnssStats(4, lgbk::StatisticsDistribution(5.0f, 6.0f, 7.0f, 8.0f),
                                       lgbk::StatisticsDistribution(1.0f, 2.0f, 3.0f, 4.0f), 30, 600));

    fdb::LidarMonitoring lidar;
    lidar.setPower(lgbk::StatisticsDistribution(1.0f, 2.0f, 3.0f, 4.0f));
    // Printed before the temperature and the alerts are added, since the same object is extended
    // below. Moving this line down would lose the case without them.
    print("lidar_monitoring_bare", lidar);
    lidar.setTemperature(kelnetqt::Optional<lgbk::StatisticsDistribution>(lgbk::StatisticsDistribution(20, 40, 30, 2)));
    // Gives the pairs (100, 1), (101, 2) and (102, 3), so ids and counts cannot be mistaken for
    // each other.
    for (quint32 i = 0; i < 3; ++i)
        lidar.editAlerts().append(lgbk::LidarAlertCount(100 + i, i + 1));
    print("lidar_monitoring", lidar);

    print("control_stats", fdb::ControlStats(1, 3, 1500, 0));
    return 0;
}
