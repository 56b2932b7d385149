/*
 * Checks how the safety family's records turn into bytes, JSON and text and back, and how the
 * family sends and receives them under a version limit. Small builders make the input records, and
 * their sizes and words are worked out by hand in the tests. A null versions pointer gives the
 * current layout, while a version table set on the family, or a WireVersions passed directly, can
 * empty the content. Log captures and signal spies are created before the call they watch, since
 * they record just what happens during their lifetime. The cases with undefined enum values and
 * bits show where JSON loses what the binary form keeps.
 */
#include "RobotStateChecks.h"

#include <safetywire/Alerts.h>
#include <safetywire/Endurance.h>
#include <safetywire/SafetyFamily.h>
#include <safetywire/SetParameters.h>
#include <safetywire/TakeOffChecks.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace robotstatetest;

namespace {

// Takes plain integers so that a test can ask for values with no enum item. The field packs
// criticality into bits 0 and 1 and type into the 14 bits above, so alert(1, 5) gives (5 << 2) | 1
// = 21.
sfty::AlertField alert(int criticality, int type)
{
    sfty::AlertField field;
    sfty::AlertCriticality level;
    level.fromInt(criticality);
    sfty::AlertType kind;
    kind.fromInt(type);
    field.setCriticality(level);
    field.setType(kind);
    return field;
}

// The index becomes the type and criticality cycles through 0 to 3, so neighbouring entries differ
// and a lost or shifted entry shows up in a comparison. A count of 0 gives an empty list.
sfty::Alerts alerts(int count)
{
    sfty::Alerts value;
    for (int i = 0; i < count; ++i)
        value.editAlerts().append(alert(i % 4, i));
    return value;
}

// The storages share one component but count up from 3600, which lets a comparison tell them
// apart. The list can be made longer than the wire allows, as the cap test needs with 11.
sfty::Endurance endurance(int storages)
{
    sfty::Endurance value;
    value.setRemainingBatteryTime(qual::Uint16Value(1200, qual::Status()));
    for (int i = 0; i < storages; ++i)
        value.editRemainingStorage().append(
            sfty::RemainingStorage(id::Component::Camera, qual::Uint16Value(quint16(3600 + i), qual::Status())));
    return value;
}

// Sets the raw word instead of single items, so bits without an item, such as bit 15, can be set
// too.
sfty::TakeOffChecks takeOffChecks(quint32 word)
{
    sfty::TakeOffChecks checks;
    checks.editTakeOffChecksFlags().setFlags(word);
    return checks;
}

// The items of AlertType by value; the reserved positions 56 and 60 are empty.
QStringList alertTypeNames()
{
    // The position in this list is the enum value, so adding or removing an entry shifts the ones
    // after it. The empty strings hold their places: without the first, EscGateDriverFailed would
    // move from 57 to 56.
    return {"BatteryLow", "BatteryCommunication", "StorageSpaceSsdLow", "StorageSpaceCameraLow",
            "RovioConfidenceFlag", "LidarDataAvailable", "LidarConnectionIssue", "MotorOverheating",
            "MotorCommunication", "AvionicsLoggingError", "ObcLoggingError", "VioCamera0DeviceError",
            "VioCamera0CommunicationError", "VioCamera1DeviceError", "VioCamera1CommunicationError",
            "VioCamera2DeviceError", "VioCamera2CommunicationError", "StorageSpaceCameraNoCard",
            "StorageSpaceCameraError", "ArmingBlocked", "BatteryPermanentFailure", "CalibrationImuFcChanged",
            "CalibrationImuFcCommunicationError", "CalibrationImuFcError", "CalibrationImuFcFileError",
            "CalibrationImuFcSerialNumberMismatch", "CalibrationImuDsmChanged", "CalibrationImuDsmCommunicationError",
            "CalibrationImuDsmError", "CalibrationImuDsmFileError", "CalibrationImuDsmSerialNumberMismatch",
            "CalibrationImuVioChanged", "CalibrationImuVioCommunicationError", "CalibrationImuVioError",
            "CalibrationImuVioFileError", "CalibrationImuVioSerialNumberMismatch", "BatteryTemperatureLow",
            "BatteryTemperatureHigh", "BatteryLeverOpen", "AvionicsWakeUpFromCrash", "EthernetSwitchError",
            "EthernetSwitchObcPortError", "EthernetSwitchLidarPortError", "ObcLoggingStoppedNoSpace",
            "AltitudeEstimationError", "UsbHostConnected", "CarrierDsmImu1Error", "CarrierFcImu1Error", "VioImuError",
            "BatteryTemperatureSensorMismatch", "MotorFailedHealthCheck", "AmbientTemperatureLow",
            "AmbientTemperatureHigh", "LightingPanelError", "ArmingMotionDetected", "CameraError", "",
            "EscGateDriverFailed", "BarometerSaturated", "RadiationDoseRateAlarm", "", "RemoteIdError",
            "RadiationTimeout", "PayloadCommError", "BarometerTimeout", "StabilityAutomaticallyDisabled",
            "VioCamerasCalibrationsError", "CarrierDsmImu1InFlightError", "ReturnToSignalFailureDroneStuck",
            "ReturnToSignalFailureNoRecordedTrajectoryAvailable", "ReturnToSignalFailureStabilitySystemDisabled",
            "LowAirDensity", "ReachedAltitudeLimit", "UtLowLevelGel"};
}

} // namespace

TEST(SafetyFamily, IdentityAndMessages)
{
    sfty::SafetyFamily family;
    // The numbers are the family id, its version and its hash, followed by the id, name and record
    // type of each message. Ids 1 and 2 share one record type and differ in name alone.
    checkFamily(family, 3, 1, 0xFF91, "SafetyFamily",
                {{1, "Parameters", "sfty::SetParameters"},
                 {2, "SetParameters", "sfty::SetParameters"},
                 {3, "Alerts", "sfty::Alerts"},
                 {4, "Endurance", "sfty::Endurance"},
                 {5, "TakeOffChecks", "sfty::TakeOffChecks"}});
    EXPECT_EQ(sfty::SafetyFamily::Hash, 0xFF91);
    // The count follows the message count n as n + 1 + 3n, here 5 + 1 + 15, so a new message adds
    // four methods.
    EXPECT_EQ(ownMethods(family), 21);
    EXPECT_EQ(family.messageName(6), "Unknown(0x06)");
    veldratest::LogCapture log;
    // An id just past the last message is logged and not dispatched, whatever its content.
    deliver(family, 6, QByteArray());
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 6 for family 3"}));
}

TEST(SafetyFamily, AlertTypeKeepsReservedPositions)
{
    const QStringList names = alertTypeNames();
    EXPECT_EQ(sfty::AlertType::Count, 74);
    // Stops the test on a wrong length, because the loop below takes its range from the list and
    // would otherwise cover a different range than the enum.
    ASSERT_EQ(names.size(), 74);
    for (int value = 0; value < names.size(); ++value) {
        SCOPED_TRACE(value);
        sfty::AlertType type;
        type.fromInt(value);
        // On its own the enum is written as one byte, unlike inside AlertField, where it takes 14
        // bits.
        EXPECT_EQ(type.toBinary(nullptr), QByteArray(1, char(value)));
        // A fresh capture in each round keeps the count below to the messages of this one value.
        veldratest::LogCapture log;
        EXPECT_EQ(type.valueToString(), names[value]);
        // Converting a reserved value to text gives an empty name and logs one message, while a
        // named value logs nothing.
        EXPECT_EQ(log.texts().size(), names[value].isEmpty() ? 1 : 0);
        // A reserved position has no name that could be read back into its value.
        if (names[value].isEmpty())
            continue;
        sfty::AlertType named;
        EXPECT_TRUE(named.valueFromString(names[value]));
        EXPECT_EQ(named.toInt(), value);
    }
    checkEnum<sfty::AlertCriticality>({"Information", "Caution", "Warning", "Critical"});
}

TEST(SafetyFamily, Bitfields)
{
    checkBitfield<sfty::ParametersField>({{"Bat0Percent", "bat_0_percent", 0}, {"Bat10Percent", "bat_10_percent", 1}});
    // The numbers are an item's lowest bit and its width, so Type covers bits 2 to 15.
    checkBitfield<sfty::AlertField>({{"Criticality", "criticality", 0, 2, true}, {"Type", "type", 2, 14, true}});
    checkBitfield<sfty::TakeOffChecksField>({{"FlightStateNotAllowed", "flight_state_not_allowed", 0},
                                             {"FlightModeNotAllowed", "flight_mode_not_allowed", 1},
                                             {"HelmdeckNotConnected", "helmdeck_not_connected", 2},
                                             {"EscOverheating", "esc_overheating", 3},
                                             {"EscCommFailure", "esc_comm_failure", 4},
                                             {"EscNotReady", "esc_not_ready", 5},
                                             {"ComputerConnectedToUsb", "computer_connected_to_usb", 6},
                                             {"StateEstNotInitialized", "state_est_not_initialized", 7},
                                             {"BatteryTimeout", "battery_timeout", 8},
                                             {"BatteryDamaged", "battery_damaged", 9},
                                             {"BatteryCriticallyCold", "battery_critically_cold", 10},
                                             {"BatteryLeverOpen", "battery_lever_open", 11},
                                             {"ImuNotInitialized", "imu_not_initialized", 12},
                                             {"BaroNotCoherent", "baro_not_coherent", 13},
                                             {"RemoteIdFailure", "remote_id_failure", 14},
                                             {"Reserved", "reserved", 16, 16}});
    // Item numbers and bit positions need not agree. Type starts at bit 2 but has number 1, while
    // Reserved has number 16, which is also its first bit. Number 15 belongs to no item and gives
    // an empty name.
    EXPECT_EQ(sfty::TakeOffChecksField::fromString("Reserved"), 16);
    EXPECT_EQ(sfty::AlertField::fromString("Type"), 1);
    EXPECT_EQ(sfty::AlertField::toString(sfty::AlertField::Bits(1)), "Type");
    EXPECT_EQ(sfty::TakeOffChecksField::toString(sfty::TakeOffChecksField::Bits(15)), QString());
}

TEST(SafetyFamily, Records)
{
    sfty::SetParameters parameters;
    parameters.editAutoLandBatteryPercent().setBat10Percent(true);
    // The sizes follow from the layout. Alerts take a count byte and two bytes per entry, so five
    // need 1 + 5 * 2 = 11. A storage takes 1 + 2 + 1 = 4 bytes for component, value and status, so
    // three in an endurance need 3 + 1 + 3 * 4 = 16. Bit 15, which JSON does not carry, is clear
    // in 0x12345.
    checkRecords(3, 1,
                 {{record(parameters), 1, "SetParameters:\n- AutoLandBatteryPercent = ParametersField = 0x2"},
                  {record(alerts(5)), 11},
                  {record(sfty::Alerts()), 1},
                  {record(sfty::RemainingStorage(id::Component::OnBoardComputer,
                                                 qual::Uint16Value(900, qual::Status()))),
                   4},
                  {record(endurance(3)), 16},
                  {record(sfty::Endurance()), 4},
                  {record(takeOffChecks(0x00012345)), 4,
                   "TakeOffChecks:\n- TakeOffChecksFlags = TakeOffChecksField = 0x12345"}});
    // QJsonObject returns its keys sorted, so this order says nothing about the order on the wire.
    EXPECT_EQ(sfty::Endurance().toJson().toObject().keys(),
              QStringList({"remaining_battery_time", "remaining_storage"}));
}

TEST(SafetyFamily, AlertWord)
{
    const sfty::AlertField field = alert(2, 64);
    // Type 64 shifted by two is 0x100, and criticality 2 fills the low bits, giving 0x102. The low
    // byte goes first on the wire, hence 02 01.
    EXPECT_EQ(field.flags(), 0x102);
    EXPECT_EQ(field.toBinary(nullptr), hex("02 01"));
    EXPECT_EQ(field.toString(), "AlertField = 0x102");
    EXPECT_EQ(field.toJson().toObject(), QJsonObject({{"criticality", "Warning"}, {"type", "BarometerTimeout"}}));
    sfty::AlertField read;
    EXPECT_TRUE(read.fromJson(field.toJson()));
    EXPECT_EQ(read, field);

    // Setters keep only the item's width.
    EXPECT_EQ(alert(1, 16384 + 5).flags(), (5 << 2) | 1);
    // 7 is cut to its two low bits, 3, and does not spill into the type. In the same way 16384 + 5
    // loses bit 14 above and leaves type 5.
    EXPECT_EQ(alert(4 + 3, 0).flags(), 3);
}

TEST(SafetyFamily, AlertTypesWithoutItem)
{
    // Covers the two reserved positions, the first value past the last item, and 16383, the
    // largest that 14 bits hold.
    for (int type : {56, 60, 74, 16383}) {
        SCOPED_TRACE(type);
        const sfty::AlertField field = alert(1, type);
        sfty::AlertField binary;
        // The binary form carries the bare number, so a type without an item comes back unchanged.
        EXPECT_TRUE(binary.fromBinary(field.toBinary(nullptr), nullptr));
        EXPECT_EQ(binary.type().toInt(), type);

        QJsonObject json;
        {
            // The inner scope ends this capture before the JSON is read back, so the text compared
            // here comes from writing alone.
            veldratest::LogCapture log;
            json = field.toJson().toObject();
            EXPECT_EQ(log.texts(), QStringList({QString("No matching value in AlertType enum value %1").arg(type)}));
        }
        EXPECT_EQ(json.value("type"), QJsonValue(QString()));
        // Starts from the field itself, so its type is not 0 beforehand and the BatteryLow result
        // must come from the read.
        sfty::AlertField fromJson = field;
        veldratest::LogCapture log;
        EXPECT_TRUE(fromJson.fromJson(json));
        // A name that matches no item resets the type to value 0, and the call still succeeds. The
        // criticality, 1 or Caution, is read on its own and survives.
        EXPECT_EQ(fromJson.type(), sfty::AlertType::BatteryLow);
        EXPECT_EQ(fromJson.criticality(), sfty::AlertCriticality::Caution);
    }

    // A missing criticality warns; a null one does not.
    sfty::AlertField missing = alert(3, 7);
    {
        veldratest::LogCapture log;
        EXPECT_TRUE(missing.fromJson(QJsonObject({{"type", "MotorOverheating"}})));
        // A missing key is looked up as an empty name, which is why the message quotes nothing.
        EXPECT_EQ(log.texts(), QStringList({"No matching value in AlertCriticality enum for \"\""}));
    }
    // The old criticality 3 is replaced by 0, not kept, while MotorOverheating gives type 7 again.
    EXPECT_EQ(missing, alert(0, 7));
    sfty::AlertField null = alert(3, 7);
    veldratest::LogCapture log;
    // A null value also resets the criticality to 0, but without a name lookup that could log.
    EXPECT_TRUE(null.fromJson(QJsonObject({{"type", "MotorOverheating"}, {"criticality", QJsonValue()}})));
    EXPECT_TRUE(log.texts().isEmpty());
    EXPECT_EQ(null, alert(0, 7));
}

TEST(SafetyFamily, TakeOffChecksReserved)
{
    sfty::TakeOffChecksField field;
    field.setReserved(1);
    // Reserved begins at bit 16, so the value 1 becomes 0x10000.
    EXPECT_EQ(field.flags(), 0x10000u);
    EXPECT_EQ(field.toString(), "TakeOffChecksField = 0x10000");
    const QJsonObject json = field.toJson().toObject();
    EXPECT_EQ(json.value("reserved"), QJsonValue(1));
    // The other items are single bits and appear in JSON as booleans, while reserved is a number.
    for (const QString& key : json.keys())
        if (key != "reserved") {
            EXPECT_EQ(json.value(key), QJsonValue(false)) << key.toStdString();
        }
    field.setReserved(0xFFFF);
    EXPECT_EQ(field.flags(), 0xFFFF0000u);

    // Bit 15 survives the binary form only.
    const sfty::TakeOffChecks received = takeOffChecks(0x8001);
    // The word is written low byte first, so 0x8001 becomes 01 80 00 00.
    EXPECT_EQ(received.toBinary(nullptr), hex("01 80 00 00"));
    sfty::TakeOffChecks binary;
    EXPECT_TRUE(binary.fromBinary(hex("01 80 00 00"), nullptr));
    EXPECT_EQ(binary, received);
    sfty::TakeOffChecks json15;
    EXPECT_TRUE(json15.fromJson(received.toJson()));
    // JSON is built from the items and bit 15 has none, so of 0x8001 just bit 0 returns.
    EXPECT_EQ(json15.takeOffChecksFlags().flags(), 0x0001u);
}

TEST(SafetyFamily, VectorsCappedOnTheWire)
{
    const QByteArray forty = alerts(40).toBinary(nullptr);
    // One count byte and 32 alerts of two bytes make 65. The comparison below shows that the first
    // 32 are the ones kept.
    EXPECT_EQ(forty.size(), 1 + 2 * 32);
    EXPECT_EQ(quint8(forty.at(0)), 32);
    EXPECT_EQ(forty, alerts(32).toBinary(nullptr));

    // A received count above 32 reads 32 alerts.
    QByteArray counted = alerts(32).toBinary(nullptr) + hex("05 00 06 00");
    // Byte 0 is the count. Raising it from 32 to 34 matches the two extra alerts appended above,
    // so the data is complete and the cap alone decides what is read.
    counted[0] = char(34);
    sfty::Alerts read;
    EXPECT_TRUE(read.fromBinary(counted, nullptr));
    EXPECT_EQ(read, alerts(32));

    const QByteArray eleven = endurance(11).toBinary(nullptr);
    // The battery time takes three bytes, so the storage count sits at index 3, followed by ten
    // storages of four bytes.
    EXPECT_EQ(eleven.size(), 3 + 1 + 4 * 10);
    EXPECT_EQ(quint8(eleven.at(3)), 10);
}

TEST(SafetyFamily, NothingMovesAboveVersionOne)
{
    const WireVersions two(3, 2);
    sfty::SafetyFamily family;
    kelnetqt::FamiliesVersion table;
    table.setVersion(3, 2);
    // The family is given the table's address, so the table is declared in the same scope and
    // filled before anything is sent.
    family.setVersions(&table);
    const QList<QByteArray> sent = sentContents(family, [&family] {
        family.sendAlerts(alerts(3));
        family.sendTakeOffChecks(takeOffChecks(7));
        family.sendEndurance(endurance(2));
    });
    // The three messages still go out at version 2, but with empty content.
    EXPECT_EQ(sent, QList<QByteArray>({{}, {}, {}}));
    QSignalSpy received(&family, &sfty::SafetyFamily::enduranceReceived);
    // An empty body still raises the signal, which then carries a default record.
    deliver(family, sfty::SafetyFamily::EnduranceId, QByteArray());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(lastRecord<sfty::Endurance>(received), sfty::Endurance());
    EXPECT_TRUE(alerts(1).toBinary(&two).isEmpty());
}
