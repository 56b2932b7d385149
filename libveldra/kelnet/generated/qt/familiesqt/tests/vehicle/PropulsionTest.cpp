/*
 * Pins family 16, which carries the state and health of motors, by comparing encoded bytes, sizes,
 * texts and JSON with fixed values. A helper supplies a motor with known readings; the tests put
 * it into lists, encode them, alter the count or status byte and decode the result. Version
 * handling is checked from both sides, by the size a record has at a given version and by a
 * Receiver that passes payloads to a family object watched by a signal spy.
 */
#include "VehicleChecks.h"

#include <propulsionwire/MotorHealth.h>
#include <propulsionwire/MotorLifeTimeStatus.h>
#include <propulsionwire/MotorState.h>
#include <propulsionwire/MotorStatus.h>
#include <propulsionwire/MotorsDebugSpeed.h>
#include <propulsionwire/MotorsHealth.h>
#include <propulsionwire/MotorsStates.h>
#include <propulsionwire/PropulsionFamily.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace vehicletest;

namespace {

// Motors built here differ by their subcomponent alone, which is how a test can tell which entries
// of a list have survived.
prop::MotorState motor(quint8 sub = 0)
{
    return prop::MotorState(id::Device(id::Component::Motor, sub), prop::MotorStatus::Ready,
                            qual::Int16Value(35, qual::Status()), qual::Int16Value(1200, qual::Status()));
}

} // namespace

TEST(PropulsionFamily, IdentityAndMessages)
{
    EXPECT_EQ(prop::PropulsionFamily::Id, 16);
    EXPECT_EQ(prop::PropulsionFamily::Version, 1);
    EXPECT_EQ(prop::PropulsionFamily::Hash, 0xFFE5);
    EXPECT_EQ(prop::PropulsionFamily::MotorsStatesId, 1);
    EXPECT_EQ(prop::PropulsionFamily::MotorsHealthId, 2);
    EXPECT_EQ(prop::PropulsionFamily::GetMotorsHealthId, 3);
    EXPECT_EQ(prop::PropulsionFamily::SetMotorsDebugSpeedId, 4);

    QObject parent;
    prop::PropulsionFamily family(&parent);
    EXPECT_EQ(family.parent(), &parent);
    checkFamily(family, 16, 1, 0xFFE5, "PropulsionFamily",
                {{1, "MotorsStates", "prop::MotorsStates"},
                 {2, "MotorsHealth", "prop::MotorsHealth"},
                 {3, "GetMotorsHealth", {}},
                 {4, "SetMotorsDebugSpeed", "prop::MotorsDebugSpeed"}});
    checkOwnMethods(family, 4);
    EXPECT_EQ(family.messageName(5), "Unknown(0x05)");
    EXPECT_EQ(family.messageName(3), "GetMotorsHealth");
}

TEST(PropulsionFamily, EnumItems)
{
    checkEnum<prop::MotorStatus>({"Loading", "Ready", "ComErr", "ThermalThrottlingCoil", "ThermalThrottlingMcu",
                                  "ThermalThrottlingBoth", "MotorOff", "NotReady", "FailedResistanceCheck",
                                  "FailedCalibrationCheck", "MotorDerated", "GateDriverFailed"});
    checkEnum<prop::MotorLifeTimeStatus>({"Valid", "GettingOld", "ExceededLifeTime"});
}

TEST(PropulsionFamily, RecordSizesAndTexts)
{
    // Nested records print their own heading inside the text of the outer record, so these two
    // pieces recur in the rows below.
    const QString device = "Device:\n- Component = Component = Unknown- SubComponent = 0";
    const QString int16 = "Int16Value:\n- Value = 0- Status = Status = 0x0";
    // A motor state takes 9 bytes, 2 for the device, 1 for the status and 3 for each of two
    // qualified numbers, so four of them behind a count byte make 1 + 4 * 9 = 37. At 15 bytes
    // each, four health records make 61.
    checkRecords(16, 1,
                 {{record(prop::MotorState()), 9,
                   "MotorState:\n- Identifier = " + device + "- Status = MotorStatus = Loading- Temperature = "
                       + int16 + "- Rpm = " + int16},
                  {record(prop::MotorsStates()), 1, "MotorsStates:\n- Motors = "},
                  {record(prop::MotorHealth()), 15,
                   "MotorHealth:\n- Identifier = " + device
                       + "- RunTime = 0- RunTimeResettable = 0- MaxCoilTemperature = 0- MaxMcuTemperature = 0"
                         "- MotorLifeTime = MotorLifeTimeStatus = Valid"},
                  {record(prop::MotorsHealth()), 1, "MotorsHealth:\n- Motors = "},
                  {record(prop::MotorsDebugSpeed()), 1, "MotorsDebugSpeed:\n- Override = false"},
                  {record(prop::MotorsStates({motor(0), motor(1), motor(2), motor(3)})), 37},
                  {record(prop::MotorsHealth({prop::MotorHealth(), prop::MotorHealth(), prop::MotorHealth(),
                                              prop::MotorHealth()})),
                   61}});
}

TEST(PropulsionFamily, MotorsStatesBytes)
{
    const prop::MotorsStates one({motor()});
    // After the count come component 0F, subcomponent 0 and status 1 for Ready. Then 35 is sent as
    // 23 00 and 1200 as B0 04, low byte first, and each is followed by its own zero status byte.
    EXPECT_EQ(one.toBinary(nullptr), hex("01 0F 00 01 23 00 00 B0 04 00"));
    // Versions 0 and 1 give the same 10 bytes, while at version 2 nothing is written, not even the
    // count.
    checkSizes(one, 16, 10, {{0, 10}, {1, 10}, {2, 0}});

    // Five motors travel as four; a count above four reads four.
    prop::MotorsStates five({motor(0), motor(1), motor(2), motor(3), motor(0)});
    const QByteArray bytes = five.toBinary(nullptr);
    EXPECT_EQ(bytes.size(), 37);
    EXPECT_EQ(bytes.at(0), 4);
    QByteArray counted = bytes;
    counted[0] = char(9);
    prop::MotorsStates read;
    // Nine zero bytes are enough for a fifth motor, so the limit of four has to stop the reading
    // and not the end of the data.
    EXPECT_TRUE(read.fromBinary(counted + QByteArray(9, '\0'), nullptr));
    EXPECT_EQ(read.motors().size(), 4);
    EXPECT_EQ(read.motors().at(3), motor(3));
}

TEST(PropulsionFamily, VersionTableDecoding)
{
    prop::PropulsionFamily family(nullptr);
    QSignalSpy states(&family, &prop::PropulsionFamily::motorsStatesReceived);
    Receiver receiver(family);

    // Without a table an empty payload is short of its count byte.
    EXPECT_FALSE(receiver.receive(1, QByteArray()));
    EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 1"}));
    EXPECT_EQ(states.count(), 0);

    // At version 2 nothing travels: the empty payload is a record without motors.
    receiver.setVersion(2);
    EXPECT_TRUE(receiver.receive(1, QByteArray()));
    // Asserted and not just expected: if no signal came, the test ends here before lastRecord
    // looks for a record in an empty spy.
    ASSERT_EQ(states.count(), 1);
    EXPECT_TRUE(lastRecord<prop::MotorsStates>(states).motors().isEmpty());
}

TEST(PropulsionFamily, EnumBytesWithoutRangeCheck)
{
    prop::MotorState state;
    QByteArray bytes = motor().toBinary(nullptr);
    // A single state has no count byte in front, so offset 2 is the status, after component and
    // subcomponent. 200 is kept as a number, and the missing name is noticed only by toString.
    bytes[2] = char(200);
    ASSERT_TRUE(state.fromBinary(bytes, nullptr));
    EXPECT_EQ(state.status().toInt(), 200);
    veldratest::LogCapture log;
    EXPECT_EQ(state.status().toString(), "MotorStatus = ");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in MotorStatus enum value 200"}));
}

TEST(PropulsionFamily, HealthJson)
{
    prop::MotorHealth health(id::Device(id::Component::Motor, 2), 3600, 1800, 85, 70,
                             prop::MotorLifeTimeStatus::GettingOld);
    const QJsonObject json = health.toJson().toObject();
    // QJsonObject keeps its keys sorted, so this order is alphabetical and says nothing about the
    // order on the wire.
    EXPECT_EQ(json.keys(), QStringList({"identifier", "max_coil_temperature", "max_mcu_temperature",
                                        "motor_life_time", "run_time", "run_time_resettable"}));
    EXPECT_EQ(json.value("motor_life_time").toString(), "GettingOld");
    EXPECT_EQ(json.value("run_time").toInt(), 3600);
    prop::MotorHealth read;
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(read, health);

    veldratest::LogCapture log;
    QJsonObject unnamed = json;
    unnamed.insert("motor_life_time", "Ancient");
    // read holds GettingOld from the round trip above, so Valid shows that an unknown name resets
    // the member to the first item. The call still returns true, and the warning is the one sign
    // of the replaced value.
    EXPECT_TRUE(read.fromJson(unnamed));
    EXPECT_EQ(read.motorLifeTime(), prop::MotorLifeTimeStatus::Valid);
    EXPECT_EQ(log.find(QtWarningMsg, "No matching value in MotorLifeTimeStatus enum for").size(), 1);
}
