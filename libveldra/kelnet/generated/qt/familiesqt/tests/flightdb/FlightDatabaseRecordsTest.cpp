// The flight-database records: sizes in every version band, the fields that a
// band leaves out kept on reading, texts and JSON forms where they differ from
// the usual, and the bitfield.

#include "FlightDatabaseRecords.h"

#include "../vehicle/VehicleChecks.h"

#include <flightdbwire/AvionicsFiles.h>
#include <flightdbwire/CameraFiles.h>
#include <flightdbwire/Collisions.h>
#include <flightdbwire/ControlStats.h>
#include <flightdbwire/FlightDuration.h>
#include <flightdbwire/FlightIdentification.h>
#include <flightdbwire/FlightLocation.h>
#include <flightdbwire/FlightStatistics.h>
#include <flightdbwire/FlightStatus.h>
#include <flightdbwire/LightingModes.h>
#include <flightdbwire/MaxTemperatures.h>
#include <flightdbwire/MotorsHealthResults.h>
#include <flightdbwire/OdometryDelay.h>
#include <flightdbwire/PilotingModes.h>
#include <flightdbwire/Stability.h>
#include <flightdbwire/StorageInfo.h>
#include <flightdbwire/TrajectoryData.h>
#include <flightdbwire/Vibrations.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace flightdbtest;
using namespace vehicletest;

namespace {

// Family numbers as WireVersions takes them, each paired with a version. The first is the flight
// database's own; the other two belong to types nested in its records.
constexpr int Family = 10;
constexpr int QualifiedId = 19;
constexpr int IdentificationId = 2;

// One-letter texts keep the wire form short: a phase byte, three texts of a length byte plus one
// letter, the number and the flags make nine bytes.
fdb::FlightIdentification flightIdentification()
{
    fdb::FlightStatus flags;
    flags.setMapping(true);
    return fdb::FlightIdentification(0, QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("F"), 3, flags);
}

// Fifteen one-byte values, two of them negative, so the full form is 15 bytes.
fdb::MaxTemperatures maxTemperatures()
{
    return fdb::MaxTemperatures(1, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, -10, -11, 25);
}

// The last two values, 40 and 50, are the autonomous times, which versions below 10 leave out.
// Mode4 is used because a null mode in JSON resets to Mode2, so the reset is visible.
fdb::PilotingModes pilotingModes()
{
    return fdb::PilotingModes(2, 10, 20, 30, ctrl::RcModes::Mode4, 40, 50);
}

// One record's size per version of the flight-database family: (version, size) pairs.
struct SizeRow
{
    RecordValue value;
    // The byte count when toBinary gets a null version table.
    int noTable;
    std::vector<std::pair<int, int>> sizes;
};

// Each row is written once without a table and once per listed version. The checks are EXPECTs, so
// one wrong size does not hide the rest of the table.
void checkSizeTable(const std::vector<SizeRow>& rows)
{
    for (const SizeRow& row : rows) {
        // Puts the record's text into failure messages, since the rows share the same check lines.
        SCOPED_TRACE(row.value.value->toString().toStdString());
        EXPECT_EQ(row.value.value->toBinary(nullptr).size(), row.noTable) << "no table";
        for (const auto& [version, size] : row.sizes) {
            const WireVersions versions(Family, version);
            const QByteArray bytes = row.value.value->toBinary(&versions);
            EXPECT_EQ(bytes.size(), size) << "version " << version;
            // What a band writes reads back into a copy and leaves it whole.
            const std::unique_ptr<kelnetqt::Serializable> copy = row.value.copy();
            // The target has to be a copy and not a fresh record: fields that the version leaves
            // out are not touched by the read, so a fresh record would keep its starting values
            // there and compare unequal. Where the expected size is 0, reading the empty bytes
            // must still succeed.
            EXPECT_TRUE(copy->fromBinary(bytes, &versions)) << "version " << version;
            EXPECT_TRUE(row.value.equals(*copy)) << "version " << version;
        }
    }
}

} // namespace

// Versions are listed on both sides of each change, for example 8 and 7 for the battery, so a band
// moved by one version changes a checked size. Versions 11 and -1 lie outside the bands and write
// nothing.
TEST(FlightDatabaseRecords, SizesByVersionBand)
{
    // The phase id is written only up to version 4, which makes 17 bytes there and 16 from version
    // 5 on.
    fdb::StatisticsDistribution seven(1.0f, 2.0f, 3.0f, 4.0f);
    seven.setPhaseId(7);
    // A nested distribution follows the same rule as a lone one. Stability is 1 + 3 * 16 = 49
    // bytes from version 5 and 1 + 3 * 17 = 52 at version 4. RfLink with four counts is 1 + 16 + 1
    // + 4 * 2 = 26 at version 9, loses the histogram and its count byte at 8, which leaves 17, and
    // gains the phase id at 4, which makes 18. Five battery cells add ten bytes at version 8 and
    // none at 7.
    checkSizeTable({
        {record(fdb::CameraFiles(1, QStringLiteral("CAM"), 2, 300, cam::ResolutionMode::Fhd)), 10,
         {{10, 10}, {7, 10}, {6, 9}, {0, 9}, {11, 0}}},
        {record(flightIdentification()), 9, {{10, 9}, {3, 9}, {2, 7}, {0, 7}}},
        {record(batteryData(0)), 24, {{10, 24}, {8, 24}, {7, 15}, {0, 15}}},
        {record(batteryData(5)), 34, {{8, 34}, {7, 15}}},
        {record(seven), 16, {{10, 16}, {5, 16}, {4, 17}, {0, 17}, {11, 0}, {-1, 0}}},
        {record(fdb::Stability(1, distribution(1), distribution(2), distribution(3))), 49,
         {{10, 49}, {5, 49}, {4, 52}}},
        {record(fdb::Vibrations(4, distribution(0.5f))), 17, {{10, 17}, {5, 17}, {4, 18}}},
        {record(rfLink(4)), 26, {{10, 26}, {9, 26}, {8, 17}, {5, 17}, {4, 18}}},
        {record(rfLink(0)), 18, {{9, 18}, {8, 17}}},
        {record(pilotingModes()), 12, {{10, 12}, {9, 8}, {0, 8}}},
        {record(fdb::Collisions(1, 2, 3, 4, 5, 9.5f, 6)), 10, {{10, 10}, {5, 10}, {4, 8}}},
        {record(maxTemperatures()), 15, {{10, 15}, {6, 15}, {5, 11}, {4, 11}, {3, 10}}},
        {record(motorsStats(2)), 86, {{10, 86}, {7, 86}, {6, 78}, {5, 78}, {4, 82}}},
        {record(lidarMonitoring(false, 0)), 18, {{10, 18}}},
        {record(lidarMonitoring(true, 3)), 58, {{10, 58}}},
    });
}

// Older versions carry fewer fields, and a read must leave the others as they were. Zero bytes are
// the input, so a field that was read turns to 0 and one that was skipped still shows the
// builder's value.
TEST(FlightDatabaseRecords, FieldsOutsideTheBandKeepTheirValue)
{
    const WireVersions seven(Family, 7);
    fdb::BatteryData battery = batteryData(3);
    // Fifteen bytes is the whole battery record at version 7, so the currents, the average power
    // and the cell voltages are not in it.
    EXPECT_TRUE(battery.fromBinary(QByteArray(15, '\0'), &seven));
    EXPECT_EQ(battery.maxCurrent(), 70000u);
    EXPECT_EQ(battery.averageCurrent(), 12000);
    EXPECT_EQ(battery.averagePower(), 450);
    EXPECT_EQ(battery.minCellVoltage().size(), 3);
    // The counterpart to the kept fields: this one is inside the band, so it takes the zero from
    // the input.
    EXPECT_EQ(battery.startPercent(), 0);

    const WireVersions nine(Family, 9);
    fdb::PilotingModes modes = pilotingModes();
    // Eight bytes is the size below version 10, without the two autonomous times.
    EXPECT_TRUE(modes.fromBinary(QByteArray(8, '\0'), &nine));
    EXPECT_EQ(modes.autonomousTime(), 40);
    EXPECT_EQ(modes.autonomousPausedTime(), 50);
    EXPECT_EQ(modes.assisttime(), 0);

    // A distribution read at version 10 keeps its phaseId; at version 4 it is read.
    fdb::StatisticsDistribution read;
    read.setPhaseId(7);
    const WireVersions ten(Family, 10);
    // Sixteen bytes hold just the four floats. Since equality compares the phase id too, a
    // distribution with a non-zero one does not survive a trip at this version into a fresh
    // record.
    EXPECT_TRUE(read.fromBinary(QByteArray(16, '\0'), &ten));
    EXPECT_EQ(read.phaseId(), 7);
    const WireVersions four(Family, 4);
    // The leading 09 is the phase id, which comes before the floats.
    EXPECT_TRUE(read.fromBinary(hex("09") + QByteArray(16, '\0'), &four));
    EXPECT_EQ(read.phaseId(), 9);
    // Unequal by phaseId alone.
    fdb::StatisticsDistribution other = read;
    other.setPhaseId(1);
    EXPECT_NE(other, read);
}

// Each table names only a neighbour's family, and the record's own fields are still written in
// full. The nested value alone shrinks: the duration goes from 1 + 5 + 4 = 10 bytes to 1 + 4 = 5,
// the location from 22 to its phase byte, and the storage record loses the two bytes of its
// device.
TEST(FlightDatabaseRecords, SizesByTheNeighboursVersions)
{
    const fdb::FlightDuration duration(1, qual::Uint32Value(1700000000u, qual::Status()), 3600);
    const fdb::StorageInfo storage(1, id::Device(id::Component::Ssd, 0), 1u << 20, 1u << 19);
    const fdb::FlightLocation location(1, qual::GeoPosition(46.5, 6.6, 400.0f, qual::Status()));
    const WireVersions qualZero(QualifiedId, 0);
    const WireVersions qualOne(QualifiedId, 1);
    const WireVersions idTwo(IdentificationId, 2);
    const WireVersions idThree(IdentificationId, 3);
    EXPECT_EQ(duration.toBinary(&qualZero).size(), 10);
    EXPECT_EQ(duration.toBinary(&qualOne).size(), 5);
    EXPECT_EQ(location.toBinary(&qualZero).size(), 22);
    EXPECT_EQ(location.toBinary(&qualOne).size(), 1);
    EXPECT_EQ(storage.toBinary(&idTwo).size(), 11);
    EXPECT_EQ(storage.toBinary(&idThree).size(), 9);

    // Motors shrink to their three floats; a peer at the same versions keeps a default identifier.
    fdb::MotorsHealthResults health;
    // Index 2 makes this identifier differ from a default one, so the check further down can tell
    // that it was not carried.
    health.editMotors().append(fdb::MotorHealthResults(id::Device(id::Component::Motor, 2), 1.5f, 2.5f, 0.125f));
    const QByteArray bytes = health.toBinary(&idThree);
    // Phase id, element count and three floats; with the identifier the motor would take 14 bytes
    // instead of 12.
    EXPECT_EQ(bytes.size(), 1 + 1 + 12);
    fdb::MotorsHealthResults read;
    EXPECT_TRUE(read.fromBinary(bytes, &idThree));
    // An ASSERT, because the lines below index element 0 and must not run on an empty vector.
    ASSERT_EQ(read.motors().size(), 1);
    EXPECT_EQ(read.motors().at(0).identifier(), id::Device());
    EXPECT_EQ(read.motors().at(0).measuredCoilResistance(), 0.125f);
}

TEST(FlightDatabaseRecords, UnbandedRecordsReadBack)
{
    // Filled up to its bound of four, which gives the 2 + 4 * 14 bytes expected below.
    kelnetqt::Vector<fdb::MotorHealthResults, 4> motors;
    for (quint8 i = 0; i < 4; ++i)
        motors.append(fdb::MotorHealthResults(id::Device(id::Component::Motor, i), 0.5f * i, 1.0f + i, 0.2f));
    // The number beside each record is its size in bytes. The avionics files take 1 + (1 + 12) +
    // (1 + 9) = 24. The lidar record with two alerts takes 1 + 16 for the present temperature, 16
    // for the power, 1 for the count and 2 * 8 for the alerts, so 50.
    checkRecords(Family, 10,
                 {{record(fdb::AvionicsFiles(2, QStringLiteral("avionics.log"), QStringLiteral("debug.log"))), 24},
                  {record(fdb::TrajectoryData(1, -5, 120, 380, 510, 2400)), 11},
                  {record(fdb::FlightStatistics(2, 3600, 42)), 7},
                  {record(fdb::LightingModes(3, 10, 20, 30)), 7},
                  {record(fdb::MotorsHealthResults(6, motors)), 2 + 4 * 14},
                  {record(fdb::OdometryDelay(7, logbookDistribution(0.01f), logbookDistribution(0.02f))), 33},
                  {record(fdb::GnssStats(8, logbookDistribution(12), logbookDistribution(1.5f), 30, 600)), 41},
                  {record(fdb::ControlStats(1, 3, 1500, 0)), 11},
                  {record(lidarMonitoring(true, 2)), 50}});
}

TEST(FlightDatabaseRecords, Texts)
{
    fdb::StatisticsDistribution seven(1.0f, 2.0f, 3.0f, 4.0f);
    seven.setPhaseId(7);
    // The text form takes no version table, so the phase id appears here although recent versions
    // do not send it.
    EXPECT_EQ(seven.toString(), "StatisticsDistribution:\n- PhaseId = 7- Mean = 1.000000- Variance = 2.000000"
                                "- Min = 3.000000- Max = 4.000000");
    // A nested record prints its own heading and line break in the middle of the outer text, and
    // has its own phase id.
    EXPECT_EQ(fdb::Vibrations().toString(),
              "Vibrations:\n- PhaseId = 0- Gyro = StatisticsDistribution:\n- PhaseId = 0- Mean = 0.000000"
              "- Variance = 0.000000- Min = 0.000000- Max = 0.000000");
    EXPECT_EQ(flightIdentification().toString(),
              "FlightIdentification:\n- PhaseId = 0- AssetName = A- InspectionName = I- FlightName = F"
              "- FlightNumber = 3- Flags = FlightStatus = 0x1");
    EXPECT_TRUE(fdb::TrajectoryData(1, -5, 0, 0, 0, 0).toString().contains("- AltitudeAboveTakeOffMin = -5"));
    EXPECT_TRUE(pilotingModes().toString().contains("- Assisttime = 10"));
    // The JSON form keeps the whole prefix; the wire form cuts it to four bytes.
    const fdb::CameraFiles camera(0, QStringLiteral("CAMERA"), 0, 0, cam::ResolutionMode::Uhd);
    // Skips the phase byte and takes the length byte and the letters: 04, then C, A, M, E. The
    // length counts the cut text, not the six letters held in memory.
    EXPECT_EQ(camera.toBinary(nullptr).mid(1, 5), hex("04 43 41 4D 45"));
    EXPECT_EQ(camera.toJson().toObject().value("camera_prefix"), "CAMERA");
    EXPECT_TRUE(camera.toString().contains("CAMERA"));
}

TEST(FlightDatabaseRecords, JsonForms)
{
    fdb::StatisticsDistribution seven(1.0f, 2.0f, 3.0f, 4.0f);
    // Qt returns object keys in sorted order, so the expected lists are alphabetical and say
    // nothing about field order.
    EXPECT_EQ(seven.toJson().toObject().keys(), QStringList({"max", "mean", "min", "phase_id", "variance"}));
    EXPECT_EQ(fdb::ControlStats().toJson().toObject().keys(),
              QStringList({"phase_id", "reverse_motors_counter", "reverse_motors_timer_ms", "stuck_timer_ms"}));
    // The bitfield becomes an object with a named boolean, not the number that the text form
    // prints as 0x1.
    EXPECT_EQ(flightIdentification().toJson().toObject().value("flags"), QJsonObject({{"mapping", true}}));

    // Capacities above 2^31 show as a signed number and read back whole.
    const fdb::StorageInfo storage(0, id::Device(), (1u << 31) + 5, 0);
    // 2147483653 does not fit a signed 32-bit number and shows as -2147483643. Reading it back
    // restores the same 32 bits.
    EXPECT_EQ(storage.toJson().toObject().value("capacity").toDouble(), -2147483648.0 + 5);
    fdb::StorageInfo storageRead;
    EXPECT_TRUE(storageRead.fromJson(storage.toJson()));
    EXPECT_EQ(storageRead.capacity(), (1u << 31) + 5);

    // "assisttime" is the key; "assist_time" is not read.
    fdb::PilotingModes modes;
    // Both spellings are given different numbers, so the 7 below shows which key was used.
    EXPECT_TRUE(modes.fromJson(QJsonObject({{"assisttime", 7}, {"assist_time", 9}, {"rc_mode", "Mode4"}})));
    EXPECT_EQ(modes.assisttime(), 7);
    EXPECT_EQ(modes.rcMode(), ctrl::RcModes::Mode4);
    fdb::PilotingModes nullMode(pilotingModes());
    {
        veldratest::LogCapture log;
        // A null mode is accepted without a log line and sets the mode back to Mode2, unlike a
        // missing key, which leaves a field alone. The capture lives in its own block so that it
        // covers this read only.
        EXPECT_TRUE(nullMode.fromJson(QJsonObject({{"rc_mode", QJsonValue()}})));
        EXPECT_TRUE(log.texts().isEmpty());
    }
    EXPECT_EQ(nullMode.rcMode(), ctrl::RcModes::Mode2);

    // Vectors read from JSON beyond their bound keep every element; the wire form cuts.
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(i);
    fdb::RfLink link;
    EXPECT_TRUE(link.fromJson(QJsonObject({{"bw_histogram", twenty}})));
    EXPECT_EQ(link.bwHistogram().size(), 20);
    // Byte 17 is the histogram's count: the phase id is byte 0 and the distribution's four floats
    // are bytes 1 to 16. It says 9, the vector's bound, although 20 elements are held.
    EXPECT_EQ(link.toBinary(nullptr).at(17), char(9));

    // An absent lidar temperature has no key; a missing key keeps one, null removes it.
    const fdb::LidarMonitoring bare = lidarMonitoring(false, 0);
    EXPECT_EQ(bare.toJson().toObject().keys(), QStringList({"alerts", "power"}));
    fdb::LidarMonitoring kept = lidarMonitoring(true, 0);
    // The source has no temperature key, so the read succeeds and the earlier temperature stays.
    // Dropping it takes the explicit null inserted below.
    EXPECT_TRUE(kept.fromJson(bare.toJson()));
    EXPECT_TRUE(kept.temperature().isPresent());
    QJsonObject withNull = bare.toJson().toObject();
    withNull.insert("temperature", QJsonValue());
    EXPECT_TRUE(kept.fromJson(withNull));
    EXPECT_FALSE(kept.temperature().isPresent());
    // The stored value behind an absent temperature makes no difference.
    fdb::LidarMonitoring hidden = bare;
    // Writes the value without setting the presence mark, so the temperature still counts as
    // absent.
    hidden.editTemperature().editValue() = logbookDistribution(5.0f);
    EXPECT_EQ(hidden, bare);
}

TEST(FlightDatabaseRecords, FlightStatusBitfield)
{
    // The entry gives the text name, the JSON key and the bit position of the one flag.
    checkBitfield<fdb::FlightStatus>({{"Mapping", "mapping", 0}});
    EXPECT_EQ(sizeof(fdb::FlightStatus().flags()), sizeof(bool));

    fdb::FlightIdentification read;
    // The last byte, 05, sets bits 0 and 2, but only bit 0 has a meaning here. Writing the record
    // again gives 01, so the unknown bit is accepted on reading and not passed on.
    EXPECT_TRUE(read.fromBinary(hex("00 01 41 01 49 01 46 03 05"), nullptr));
    EXPECT_TRUE(read.flags().mapping());
    EXPECT_EQ(read.toBinary(nullptr).right(1), hex("01"));

    EXPECT_EQ(fdb::FlightStatus::toString(fdb::FlightStatus::Mapping), "Mapping");
    veldratest::LogCapture log;
    // The text name is "Mapping" with a capital; the lower-case word is the JSON key. The call
    // still returns Mapping for it but logs the unknown value, so the returned flag alone does not
    // show that a name was recognised.
    EXPECT_EQ(fdb::FlightStatus::fromString("mapping"), fdb::FlightStatus::Mapping);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"mapping\" for bitfield FlightStatus"}));
}
