// Binary sizes of the logbook records in each band of family versions, and
// what the version gate keeps or drops when reading.

#include "FamilyChecks.h"
#include "LogbookSamples.h"

#include <logbookwire/Alert.h>
#include <logbookwire/BatteryStatistics.h>
#include <logbookwire/EstimationStatistics.h>
#include <logbookwire/FlightStatistics.h>
#include <logbookwire/InspectionStatistics.h>
#include <logbookwire/LidarStatistics.h>
#include <logbookwire/MotorStatistics.h>
#include <logbookwire/ObcStatistics.h>
#include <logbookwire/PilotingModesStatistics.h>
#include <logbookwire/PropulsionStatistics.h>
#include <logbookwire/RadiationStatistics.h>
#include <logbookwire/RobotIdentification.h>
#include <logbookwire/SsdStatistics.h>
#include <logbookwire/TemperaturesStatistics.h>
#include <logbookwire/TimeSync.h>

#include <gtest/gtest.h>

#include <vector>

using namespace familytest;

namespace {

// Family ids used as keys in the version tables. Quaternions belong to the Math family and follow
// its entry, not the logbook's.
constexpr int Logbook = 9;
constexpr int Math = 33;

// A record and its size from each listed version up to the next listed one
// (the last band runs to the family's version 10).
struct Band
{
    int from;
    int size;
};
struct SizeRow
{
    const char* name;
    // Holds the record under test and, through fresh(), makes a new one of the same type to read
    // into, so one loop can serve records of different types.
    RecordValue value;
    std::vector<Band> bands;
};

// The last band that starts at or below the version wins, so bands have to be listed in ascending
// order. For {0, 13}, {4, 15}, {5, 16}, {8, 18}, version 7 gives 16. A version below the first
// band gives 0.
int sizeAt(const std::vector<Band>& bands, int version)
{
    int size = 0;
    for (const Band& band : bands)
        if (version >= band.from)
            size = band.size;
    return size;
}

// The name has to be the record's name in the family definition. A misspelt one yields an empty
// object, and so a default record instead of a filled one.
template <typename T>
T filled(const char* name)
{
    T value;
    value.fromJson(logbooktest::filledObject(name));
    return value;
}

// A present arm time costs four bytes beyond its flag: 53 instead of 49 from version 7 on, and
// nothing below that.
lgbk::MotorStatistics motorWithArmTime()
{
    lgbk::MotorStatistics motor;
    motor.setArmTime(kelnetqt::Optional<quint32>(5));
    return motor;
}

lgbk::BatteryStatistics fullBattery()
{
    lgbk::BatteryStatistics battery = filled<lgbk::BatteryStatistics>("BatteryStatistics");
    // The filled sample has six cells. Twelve, the vector's capacity, give the record its largest
    // size: to the 25 bytes of the older fields come three optional numbers of five bytes each,
    // then a flag, a count byte and 48 bytes of cells, 90 in all.
    kelnetqt::Vector<float, 12> cells;
    for (int i = 0; i < 12; ++i)
        cells.append(3.5f + float(i) / 100);
    battery.setMinCellVoltage(kelnetqt::Optional<kelnetqt::Vector<float, 12>>(cells));
    return battery;
}

} // namespace

TEST(LogbookSizes, ByVersionBand)
{
    // An absent optional still costs its flag byte once its version is reached. The estimation
    // record grows from 6 to 9 bytes at version 8 for three absent quaternions, and from 38 to 89
    // when they are present, 17 bytes each.
    const std::vector<SizeRow> rows = {
        {"BatteryStatistics", record(lgbk::BatteryStatistics()), {{0, 21}, {9, 25}}},
        {"BatteryStatistics full", record(fullBattery()), {{0, 25}, {9, 90}}},
        {"EstimationStatistics", record(lgbk::EstimationStatistics()), {{0, 6}, {8, 9}}},
        {"EstimationStatistics full", record(filled<lgbk::EstimationStatistics>("EstimationStatistics")),
         {{0, 38}, {8, 89}}},
        {"InspectionStatistics", record(lgbk::InspectionStatistics()), {{0, 2}, {7, 3}}},
        {"LidarStatistics", record(lgbk::LidarStatistics()), {{0, 2}, {4, 5}}},
        {"PilotingModesStatistics", record(lgbk::PilotingModesStatistics()), {{0, 13}, {10, 21}}},
        {"MotorStatistics", record(lgbk::MotorStatistics()), {{0, 48}, {7, 49}}},
        {"MotorStatistics armTime", record(motorWithArmTime()), {{0, 48}, {7, 53}}},
        {"PropulsionStatistics", record(lgbk::PropulsionStatistics()), {{0, 192}, {7, 196}}},
        {"FlightStatistics", record(lgbk::FlightStatistics()), {{0, 13}, {4, 15}, {5, 16}, {8, 18}}},
        {"SsdStatistics", record(lgbk::SsdStatistics()), {{0, 55}}},
        {"RadiationStatistics", record(lgbk::RadiationStatistics()), {{0, 24}}},
        {"TemperaturesStatistics", record(lgbk::TemperaturesStatistics()), {{0, 41}}},
        {"ObcStatistics", record(lgbk::ObcStatistics()), {{0, 179}}},
        {"RobotIdentification", record(lgbk::RobotIdentification()), {{0, 18}, {4, 19}, {8, 20}}},
        {"TimeSync", record(lgbk::TimeSync()), {{0, 13}}},
        {"Alert", record(lgbk::Alert()), {{0, 18}}},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const kelnetqt::Serializable& value = *row.value.value;
        EXPECT_EQ(value.toBinary(nullptr).size(), sizeAt(row.bands, 10)) << "no table";
        // Goes one step past both ends of the known range, 0 to 10. At -1 and 11 a record writes
        // nothing, so there is nothing to read back.
        for (int v = -1; v <= 11; ++v) {
            const WireVersions versions(Logbook, v);
            const QByteArray bytes = value.toBinary(&versions);
            const bool travels = v >= 0 && v <= 10;
            EXPECT_EQ(bytes.size(), travels ? sizeAt(row.bands, v) : 0) << "version " << v;
            if (!travels)
                continue;
            // Read back at the same version, the record writes the same bytes.
            const std::unique_ptr<kelnetqt::Serializable> read = row.value.fresh();
            EXPECT_TRUE(read->fromBinary(bytes, &versions)) << "version " << v;
            EXPECT_EQ(read->toBinary(&versions), bytes) << "version " << v;
            if (!bytes.isEmpty()) {
                // One byte short has to fail at every version: a record accepted here would have a
                // last field that was never fully read. The failed read may leave the record half
                // changed, which does no harm as each version starts with a fresh one.
                EXPECT_FALSE(read->fromBinary(bytes.chopped(1), &versions)) << "version " << v;
            }
        }
    }
}

TEST(LogbookSizes, QuaternionsFollowTheMathEntry)
{
    const auto estimation = filled<lgbk::EstimationStatistics>("EstimationStatistics");
    // The table has no Math entry at first, and the quaternions are written in full. Entry 0 gives
    // the same size.
    WireVersions versions(Logbook, 10);
    EXPECT_EQ(estimation.toBinary(&versions).size(), 89);
    versions.set(Math, 0);
    EXPECT_EQ(estimation.toBinary(&versions).size(), 89);
    versions.set(Math, 1);
    const QByteArray bytes = estimation.toBinary(&versions);
    // With Math at 1 each quaternion loses its 16 bytes but keeps its presence flag, which belongs
    // to the logbook record: 89 - 3 * 16 = 41. Reading therefore finds the three optionals
    // present, each with a default value.
    EXPECT_EQ(bytes.size(), 41);
    lgbk::EstimationStatistics read;
    ASSERT_TRUE(read.kelnetqt::Serializable::fromBinary(bytes, &versions));
    for (const auto* quaternion : {&read.lidarToBodyImuExtrinsics(), &read.bodyToVioImuExtrinsics(),
                                   &read.bodyDsmToBodyRigidImuExtrinsics()}) {
        ASSERT_TRUE(quaternion->isPresent());
        EXPECT_EQ(quaternion->value(), math::Quaternion());
    }
}

TEST(LogbookSizes, FieldsBelowTheirVersionStayAbsent)
{
    // Read at version 8, the full battery consumes 25 bytes and leaves the last four fields absent.
    const lgbk::BatteryStatistics battery = fullBattery();
    const WireVersions eight(Logbook, 8);
    lgbk::BatteryStatistics read;
    // The bytes are written without a table, so all 90 are there. Reading succeeds with 65 left
    // over, because a record stops after its last field for the version and does not mind what
    // follows.
    ASSERT_TRUE(read.kelnetqt::Serializable::fromBinary(battery.toBinary(nullptr), &eight));
    EXPECT_EQ(read.toBinary(&eight), battery.toBinary(nullptr).left(25));
    EXPECT_FALSE(read.averageCurrent().isPresent());
    EXPECT_FALSE(read.minCellVoltage().isPresent());
    EXPECT_TRUE(read.minTemperature().isPresent());

    // armTime: absent below 7; present 5 ends the record in 01 05 00 00 00, absent in 00.
    const WireVersions six(Logbook, 6), seven(Logbook, 7);
    lgbk::MotorStatistics motor;
    // Written and read at version 6, the arm time is lost without any error, since neither side
    // mentions it in the bytes.
    ASSERT_TRUE(motor.kelnetqt::Serializable::fromBinary(motorWithArmTime().toBinary(&six), &six));
    EXPECT_FALSE(motor.armTime().isPresent());
    EXPECT_EQ(motorWithArmTime().toBinary(&seven).right(5), hex("01 05 00 00 00"));
    EXPECT_EQ(lgbk::MotorStatistics().toBinary(&seven).right(1), hex("00"));

    // The lidar's later fields are not read at version 3, whatever follows.
    lgbk::LidarStatistics lidar = filled<lgbk::LidarStatistics>("LidarStatistics");
    const WireVersions three(Logbook, 3);
    lgbk::LidarStatistics lidarRead;
    // The source has its later fields filled, so their absence after reading is due to the version
    // and not to an empty sample.
    ASSERT_TRUE(lidarRead.kelnetqt::Serializable::fromBinary(lidar.toBinary(nullptr), &three));
    EXPECT_FALSE(lidarRead.temperature().isPresent());
    EXPECT_TRUE(lidarRead.alerts().isEmpty());

    // The identification's reserved boolean arrives with version 8, its ssd with 4.
    lgbk::RobotIdentification identification;
    identification.setReserved(kelnetqt::Optional<bool>(true));
    identification.setSsd(kelnetqt::Optional<lgbk::ComponentIdentification>(lgbk::ComponentIdentification()));
    // A default identification takes 19 bytes at version 7. The present component adds four, one
    // flag for each of its own absent optionals, and the reserved boolean is not written yet.
    EXPECT_EQ(identification.toBinary(&seven).size(), 19 + 4);
    // At version 8 the record ends with the presence flag and then the value true.
    EXPECT_EQ(identification.toBinary(&eight).right(2), hex("01 01"));
    lgbk::RobotIdentification oldRead;
    ASSERT_TRUE(oldRead.kelnetqt::Serializable::fromBinary(identification.toBinary(&three), &three));
    EXPECT_FALSE(oldRead.ssd().isPresent());
    // JSON takes no version table, so fields that an older binary layout drops are still written
    // there.
    EXPECT_TRUE(identification.toJson().toObject().contains("ssd"));
    EXPECT_TRUE(identification.toJson().toObject().contains("reserved"));

    // Only ambientMax present: the record ends in 01 00 00 0E 42 and is 45 bytes.
    lgbk::TemperaturesStatistics temperatures;
    temperatures.setAmbientMax(kelnetqt::Optional<float>(35.5f));
    // The default record takes 41 bytes including the flags, and a present float adds four. 35.5f
    // is 0x420E0000, written lowest byte first.
    EXPECT_EQ(temperatures.toBinary(nullptr).size(), 45);
    EXPECT_EQ(temperatures.toBinary(nullptr).right(5), hex("01 00 00 0E 42"));
}
