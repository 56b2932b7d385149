/*
 * Checks the ultrasonic thickness family from single bytes up to whole messages: ids, the JSON
 * definition text, enums, bitfields, and records with lists of limited length. Three builders
 * supply filled records that many tests share, and the size and offset checks depend on how many
 * entries they add to each list. Most tests convert records directly, while a few pass payloads
 * through a family object and watch its signals and log. Two rules recur: the byte form cuts a
 * list at its capacity while JSON keeps it whole, and an unknown enum number can survive in bytes
 * but not in JSON.
 */
#include "DeviceChecks.h"

#include <utmwire/AScanPacket.h>
#include <utmwire/AScanType.h>
#include <utmwire/ActionButton.h>
#include <utmwire/Calibration.h>
#include <utmwire/CalibrationMode.h>
#include <utmwire/Gate.h>
#include <utmwire/GelStockStatus.h>
#include <utmwire/MeasurementData.h>
#include <utmwire/MeasurementStatus.h>
#include <utmwire/Peak.h>
#include <utmwire/PeakSelectionMode.h>
#include <utmwire/ProbeStatus.h>
#include <utmwire/PumpDirection.h>
#include <utmwire/PumpSettings.h>
#include <utmwire/PwmChannels.h>
#include <utmwire/PwmSettings.h>
#include <utmwire/Settings.h>
#include <utmwire/Thickness.h>
#include <utmwire/UltrasonicThicknessFamily.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace familytest;
using namespace devicetest;

namespace {

// Gives non-default settings with three gates, the most that the byte form carries. That makes 22
// + 3 * 6 = 40 bytes, and adding one more gate is enough to test the cut.
ut::Settings fullSettings()
{
    ut::Settings settings;
    settings.setAscanType(ut::AScanType::HalfMinus);
    settings.setPeakSelectionMode(ut::PeakSelectionMode::Mode3);
    settings.setGainDb(40);
    settings.setGainAutoMode(true);
    settings.setProbeZero(1234);
    settings.setProbeVoltage(100.f);
    settings.setProbeFrequency(5.f);
    for (int i = 0; i < 3; ++i)
        settings.editGates().append(ut::Gate(quint16(10 * i), 5, 50, 1));
    settings.setGateAutoMode(true);
    settings.setVelocity(5920.f);
    return settings;
}

// Fills each list to its capacity of three. The layout is 13 bytes of thickness, 13 of peaks, 40
// of settings and two status bytes, 68 in total. Other tests use these offsets, so changing an
// entry count here moves them.
ut::MeasurementData fullMeasurement()
{
    ut::MeasurementData data;
    data.editThickness().editThickness() = {1.f, 2.f, 3.f};
    for (int i = 0; i < 3; ++i)
        data.editPeaks().append(ut::Peak(quint16(100 + i), 80));
    data.setUsedSettings(fullSettings());
    data.editProbeStatus().setProbeError(true);
    data.editMeasurementStatus().setValidMeasurement(true);
    return data;
}

// The data counts up from 0, so a lost, repeated or shifted byte changes the comparison. The
// number of bytes may exceed the capacity of 200, because the list itself does not limit it.
ut::AScanPacket aScanOf(int bytes)
{
    ut::AScanPacket packet(7, 4096, 2, 21, {});
    for (int i = 0; i < bytes; ++i)
        packet.editData().append(quint8(i));
    return packet;
}

} // namespace

TEST(UltrasonicThicknessFamily, IdentityAndMessages)
{
    EXPECT_EQ(ut::UltrasonicThicknessFamily::Id, 26);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::Version, 1);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::Hash, 0x3328);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::GetMeasurementId, 1);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::MeasurementDataId, 2);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::AScanPacketId, 3);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::CalibrationId, 4);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::SetPumpId, 5);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::SetPwmId, 6);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::ActionButtonId, 7);
    EXPECT_EQ(ut::UltrasonicThicknessFamily::GelStatusId, 8);

    ut::UltrasonicThicknessFamily family;
    // Message names and record names differ in places: GetMeasurement, for one, is a request that
    // carries Settings.
    checkFamily(family, 26, 1, 0x3328, "UltrasonicThicknessFamily",
                {{1, "GetMeasurement", "ut::Settings"},
                 {2, "MeasurementData", "ut::MeasurementData"},
                 {3, "AScanPacket", "ut::AScanPacket"},
                 {4, "Calibration", "ut::Calibration"},
                 {5, "SetPump", "ut::PumpSettings"},
                 {6, "SetPwm", "ut::PwmSettings"},
                 {7, "ActionButton", "ut::ActionButton"},
                 {8, "GelStatus", "ut::GelStockStatus"}});
    EXPECT_EQ(family.messageName(6), "SetPwm");
    EXPECT_EQ(family.messageName(9), "Unknown(0x09)");
    EXPECT_EQ(family.messageName(0), "Unknown(0x00)");

    // Ids 0 and 9 emit nothing and name the family.
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    // Eighty zero bytes are more than the largest record with empty lists needs, which is 26. The
    // refusal therefore comes from the id and not from a short payload.
    for (quint8 id : {0, 9}) {
        veldratest::LogCapture log;
        deliver(family, id, QByteArray(80, '\0'));
        EXPECT_EQ(log.texts(), QStringList(QStringLiteral("Unsupported message id: %1 for family 26").arg(id)));
    }
    EXPECT_EQ(records.count(), 0);
}

// The family's description states no length for its definition text, so its
// shape is checked here: what it holds and what none of its entries uses.
TEST(UltrasonicThicknessFamily, DefinitionShape)
{
    ut::UltrasonicThicknessFamily family;
    const QJsonObject definition = QJsonDocument::fromJson(family.definition().toUtf8()).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order in the
    // text.
    EXPECT_EQ(definition.keys(), QStringList({"bitfields", "comment", "enums", "id", "messages", "name", "prefix",
                                              "structs", "version"}));
    EXPECT_EQ(definition.value("comment").toString(), "Family for the Ultrasonic Thickness module related data.");

    // Arrays keep their order, so the comparisons below check the order of the entries as well as
    // their names.
    const auto names = [](const QJsonArray& entries) {
        QStringList list;
        for (const QJsonValue& entry : entries)
            list.append(entry.toObject().value("name").toString());
        return list;
    };
    // The definition keeps its own spelling, such as PWMChannels, where the C++ type is
    // PwmChannels. Both spellings have to stay as they are.
    EXPECT_EQ(names(definition.value("enums").toArray()),
              QStringList({"PumpDirection", "AScanType", "CalibrationMode", "PeakSelectionMode", "PWMChannels"}));
    EXPECT_EQ(names(definition.value("bitfields").toArray()), QStringList({"ProbeStatus", "MeasurementStatus"}));
    EXPECT_EQ(names(definition.value("structs").toArray()),
              QStringList({"PumpSettings", "PWMSettings", "AScanPacket", "Gate", "Peak", "Thickness", "Calibration",
                           "Settings", "MeasurementData", "ActionButton", "GelStockStatus"}));
    EXPECT_EQ(names(definition.value("messages").toArray()),
              QStringList({"GetMeasurement", "MeasurementData", "AScanPacket", "Calibration", "SetPump", "SetPWM",
                           "ActionButton", "GelStatus"}));

    // Items carry a name only; AScanType and the bitfields carry no comment.
    for (const char* group : {"enums", "bitfields"})
        for (const QJsonValue& entry : definition.value(group).toArray()) {
            const QJsonObject object = entry.toObject();
            // True only for enums other than AScanType. The check below works both ways: a comment
            // that appears where none is expected fails too.
            const bool commented = QString(group) == "enums" && object.value("name") != "AScanType";
            EXPECT_EQ(object.contains("comment"), commented) << object.value("name").toString().toStdString();
            for (const QJsonValue& item : object.value("items").toArray())
                EXPECT_EQ(item.toObject().keys(), QStringList("name"));
        }

    // No field uses these keys, and every reference names this family.
    std::function<void(const QJsonValue&)> walk = [&walk](const QJsonValue& value) {
        // Arrays have no keys of their own, so only their elements are visited.
        if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                walk(element);
            return;
        }
        // An array element may be a plain value. toObject() then gives an empty object, for which
        // the checks below pass and the recursion ends.
        const QJsonObject object = value.toObject();
        for (const char* key : {"optional", "default", "versionMin", "versionMax", "size", "bits"})
            EXPECT_FALSE(object.contains(key)) << key;
        if (object.contains("family")) {
            EXPECT_EQ(object.value("family").toString(), "UltrasonicThickness");
        }
        // Goes down into nested objects and arrays only, so a key is found at any depth.
        for (const QJsonValue& member : object)
            if (member.isObject() || member.isArray())
                walk(member);
    };
    walk(definition);
}

TEST(UltrasonicThicknessFamily, EnumItems)
{
    // The position in the list is the item's number, starting at 0. Inserting or moving an item
    // would change the meaning of bytes on the wire.
    checkEnum<ut::PumpDirection>({"Dispense", "Fill"});
    checkEnum<ut::AScanType>({"Full", "Rf", "HalfPlus", "HalfMinus"});
    checkEnum<ut::CalibrationMode>(
        {"CalcVelocityFromKnownThickness", "SetKnownVelocity", "CalibProbeZero", "CalibProbeGain"});
    checkEnum<ut::PeakSelectionMode>({"Mode1", "Mode2", "Mode3"});
    checkEnum<ut::PwmChannels>(
        {"AllChannels", "PwmChannel1", "PwmChannel2", "PwmChannel3", "PwmChannel4", "PwmChannel5", "Bldc"});
    // Ties two items to written-out numbers, independent of the list order used above.
    EXPECT_EQ(ut::AScanType::Rf, 1);
    EXPECT_EQ(ut::PwmChannels::Bldc, 6);
}

TEST(UltrasonicThicknessFamily, RecordSizesAndTexts)
{
    ut::Thickness four;
    // One value more than the byte form carries, so the expected size stays at 1 + 3 * 4 = 13.
    four.editThickness() = {1.f, 2.f, 3.f, 4.f};
    ut::Settings fourGates = fullSettings();
    fourGates.editGates().append(ut::Gate());

    // Empty lists still take their count byte. An empty measurement is therefore 1 + 1 + 22 + 1 +
    // 1 = 26 bytes: two counts, the settings and two status bytes.
    checkRecords(26, 1,
                 {{record(ut::PumpSettings()), 2,
                   "PumpSettings:\n- PumpDirection = PumpDirection = Dispense- PumpSpeed = 0"},
                  {record(ut::PwmSettings()), 3, "PwmSettings:\n- PwmChannel = PwmChannels = AllChannels- PwmValue = 0"},
                  {record(ut::AScanPacket()), 9,
                   "AScanPacket:\n- AscanSequenceNumber = 0- AscanSize = 0- PacketId = 0- TotalPackets = 0- Data = "},
                  {record(ut::Gate()), 6, "Gate:\n- Position = 0- Width = 0- Threshold = 0- Active = 0"},
                  {record(ut::Peak()), 4, "Peak:\n- Position = 0- Amplitude = 0"},
                  {record(ut::Thickness()), 1, "Thickness:\n- Thickness = "},
                  {record(ut::Calibration()), 5,
                   "Calibration:\n- CalibrationMode = CalibrationMode = CalcVelocityFromKnownThickness- KnownValue = 0.000000"},
                  {record(ut::Settings()), 22,
                   "Settings:\n- AscanType = AScanType = Full- PeakSelectionMode = PeakSelectionMode = Mode1"
                   "- GainDb = 0- GainAutoMode = false- ProbeZero = 0- ProbeVoltage = 0.000000- ProbeFrequency = 0.000000"
                   "- Gates = - GateAutoMode = false- Velocity = 0.000000"},
                  {record(ut::MeasurementData()), 26},
                  {record(ut::ActionButton()), 1, "ActionButton:\n- ButtonPressed = false"},
                  {record(ut::GelStockStatus()), 1, "GelStockStatus:\n- GelLevel = 0"},
                  // Lists at and beyond their capacity: 22 + 6n, 9 + n, 1 + 4n.
                  {record(fullSettings()), 40},
                  {record(fourGates), 40},
                  {record(aScanOf(200)), 209},
                  {record(aScanOf(201)), 209},
                  {record(four), 13},
                  {record(fullMeasurement()), 68}});
}

TEST(UltrasonicThicknessFamily, ListsBeyondTheirCapacity)
{
    // 201 bytes travel as 200; JSON keeps them all.
    const ut::AScanPacket big = aScanOf(201);
    const QByteArray bytes = big.toBinary(nullptr);
    // Eight bytes of fixed fields come first, so the count is at index 8 and the data starts at 9.
    // The count is the number of bytes sent, not the 201 held.
    EXPECT_EQ(quint8(bytes.at(8)), 200);
    // The cut drops the end of the list: what is sent matches a packet made of the first 200
    // bytes.
    EXPECT_EQ(bytes.mid(9), aScanOf(200).toBinary(nullptr).mid(9));
    const QJsonObject json = big.toJson().toObject();
    EXPECT_EQ(json.value("data").toArray().size(), 201);
    // Reading JSON applies no capacity either, so the oversized packet comes back equal.
    ut::AScanPacket fromJson;
    EXPECT_TRUE(fromJson.fromJson(json));
    EXPECT_EQ(fromJson, big);

    // A count above 200 reads 200 bytes and leaves the rest.
    QByteArray wire = bytes.left(8) + QByteArray(1, char(255)) + QByteArray(255, '\x5A');
    // The buffer holds all 255 announced bytes, so nothing is short and the limit of 200 alone
    // ends the reading. The last 55 bytes are ignored without an error.
    ut::AScanPacket read;
    EXPECT_TRUE(read.fromBinary(wire, nullptr));
    EXPECT_EQ(read.data().size(), 200);
    EXPECT_EQ(read.data().last(), 0x5A);

    // Four gates, peaks and thickness values: count 3, JSON keeps four.
    ut::MeasurementData data = fullMeasurement();
    // Adds a fourth entry to each of the three lists, one of which sits inside the nested
    // settings.
    data.editThickness().editThickness().append(4.f);
    data.editPeaks().append(ut::Peak(1, 1));
    data.editUsedSettings().editGates().append(ut::Gate(1, 1, 1, 1));
    const QByteArray dataBytes = data.toBinary(nullptr);
    // Same size as with three entries, so the fourth of each list takes no room and the fields
    // behind it do not move.
    EXPECT_EQ(dataBytes.size(), 68);
    // The thickness count is at 0. Three 4-byte floats follow, which puts the peak count at 1 + 12
    // = 13. Three 4-byte peaks later the settings start at 26, and their gate count is 16 bytes
    // further on.
    EXPECT_EQ(quint8(dataBytes.at(0)), 3);
    EXPECT_EQ(quint8(dataBytes.at(13)), 3);
    EXPECT_EQ(quint8(dataBytes.at(26 + 16)), 3);
    const QJsonObject dataJson = data.toJson().toObject();
    EXPECT_EQ(dataJson.value("thickness").toObject().value("thickness").toArray().size(), 4);
    EXPECT_EQ(dataJson.value("peaks").toArray().size(), 4);
    EXPECT_EQ(dataJson.value("used_settings").toObject().value("gates").toArray().size(), 4);
}

TEST(UltrasonicThicknessFamily, PumpDirectionTravelsAsBoolByte)
{
    struct Case
    {
        char byte;
        ut::PumpDirection::Value read;
    };
    // Zero is Dispense, and the other bytes tried here read as Fill. The cast is needed because
    // 0xFF does not fit a signed char.
    for (const Case& c : {Case{0x00, ut::PumpDirection::Dispense}, Case{0x01, ut::PumpDirection::Fill},
                          Case{0x02, ut::PumpDirection::Fill}, Case{char(0xFF), ut::PumpDirection::Fill}}) {
        ut::PumpSettings settings;
        // The speed byte 150 is above the signed char range and must come back as 150, so it is
        // read as unsigned.
        EXPECT_TRUE(settings.fromBinary(QByteArray(1, c.byte) + QByteArray(1, 150), nullptr));
        EXPECT_EQ(settings.pumpDirection().value(), c.read) << int(c.byte);
        EXPECT_EQ(settings.pumpSpeed(), 150);
    }
    EXPECT_EQ(ut::PumpSettings(ut::PumpDirection::Fill, 100).toBinary(nullptr), hex("01 64"));
    ut::PumpDirection odd;
    // A number without an item is written as the bool byte 01, so the 5 does not survive. Enums
    // that travel as plain numbers behave differently, as the PwmChannels test shows.
    odd.fromInt(5);
    EXPECT_EQ(odd.toBinary(nullptr), hex("01"));
}

TEST(UltrasonicThicknessFamily, NumbersAndBoolsOnTheWire)
{
    // No range of a comment is enforced.
    EXPECT_EQ(ut::PumpSettings(ut::PumpDirection::Dispense, 150).toBinary(nullptr), hex("00 96"));
    EXPECT_EQ(ut::GelStockStatus(255).toBinary(nullptr), hex("FF"));
    // The channel takes one byte and the value two, with the low byte first: 1500 is 0x05DC and
    // becomes DC 05.
    EXPECT_EQ(ut::PwmSettings(ut::PwmChannels::Bldc, 0).toBinary(nullptr), hex("06 00 00"));
    EXPECT_EQ(ut::PwmSettings(ut::PwmChannels::PwmChannel2, 1500).toBinary(nullptr), hex("02 DC 05"));

    // gateAutoMode 0x02 reads as true and is written back as 0x01.
    QByteArray bytes = ut::Settings().toBinary(nullptr);
    // With no gates the mode byte follows directly after the gate count at index 16. Each gate
    // would push it back by six bytes.
    bytes[17] = 0x02;
    ut::Settings settings;
    ASSERT_TRUE(settings.fromBinary(bytes, nullptr));
    EXPECT_TRUE(settings.gateAutoMode());
    // The record holds a bool and not the byte received, so decoding and encoding again need not
    // give the same bytes.
    EXPECT_EQ(settings.toBinary(nullptr).at(17), 0x01);

    // A gate's active is a number byte.
    EXPECT_EQ(ut::Gate(1, 2, 3, 200).toBinary(nullptr), hex("01 00 02 00 03 C8"));
}

TEST(UltrasonicThicknessFamily, EnumTextsAsTheDefinitionRecasesThem)
{
    struct Case
    {
        const char* ascanType;
        const char* pwmChannel;
        int ascan;
        int pwm;
        int warnings;
    };
    // The spelling must match exactly. The second case misses in both records, which gives two
    // warnings, and each field falls to its item 0.
    for (const Case& c : {Case{"Rf", "Bldc", ut::AScanType::Rf, ut::PwmChannels::Bldc, 0},
                          Case{"RF", "BLDC", ut::AScanType::Full, ut::PwmChannels::AllChannels, 2}}) {
        SCOPED_TRACE(c.ascanType);
        veldratest::LogCapture log;
        ut::Settings settings;
        // The peak mode is supplied only to keep the log clean. An absent enum key would warn as
        // well and spoil the count.
        settings.fromJson(QJsonObject{{"ascan_type", c.ascanType}, {"peak_selection_mode", "Mode1"}});
        ut::PwmSettings pwm;
        pwm.fromJson(QJsonObject{{"pwm_channel", c.pwmChannel}, {"pwm_value", 1500}});
        EXPECT_EQ(settings.ascanType().toInt(), c.ascan);
        EXPECT_EQ(pwm.pwmChannel().toInt(), c.pwm);
        // A channel that does not match leaves the other field unaffected.
        EXPECT_EQ(pwm.pwmValue(), 1500);
        EXPECT_EQ(log.find(QtWarningMsg, "No matching value in").size(), c.warnings);
    }
    EXPECT_EQ(ut::PwmSettings(ut::PwmChannels::Bldc, 0).toJson().toObject().value("pwm_channel").toString(), "Bldc");
}

TEST(UltrasonicThicknessFamily, EnumByteBeyondItsItems)
{
    ut::PwmSettings pwm;
    // Bldc is 6, so 7 is the first number without an item. This enum travels as a number, and the
    // byte goes out again unchanged.
    ASSERT_TRUE(pwm.fromBinary(hex("07 00 00"), nullptr));
    EXPECT_EQ(pwm.pwmChannel().toInt(), 7);
    EXPECT_EQ(pwm.toBinary(nullptr), hex("07 00 00"));

    // Declared outside the blocks because the second one reads what the first one wrote.
    QJsonObject json;
    {
        veldratest::LogCapture log;
        json = pwm.toJson().toObject();
        // The number 7 has no text, so JSON gets an empty string and the value is lost from here
        // on.
        EXPECT_EQ(json.value("pwm_channel").toString(), QString());
        EXPECT_EQ(log.texts(), QStringList("No matching value in PwmChannels enum value 7"));
    }
    {
        // Read back as a record field: value 0 after the warning.
        veldratest::LogCapture log;
        ut::PwmSettings back;
        back.fromJson(json);
        EXPECT_EQ(back.pwmChannel().toInt(), 0);
        EXPECT_EQ(log.texts(), QStringList("No matching value in PwmChannels enum for \"\""));
    }
    // A lone enum keeps its value and says it did not match.
    ut::PwmChannels lone = pwm.pwmChannel();
    veldratest::LogCapture log;
    EXPECT_FALSE(lone.fromJson(QJsonValue(QString())));
    // The enum still holds 7 from the payload, whereas the record field above went to 0 for the
    // same empty text.
    EXPECT_EQ(lone.toInt(), 7);
}

TEST(UltrasonicThicknessFamily, JsonNumbersCutToTheirField)
{
    ut::GelStockStatus gel;
    gel.fromJson(QJsonObject{{"gel_level", 300}});
    // The level is one byte, so 300 keeps its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(gel.gelLevel(), 44);

    // The numbers are one above the largest int, the largest unsigned 32-bit value, and one with a
    // fraction. Each gives 0, the answer of QJsonValue::toInt() for a number that is no int. This
    // differs from the gel level, where 300 is an int and is cut afterwards.
    for (const QJsonValue& number : {QJsonValue(2147483648.0), QJsonValue(4294967295.0), QJsonValue(12.5)}) {
        ut::AScanPacket packet;
        packet.fromJson(QJsonObject{{"ascan_sequence_number", number}, {"ascan_size", 10}});
        EXPECT_EQ(packet.ascanSequenceNumber(), 0u) << number.toDouble();
        // The neighbouring field is still read, so a number that cannot be used does not stop the
        // record.
        EXPECT_EQ(packet.ascanSize(), 10);
        ut::Settings settings;
        settings.fromJson(QJsonObject{{"probe_zero", number}});
        EXPECT_EQ(settings.probeZero(), 0u) << number.toDouble();
    }
}

TEST(UltrasonicThicknessFamily, StatusBitsWithoutItem)
{
    ut::MeasurementData data;
    // ProbeStatus names bits 0 to 6 and MeasurementStatus bits 0 to 5, which leaves 0x80 in the
    // first and 0xC0 in the second without a name.
    data.editProbeStatus().setFlags(0x80);
    data.editMeasurementStatus().setFlags(0xC0);

    // Kept by the binary form, counted by equality, shown in the text.
    const QByteArray bytes = data.toBinary(nullptr);
    // The two status bytes end the record, probe first.
    EXPECT_EQ(bytes.right(2), hex("80 C0"));
    ut::MeasurementData read;
    ASSERT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read, data);
    EXPECT_NE(read, ut::MeasurementData());
    EXPECT_EQ(data.probeStatus().toString(), "ProbeStatus = 0x80");
    EXPECT_EQ(data.measurementStatus().toString(), "MeasurementStatus = 0xc0");
    EXPECT_TRUE(data.toString().endsWith("- ProbeStatus = ProbeStatus = 0x80- MeasurementStatus = MeasurementStatus = 0xc0"));

    // Lost through a record's JSON copy.
    ut::MeasurementData copy;
    // JSON has one key per named bit, so nameless bits have no place there and the copy equals a
    // default record.
    copy.fromJson(data.toJson());
    EXPECT_EQ(copy.probeStatus().flags(), 0);
    EXPECT_EQ(copy.measurementStatus().flags(), 0);
    EXPECT_EQ(copy, ut::MeasurementData());

    // A lone bitfield's fromJson changes only the bits its items name.
    ut::ProbeStatus probe;
    // Bit 7 has no name and stays. Bit 2 is named but absent from the JSON, so it is cleared. Bit
    // 0 is set by its key, which gives 0x81.
    probe.setFlags(0x80 | 0x04);
    EXPECT_TRUE(probe.fromJson(QJsonObject{{"no_probe_loaded", true}}));
    EXPECT_EQ(probe.flags(), 0x81);
    ut::MeasurementStatus measurement;
    // The same rule on the other type: 0xC0 stays, bit 0 is cleared for want of its key, and bit 5
    // adds 0x20, which makes 0xE0.
    measurement.setFlags(0xC0 | 0x01);
    EXPECT_TRUE(measurement.fromJson(QJsonObject{{"last_calibration_status", true}}));
    EXPECT_EQ(measurement.flags(), 0xE0);
}

TEST(UltrasonicThicknessFamily, StatusBitsByName)
{
    // The number is the bit position, not the mask: ProbeError at position 2 is the value 0x04.
    checkBitfield<ut::ProbeStatus>({{"NoProbeLoaded", "no_probe_loaded", 0},
                                    {"NoProbeDetected", "no_probe_detected", 1},
                                    {"ProbeError", "probe_error", 2},
                                    {"NeedProbeZero", "need_probe_zero", 3},
                                    {"ProbeZeroing", "probe_zeroing", 4},
                                    {"MeasureModeError", "measure_mode_error", 5},
                                    {"MeasuringProbeGain", "measuring_probe_gain", 6}});
    checkBitfield<ut::MeasurementStatus>({{"LossOfSignal", "loss_of_signal", 0},
                                          {"ValidMeasurement", "valid_measurement", 1},
                                          {"SampleRateLow", "sample_rate_low", 2},
                                          {"StableMeasurement", "stable_measurement", 3},
                                          {"CalibrationOngoing", "calibration_ongoing", 4},
                                          {"LastCalibrationStatus", "last_calibration_status", 5}});

    ut::ProbeStatus probe;
    // Bits 6 and 1 give 0x40 + 0x02 = 0x42. Clearing bit 1 must leave bit 6 alone.
    probe.setMeasuringProbeGain(true);
    probe.setNoProbeDetected(true);
    EXPECT_EQ(probe.flags(), 0x42);
    probe.setNoProbeDetected(false);
    EXPECT_EQ(probe.flags(), 0x40);
    const QJsonObject json = probe.toJson().toObject();
    // All seven names are written although just one bit is set. They are in alphabetical order, as
    // QJsonObject sorts them, and not in bit order.
    EXPECT_EQ(json.keys(), QStringList({"measure_mode_error", "measuring_probe_gain", "need_probe_zero",
                                        "no_probe_detected", "no_probe_loaded", "probe_error", "probe_zeroing"}));
    EXPECT_TRUE(json.value("measuring_probe_gain").toBool());

    ut::MeasurementStatus measurement;
    measurement.setStableMeasurement(true);
    EXPECT_EQ(measurement.toBinary(nullptr), hex("08"));
    EXPECT_EQ(measurement.toJson().toObject().keys(),
              QStringList({"calibration_ongoing", "last_calibration_status", "loss_of_signal", "sample_rate_low",
                           "stable_measurement", "valid_measurement"}));

    EXPECT_EQ(ut::ProbeStatus::toString(ut::ProbeStatus::MeasureModeError), "MeasureModeError");
    EXPECT_EQ(ut::MeasurementStatus::fromString("CalibrationOngoing"), ut::MeasurementStatus::CalibrationOngoing);
    veldratest::LogCapture log;
    // Part of an item name does not match. The result is 0, which sets no bit, so the warning is
    // the only sign of the failure.
    EXPECT_EQ(ut::ProbeStatus::fromString("Probe"), 0);
    EXPECT_EQ(log.texts(), QStringList("Unknown value \"Probe\" for bitfield ProbeStatus"));
}

TEST(UltrasonicThicknessFamily, FloatListComparedByItsBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The two results are kept apart because the same pair of numbers is compared once inside the
    // float list and once as a single float field.
    struct Case
    {
        const char* what;
        float left;
        float right;
        bool thicknessEqual;
        bool velocityEqual;
    };
    // The list compares bytes, the single field compares numbers. The two zeros differ only in
    // their sign bit, so they are unequal in the list and equal as numbers. One NaN has the same
    // bits on both sides, so the list calls it equal while the number comparison does not.
    for (const Case& c : {Case{"0.0 and -0.0", 0.f, -0.f, false, true}, Case{"the same NaN", nan, nan, true, false},
                          Case{"equal numbers", 2.5f, 2.5f, true, true}}) {
        SCOPED_TRACE(c.what);
        ut::MeasurementData left = fullMeasurement();
        ut::MeasurementData right = fullMeasurement();
        // Only the middle value changes, and the rest of both records is the same, so this pair
        // alone decides the result.
        left.editThickness().editThickness()[1] = c.left;
        right.editThickness().editThickness()[1] = c.right;
        EXPECT_EQ(left == right, c.thicknessEqual);
        // The two operators must stay opposites, also for NaN.
        EXPECT_EQ(left != right, !c.thicknessEqual);

        // Resets both records, because a difference left in the thickness list would hide the
        // result for the velocity.
        left = right = fullMeasurement();
        left.editUsedSettings().setVelocity(c.left);
        right.editUsedSettings().setVelocity(c.right);
        EXPECT_EQ(left == right, c.velocityEqual);
    }
}

TEST(UltrasonicThicknessFamily, RecordsThroughJson)
{
    const ut::MeasurementData data = fullMeasurement();
    const QJsonObject json = data.toJson().toObject();
    EXPECT_EQ(json.keys(),
              QStringList({"measurement_status", "peaks", "probe_status", "thickness", "used_settings"}));
    // The values are small whole numbers, which a float holds exactly, so they compare equal to
    // the doubles in JSON.
    EXPECT_EQ(json.value("thickness").toObject().value("thickness").toArray(), QJsonArray({1.0, 2.0, 3.0}));
    EXPECT_TRUE(json.value("probe_status").toObject().value("probe_error").toBool());
    const QJsonObject settings = json.value("used_settings").toObject();
    EXPECT_EQ(settings.value("ascan_type").toString(), "HalfMinus");
    EXPECT_EQ(settings.value("gates").toArray().size(), 3);
    ut::MeasurementData back;
    EXPECT_TRUE(back.fromJson(json));
    // Equality holds because each list is within reach of JSON, the enums have names and the
    // status bits set are named ones.
    EXPECT_EQ(back, data);

    const ut::Calibration calibration(ut::CalibrationMode::SetKnownVelocity, 5920.f);
    // Starts as a default record with another mode and value 0, so equality shows that both fields
    // were read.
    ut::Calibration calibrationBack;
    calibrationBack.fromJson(calibration.toJson());
    EXPECT_EQ(calibrationBack, calibration);
    EXPECT_EQ(calibration.toJson().toObject().value("calibration_mode").toString(), "SetKnownVelocity");
}

TEST(UltrasonicThicknessFamily, VersionTwoMovesNothing)
{
    // Every payload is empty, and any received payload decodes to the
    // default record, whose signal is emitted.
    kelnetqt::FamiliesVersion versions;
    versions.setVersion(26, 2);
    ut::UltrasonicThicknessFamily family;
    family.setVersions(&versions);

    // The filled records would take 40, 68, 29 and 1 bytes with matching versions.
    EXPECT_TRUE(payloadOf(family, 1, [&] { family.sendGetMeasurement(fullSettings()); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 2, [&] { family.sendMeasurementData(fullMeasurement()); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 3, [&] { family.sendAScanPacket(aScanOf(20)); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 8, [&] { family.sendGelStatus(ut::GelStockStatus(30)); }).isEmpty());

    QSignalSpy measurement(&family, &ut::UltrasonicThicknessFamily::measurementDataReceived);
    QSignalSpy gel(&family, &ut::UltrasonicThicknessFamily::gelStatusReceived);
    // The 68 bytes form a valid record, yet nothing of them reaches the receiver.
    deliver(family, 2, fullMeasurement().toBinary(nullptr));
    deliver(family, 8, hex("FF"));
    ASSERT_EQ(measurement.count(), 1);
    ASSERT_EQ(gel.count(), 1);
    EXPECT_EQ(measurement.at(0).at(0).value<ut::MeasurementData>(), ut::MeasurementData());
    // With matching versions the byte FF would be a level of 255. Here it is the default 0, which
    // looks the same as a reported level of 0.
    EXPECT_EQ(gel.at(0).at(0).value<ut::GelStockStatus>(), ut::GelStockStatus());
}

TEST(UltrasonicThicknessFamily, ShortPayloadFails)
{
    ut::UltrasonicThicknessFamily family;
    QSignalSpy packets(&family, &ut::UltrasonicThicknessFamily::aScanPacketReceived);
    // Nine bytes of header and count plus 50 of data make 59. With the last one cut off, the count
    // promises more than the payload holds, and no partly filled packet is delivered.
    const QByteArray bytes = aScanOf(50).toBinary(nullptr);
    veldratest::LogCapture log;
    deliver(family, 3, bytes.left(bytes.size() - 1));
    EXPECT_EQ(packets.count(), 0);
    EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 3"));
    // The same bytes in full decode, and the two behind them are ignored. The earlier failure
    // leaves nothing behind that affects the next message.
    deliver(family, 3, bytes + hex("01 02"));
    ASSERT_EQ(packets.count(), 1);
    EXPECT_EQ(packets.at(0).at(0).value<ut::AScanPacket>(), aScanOf(50));
}
