/*
 * Pins family 7, whose messages carry control modes, trims, setpoints and distance lock data, by
 * comparing ids, sizes, bytes, texts and JSON with fixed values. Records are built in memory,
 * encoded with or without a version table, and decoded either directly or through a Receiver whose
 * family object signals the result to a spy. A null version table stands for the family's own
 * version, 2, and an older one can shorten a record. Several tests feed values outside an enum or
 * a bitfield, because some encodings keep such values and others reduce them. Where a lookup
 * fails, the captured log is part of the expected result, so the capture is created before the
 * call.
 */
#include "VehicleChecks.h"

#include <controlwire/AccelerationYawRateSetpoint.h>
#include <controlwire/AutoDescentMode.h>
#include <controlwire/AutoDescentModes.h>
#include <controlwire/AutotrimState.h>
#include <controlwire/AutotrimStatus.h>
#include <controlwire/ControlFamily.h>
#include <controlwire/ControlMode.h>
#include <controlwire/ControlModeEnum.h>
#include <controlwire/DistanceLockCommand.h>
#include <controlwire/DistanceLockEnableType.h>
#include <controlwire/DistanceLockState.h>
#include <controlwire/DistanceLockStatus.h>
#include <controlwire/RcLayout.h>
#include <controlwire/RcModes.h>
#include <controlwire/SetSpeedControlMode.h>
#include <controlwire/SpeedControlModeStatus.h>
#include <controlwire/SpeedControlModeStatusChoice.h>
#include <controlwire/SpeedControlModeStatusProfile.h>
#include <controlwire/Trims.h>
#include <controlwire/VelocityYawRateSetpoint.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace vehicletest;

TEST(ControlFamily, IdentityAndMessages)
{
    EXPECT_EQ(ctrl::ControlFamily::Id, 7);
    EXPECT_EQ(ctrl::ControlFamily::Version, 2);
    EXPECT_EQ(ctrl::ControlFamily::Hash, 0xFFCB);
    const std::vector<std::pair<int, int>> ids = {
        {ctrl::ControlFamily::GetTrimsId, 1},
        {ctrl::ControlFamily::TrimsId, 2},
        {ctrl::ControlFamily::SetTrimsId, 3},
        {ctrl::ControlFamily::SetSpeedControlModeId, 4},
        {ctrl::ControlFamily::DistanceLockStateId, 5},
        {ctrl::ControlFamily::ControlModeId, 6},
        {ctrl::ControlFamily::RcLayoutId, 7},
        {ctrl::ControlFamily::SetRcLayoutId, 8},
        {ctrl::ControlFamily::GetRcLayoutId, 9},
        {ctrl::ControlFamily::StartAutotrimId, 10},
        {ctrl::ControlFamily::AutotrimStateId, 11},
        {ctrl::ControlFamily::AutoDescentModeId, 12},
        {ctrl::ControlFamily::SetAutoDescentModeId, 13},
        {ctrl::ControlFamily::GetAutoDescentModeId, 14},
        {ctrl::ControlFamily::VelocityYawRateSetpointId, 15},
        {ctrl::ControlFamily::DistanceLockCommandId, 16},
        {ctrl::ControlFamily::AccelerationYawRateSetpointId, 17}};
    for (const auto& [constant, id] : ids)
        EXPECT_EQ(constant, id);

    ctrl::ControlFamily family;
    checkFamily(family, 7, 2, 0xFFCB, "ControlFamily",
                {{1, "GetTrims", {}},
                 {2, "Trims", "ctrl::Trims"},
                 {3, "SetTrims", "ctrl::Trims"},
                 {4, "SetSpeedControlMode", "ctrl::SetSpeedControlMode"},
                 {5, "DistanceLockState", "ctrl::DistanceLockState"},
                 {6, "ControlMode", "ctrl::ControlMode"},
                 {7, "RcLayout", "ctrl::RcLayout"},
                 {8, "SetRcLayout", "ctrl::RcLayout"},
                 {9, "GetRcLayout", {}},
                 {10, "StartAutotrim", {}},
                 {11, "AutotrimState", "ctrl::AutotrimState"},
                 {12, "AutoDescentMode", "ctrl::AutoDescentMode"},
                 {13, "SetAutoDescentMode", "ctrl::AutoDescentMode"},
                 {14, "GetAutoDescentMode", {}},
                 {15, "VelocityYawRateSetpoint", "ctrl::VelocityYawRateSetpoint"},
                 {16, "DistanceLockCommand", "ctrl::DistanceLockCommand"},
                 {17, "AccelerationYawRateSetpoint", "ctrl::AccelerationYawRateSetpoint"}});
    checkOwnMethods(family, 17);
    EXPECT_EQ(family.messageName(18), "Unknown(0x12)");

    QSignalSpy trims(&family, &ctrl::ControlFamily::getTrimsReceived);
    Receiver receiver(family);
    // GetTrims has no payload type, so its two bytes are ignored and the signal fires, yet receive
    // returns false. It returns false for the unknown id 18 as well; the logged text separates the
    // two cases, and id 1 leaves none.
    EXPECT_FALSE(receiver.receive(1, hex("05 06")));
    EXPECT_EQ(trims.count(), 1);
    EXPECT_FALSE(receiver.receive(18, hex("05 06")));
    EXPECT_EQ(receiver.texts(), QStringList({"Unsupported message id: 18 for family 7"}));
}

TEST(ControlFamily, EnumItems)
{
    checkEnum<ctrl::SpeedControlModeStatusChoice>({"Value1"});
    checkEnum<ctrl::SpeedControlModeStatusProfile>({"Value1"});
    checkEnum<ctrl::ControlModeEnum>({"Unknown", "Atti", "AttiMan", "Sport", "SportMan", "Assist", "ForcedAtti",
                                      "EmergencyAssist", "EmergencyAtti", "AssistLvio", "AssistSport",
                                      "AssistSportLvio", "Autonomous", "EmergencyMan"});
    // The position in the list is the number on the wire, starting at 0, and Mode2 comes before
    // Mode1. Sorting the names would change their values.
    checkEnum<ctrl::RcModes>({"Mode2", "Mode1", "Mode3", "Mode4"});
    checkEnum<ctrl::AutotrimStatus>({"NotStarted", "Running", "Success", "Failure"});
    checkEnum<ctrl::AutoDescentModes>({"Battery10Percent", "Battery0Percent"});
    checkEnum<ctrl::DistanceLockEnableType>({"CurrentDistance", "Toggle"});
}

TEST(ControlFamily, RecordSizesAndTexts)
{
    // The first size is for version 2, the second for the versions below it; ControlMode is the
    // one row where they differ. DistanceLockState adds up to 1 status byte, 5 bytes for the
    // qualified distance and 4 for the setpoint, which makes 10.
    checkBands(7, 2,
               {{record(ctrl::Trims(5, -3)), 4, 4, "Trims:\n- Pitch = 5- Roll = -3"},
                {record(ctrl::SetSpeedControlMode()), 1, 1,
                 "SetSpeedControlMode:\n- Mode = SpeedControlModeStatus = 0x0"},
                {record(ctrl::DistanceLockState()), 10, 10,
                 "DistanceLockState:\n- Status = DistanceLockStatus = 0x0"
                 "- CurrentDistance = FloatValue:\n- Value = 0.000000- Status = Status = 0x0"
                 "- SetpointDistance = 0.000000"},
                {record(ctrl::DistanceLockCommand()), 4, 4,
                 "DistanceLockCommand:\n- EnableType = DistanceLockEnableType = CurrentDistance- EnableId = 0"
                 "- SetpointIncrement = 0- IncrementId = 0"},
                {record(ctrl::ControlMode()), 2, 1,
                 "ControlMode:\n- Mode = ControlModeEnum = Unknown- DesiredMode = ControlModeEnum = Unknown"},
                {record(ctrl::RcLayout()), 1, 1, "RcLayout:\n- Mode = RcModes = Mode2"},
                {record(ctrl::AutotrimState()), 1, 1, "AutotrimState:\n- Status = AutotrimStatus = NotStarted"},
                {record(ctrl::AutoDescentMode()), 1, 1,
                 "AutoDescentMode:\n- Mode = AutoDescentModes = Battery10Percent"},
                {record(ctrl::VelocityYawRateSetpoint()), 17, 17,
                 "VelocityYawRateSetpoint:\n- Velocity = Vector3:\n- X = 0.000000- Y = 0.000000- Z = 0.000000"
                 "- Status = Status = 0x0- YawRate = 0.000000"},
                {record(ctrl::AccelerationYawRateSetpoint()), 17, 17,
                 "AccelerationYawRateSetpoint:\n- Acceleration = Vector3:\n"
                 "- X = 0.000000- Y = 0.000000- Z = 0.000000- YawRate = 0.000000- Status = Status = 0x0"}});
}

TEST(ControlFamily, ControlModeByVersion)
{
    // Atti is 1 and Autonomous 12, hence 01 0C. Versions 0 and 1 carry the first byte alone, so
    // the desired mode is lost on the way and reads as Unknown at the other end.
    const ctrl::ControlMode mode(ctrl::ControlModeEnum::Atti, ctrl::ControlModeEnum::Autonomous);
    EXPECT_EQ(mode.toBinary(nullptr), hex("01 0C"));
    for (int version : {0, 1}) {
        const WireVersions old(7, version);
        EXPECT_EQ(mode.toBinary(&old), hex("01")) << version;
    }
    ctrl::ControlFamily family;
    QSignalSpy modes(&family, &ctrl::ControlFamily::controlModeReceived);
    Receiver receiver(family);
    receiver.setVersion(1);
    EXPECT_TRUE(receiver.receive(6, hex("01")));
    EXPECT_EQ(lastRecord<ctrl::ControlMode>(modes),
              ctrl::ControlMode(ctrl::ControlModeEnum::Atti, ctrl::ControlModeEnum::Unknown));
}

TEST(ControlFamily, Bitfields)
{
    checkBitfield<ctrl::SpeedControlModeStatus>({{"Choice", "choice", 0, 4, true}, {"Profile", "profile", 4, 4, true}});
    checkBitfield<ctrl::DistanceLockStatus>({{"Alive", "alive", 0}, {"Enabled", "enabled", 1}, {"Locked", "locked", 2}});

    ctrl::SpeedControlModeStatus speed;
    // Both values are too wide for four bits: 0x1F is cut to 15 and 0x12 to 2, which gives 2 << 4
    // | 15 = 0x2F.
    speed.setChoice(ctrl::SpeedControlModeStatusChoice::Value(0x1F));
    speed.setProfile(ctrl::SpeedControlModeStatusProfile::Value(0x12));
    EXPECT_EQ(speed.flags(), 0x2F);
    EXPECT_EQ(speed.choice().toInt(), 15);
    EXPECT_EQ(speed.profile().toInt(), 2);
    EXPECT_EQ(speed.toString(), "SpeedControlModeStatus = 0x2f");
    EXPECT_EQ(ctrl::SetSpeedControlMode(speed).toBinary(nullptr), hex("2F"));
    // Each half takes four bits and leaves the other half.
    speed.setProfile(ctrl::SpeedControlModeStatusProfile::Value(0xF));
    EXPECT_EQ(speed.flags(), 0xFF);
    // 0x10 has no bit among the low four, so the choice becomes 0 while the profile keeps its 15.
    speed.setChoice(ctrl::SpeedControlModeStatusChoice::Value(0x10));
    EXPECT_EQ(speed.flags(), 0xF0);

    ctrl::DistanceLockStatus lock;
    // Alive is bit 0 and Locked bit 2, so the flags are 1 + 4 = 5.
    lock.setAlive(true);
    lock.setLocked(true);
    EXPECT_EQ(lock.flags(), 0x05);
    EXPECT_EQ(lock.toString(), "DistanceLockStatus = 0x5");
    EXPECT_EQ(lock.toJson().toObject(), QJsonObject({{"alive", true}, {"enabled", false}, {"locked", true}}));

    // Bits without an item travel as they are stored.
    ctrl::DistanceLockStatus high;
    // 0xE2 is 1110 0010: bit 1 is Enabled, and bits 5 to 7 belong to no item. If decoding dropped
    // them, 02 would be written back.
    EXPECT_TRUE(high.fromBinary(hex("E2"), nullptr));
    EXPECT_TRUE(high.enabled());
    EXPECT_EQ(high.toBinary(nullptr), hex("E2"));

    EXPECT_EQ(ctrl::DistanceLockStatus::fromString("Locked"), 2);
    EXPECT_EQ(ctrl::SpeedControlModeStatus::toString(ctrl::SpeedControlModeStatus::Profile), "Profile");
    veldratest::LogCapture log;
    // The lookup wants the item name Choice; the JSON key choice does not match it. An unknown
    // name returns 0, which alone does not show the failure, so the log is checked too.
    EXPECT_EQ(ctrl::SpeedControlModeStatus::fromString("choice"), 0);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"choice\" for bitfield SpeedControlModeStatus"}));
}

TEST(ControlFamily, DistanceLockStateLength)
{
    ctrl::DistanceLockState state;
    state.editStatus().setEnabled(true);
    state.setCurrentDistance(qual::FloatValue(2.5f, qual::Status()));
    state.setSetpointDistance(3.0f);
    const QByteArray bytes = state.toBinary(nullptr);
    // The size is asserted first because the next steps build on it: nine bytes are one short and
    // must give no signal, while an eleventh byte is ignored.
    ASSERT_EQ(bytes.size(), 10);

    ctrl::ControlFamily family;
    QSignalSpy states(&family, &ctrl::ControlFamily::distanceLockStateReceived);
    Receiver receiver(family);
    EXPECT_FALSE(receiver.receive(5, bytes.left(9)));
    EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 5"}));
    EXPECT_EQ(states.count(), 0);
    EXPECT_TRUE(receiver.receive(5, bytes + hex("7F")));
    EXPECT_EQ(lastRecord<ctrl::DistanceLockState>(states), state);
}

TEST(ControlFamily, EnumBytes)
{
    // A layout byte beyond the items is kept and written back.
    ctrl::RcLayout layout;
    EXPECT_TRUE(layout.fromBinary(hex("FF"), nullptr));
    EXPECT_EQ(layout.mode().toInt(), 255);
    EXPECT_EQ(layout.toBinary(nullptr), hex("FF"));
    {
        // The block ends this capture before the checks that follow. Both toString and toJson look
        // up a name for 255, so the warning is expected twice, and the JSON holds an empty string
        // instead of the number.
        veldratest::LogCapture log;
        EXPECT_EQ(layout.mode().toString(), "RcModes = ");
        EXPECT_EQ(layout.toJson().toObject().value("mode"), QJsonValue(QString()));
        EXPECT_EQ(log.find(QtWarningMsg, "No matching value in RcModes enum value 255").size(), 2);
    }

    // Two auto-descent modes travel as a bool byte.
    ctrl::AutoDescentMode descent;
    // Unlike the layout byte, 7 is not kept: it reads as 1, the second mode. Writing reduces
    // values in the same way, so 5 goes out as 01.
    EXPECT_TRUE(descent.fromBinary(hex("07"), nullptr));
    EXPECT_EQ(descent.mode(), ctrl::AutoDescentModes::Battery0Percent);
    ctrl::AutoDescentModes five;
    five.fromInt(5);
    EXPECT_EQ(ctrl::AutoDescentMode(five).toBinary(nullptr), hex("01"));

    // One-item enums too.
    ctrl::SpeedControlModeStatusChoice choice;
    // Encoded on its own, 9 is reduced to 01. Inside SpeedControlModeStatus the same enum has four
    // bits and keeps values up to 15.
    choice.fromInt(9);
    EXPECT_EQ(choice.toBinary(nullptr), hex("01"));
}

TEST(ControlFamily, RcModesForTheFlightDatabase)
{
    // The numbers do not follow the names: Mode2 is 0, Mode3 is 2. Code that stores the number has
    // to map it through the enum, since reordering the items would give stored numbers a new
    // meaning.
    EXPECT_EQ(ctrl::RcModes::Mode2, 0);
    EXPECT_EQ(ctrl::RcModes::Mode1, 1);
    EXPECT_EQ(ctrl::RcModes::Mode3, 2);
    EXPECT_EQ(ctrl::RcModes::Mode4, 3);

    const ctrl::RcModes mode3(ctrl::RcModes::Mode3);
    ctrl::RcModes copy(mode3);
    EXPECT_EQ(ctrl::RcModes::Value(copy), ctrl::RcModes::Mode3);
    EXPECT_EQ(ctrl::RcModes().value(), ctrl::RcModes::Mode2);

    // The calls go through the base class, and the value is read back from copy, which shows that
    // fromJson on the reference changes the enum object itself.
    kelnetqt::Serializable& object = copy;
    EXPECT_TRUE(object.fromJson(QJsonValue("Mode4")));
    EXPECT_EQ(copy.value(), ctrl::RcModes::Mode4);
    EXPECT_EQ(object.toJson(), QJsonValue("Mode4"));
    EXPECT_EQ(object.toString(), "RcModes = Mode4");

    veldratest::LogCapture log;
    // The start value is not the default, so a reset to Mode2 would show. An unlisted name and a
    // name in the wrong case both return false and leave Mode3 in place.
    ctrl::RcModes kept(ctrl::RcModes::Mode3);
    EXPECT_FALSE(kept.fromJson(QJsonValue("Mode5")));
    EXPECT_FALSE(kept.valueFromString("mode3"));
    EXPECT_EQ(kept.value(), ctrl::RcModes::Mode3);
    EXPECT_EQ(log.texts(), QStringList({"No matching value in RcModes enum for \"Mode5\"",
                                        "No matching value in RcModes enum for \"mode3\""}));

    // Written whatever the version table says.
    const WireVersions three(7, 3);
    EXPECT_EQ(mode3.toBinary(&three), hex("02"));
}

TEST(ControlFamily, JsonOfRecords)
{
    // Toggle is item 1 and -1 is sent as the two's complement byte FF, so the four members take
    // one byte each. JSON carries the enum by name and the other members as plain numbers.
    const ctrl::DistanceLockCommand command(ctrl::DistanceLockEnableType::Toggle, 4, -1, 9);
    EXPECT_EQ(command.toJson().toObject(),
              QJsonObject({{"enable_type", "Toggle"}, {"enable_id", 4}, {"setpoint_increment", -1},
                           {"increment_id", 9}}));
    ctrl::DistanceLockCommand read;
    EXPECT_TRUE(read.fromJson(command.toJson()));
    EXPECT_EQ(read, command);
    EXPECT_EQ(command.toBinary(nullptr), hex("01 04 FF 09"));

    // A missing enum member reads as the first item.
    ctrl::ControlMode mode(ctrl::ControlModeEnum::Sport, ctrl::ControlModeEnum::Sport);
    EXPECT_TRUE(mode.fromJson(QJsonObject({{"mode", "Assist"}})));
    EXPECT_EQ(mode, ctrl::ControlMode(ctrl::ControlModeEnum::Assist, ctrl::ControlModeEnum::Unknown));
}
