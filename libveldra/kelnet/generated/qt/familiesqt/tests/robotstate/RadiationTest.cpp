/*
 * Checks the radiation family's messages, status bits and measure record on the wire and in JSON.
 * Most cases start from one filled measure, write it at a given family version and compare the
 * size or the fields read back, because two of its flags exist at a single version. The status
 * byte is also tested alone, since it takes no part in the version rules of the records.
 */
#include "RobotStateChecks.h"

#include <radiationwire/AlarmThreshold.h>
#include <radiationwire/Measure.h>
#include <radiationwire/RadiationFamily.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace robotstatetest;

namespace {

rad::SensorStatus sensorStatus(quint8 bits)
{
    rad::SensorStatus status;
    status.setFlags(bits);
    return status;
}

// The default serial number has eight characters, all that the wire field holds; the expected
// sizes count on that.
rad::Measure measure(const QString& serial = "RDS32-07")
{
    // 0x41 sets the dose alarm (bit 0) and the low battery (bit 6). The constructor does not take
    // the two flags, so they are set afterwards.
    rad::Measure value(1700000000123456ull, serial, 0.12f, 3.5f, sensorStatus(0x41), 0.5f, 1234.5f);
    value.setSensorIsMoving(true);
    value.setDoseRateUnstable(true);
    return value;
}

} // namespace

TEST(RadiationFamily, IdentityAndMessages)
{
    rad::RadiationFamily family;
    checkFamily(family, 20, 3, 0xFFDB, "RadiationFamily",
                {{1, "Measure", "rad::Measure"}, {2, "GetAlarmThreshold", {}}, {3, "AlarmThreshold", "rad::AlarmThreshold"}});
    EXPECT_EQ(rad::RadiationFamily::Hash, 0xFFDB);
    EXPECT_EQ(ownMethods(family), 3 + 1 + 3 * 3);
    EXPECT_EQ(family.messageName(4), "Unknown(0x04)");

    QSignalSpy get(&family, &rad::RadiationFamily::getAlarmThresholdReceived);
    // The message carries no record, so the two content bytes are ignored and the signal is still
    // emitted.
    deliver(family, rad::RadiationFamily::GetAlarmThresholdId, hex("01 02"));
    EXPECT_EQ(get.count(), 1);
}

TEST(RadiationFamily, SensorStatus)
{
    checkBitfield<rad::SensorStatus>({{"DoseAlarm", "dose_alarm", 0},
                                      {"RateAlarm", "rate_alarm", 1},
                                      {"DetectorFault", "detector_fault", 2},
                                      {"Saturation", "saturation", 3},
                                      {"Overflow", "overflow", 4},
                                      {"NoExternalPower", "no_external_power", 5},
                                      {"LowBattery", "low_battery", 6},
                                      {"InternalError", "internal_error", 7}});
    // 0x0C is bits 2 and 3.
    const rad::SensorStatus status = sensorStatus(0x0C);
    EXPECT_TRUE(status.detectorFault());
    EXPECT_TRUE(status.saturation());
    EXPECT_FALSE(status.overflow());
    EXPECT_EQ(status.toString(), "SensorStatus = 0xc");
    EXPECT_EQ(status.toJson().toObject(),
              QJsonObject({{"dose_alarm", false}, {"rate_alarm", false}, {"detector_fault", true}, {"saturation", true},
                           {"overflow", false}, {"no_external_power", false}, {"low_battery", false},
                           {"internal_error", false}}));
    // The result is the bit position, 4, and not the mask 0x10. An unknown name gives 0, which is
    // also the position of DoseAlarm, so the warning is what tells them apart.
    EXPECT_EQ(rad::SensorStatus::fromString("Overflow"), 4);
    veldratest::LogCapture log;
    EXPECT_EQ(rad::SensorStatus::fromString("Fault"), 0);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"Fault\" for bitfield SensorStatus"}));
}

TEST(RadiationFamily, MeasureSizesByVersion)
{
    // With an 8-character serial: 26 bytes up to version 1, 36 at 2, 34 at 3.
    checkBands(20, {{record(measure()), {26, 26, 36, 34}},
                    {record(rad::Measure()), {18, 18, 28, 26}},
                    {record(rad::AlarmThreshold(true, 2.5f)), {5, 5, 5, 5}}});
    EXPECT_EQ(rad::AlarmThreshold(true, 2.5f).toString(),
              "AlarmThreshold:\n- Enable = true- DoseRateAlarmThreshold = 2.500000");
    // toJson takes no version table, so both version 2 flags appear here.
    EXPECT_EQ(measure().toJson().toObject().keys(),
              QStringList({"dose_rate", "dose_rate_unstable", "lifetime_cumulative_dose", "sensor_is_moving",
                           "sensor_status", "serial_number", "session_cumulative_dose", "session_max_dose_rate",
                           "timestamp"}));

    // A bare status still writes its byte at a version that empties the records.
    const WireVersions four(20, 4);
    EXPECT_TRUE(measure().toBinary(&four).isEmpty());
    EXPECT_EQ(sensorStatus(0x0C).toBinary(&four), hex("0C"));
}

TEST(RadiationFamily, MovingFlagsOnlyAtVersionTwo)
{
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        const WireVersions versions(20, version);
        rad::Measure read;
        EXPECT_TRUE(read.fromBinary(measure().toBinary(&versions), &versions));
        // measure() sets both flags, so false at version 3 means that they did not travel.
        EXPECT_EQ(read.sensorIsMoving(), version == 2);
        EXPECT_EQ(read.doseRateUnstable(), version == 2);
        EXPECT_EQ(read.lifetimeCumulativeDose(), 1234.5f);
    }

    // The seven-field constructor leaves both flags false.
    const rad::Measure constructed(1, QString("A"), 1.0f, 2.0f, rad::SensorStatus(), 3.0f, 4.0f);
    EXPECT_FALSE(constructed.sensorIsMoving());
    EXPECT_FALSE(constructed.doseRateUnstable());
}

TEST(RadiationFamily, SerialNumberCutOnTheWire)
{
    const rad::Measure ten = measure("0123456789");
    const QByteArray bytes = ten.toBinary(nullptr);
    EXPECT_EQ(bytes.size(), 34);
    // The length byte, then the text. The literal is split because a hex escape would otherwise
    // take in the digits that follow it.
    EXPECT_EQ(bytes.mid(8, 9), QByteArray("\x08" "01234567"));
    // The cut happens on writing; the record and its JSON keep all ten characters.
    EXPECT_EQ(ten.toJson().toObject().value("serial_number"), QJsonValue("0123456789"));
    rad::Measure read;
    EXPECT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read.serialNumber().value(), "01234567");
}
