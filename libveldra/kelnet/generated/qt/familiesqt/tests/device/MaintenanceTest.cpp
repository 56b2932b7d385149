/*
 * Checks the maintenance messages in binary, text and JSON, and how their content shrinks when a
 * peer announces other versions. One family object plays both ends: payloadOf() catches what it
 * hands to its dispatcher, and deliver() passes content back into it, to be read from a signal
 * spy. GetDeviceStatus carries a record of another family, so its size follows that family's
 * version and not the one of maintenance. Spies and log captures are set up before the step they
 * watch, since the results are read right after the call.
 */
#include "DeviceChecks.h"

#include <identitywire/Device.h>
#include <maintwire/Action.h>
#include <maintwire/ActionFlags.h>
#include <maintwire/CameraPitchCalibration.h>
#include <maintwire/DeviceStatus.h>
#include <maintwire/LastService.h>
#include <maintwire/MaintenanceFamily.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace familytest;
using namespace devicetest;

TEST(MaintenanceFamily, IdentityAndMessages)
{
    // Literal numbers on purpose: comparing a constant with itself would not notice a changed id,
    // version or hash.
    EXPECT_EQ(mntc::MaintenanceFamily::Id, 12);
    EXPECT_EQ(mntc::MaintenanceFamily::Version, 1);
    EXPECT_EQ(mntc::MaintenanceFamily::Hash, 0xFFB8);
    EXPECT_EQ(mntc::MaintenanceFamily::ActionId, 1);
    EXPECT_EQ(mntc::MaintenanceFamily::CameraPitchCalibrationId, 2);
    EXPECT_EQ(mntc::MaintenanceFamily::GetLastServiceId, 4);
    EXPECT_EQ(mntc::MaintenanceFamily::LastServiceId, 5);
    EXPECT_EQ(mntc::MaintenanceFamily::GetDeviceStatusId, 6);
    EXPECT_EQ(mntc::MaintenanceFamily::DeviceStatusId, 7);
    EXPECT_EQ(mntc::MaintenanceFamily::StartSelfCheckId, 8);

    mntc::MaintenanceFamily family;
    // The unsupported id that checkFamily tries is 3, the gap.
    checkFamily(family, 12, 1, 0xFFB8, "MaintenanceFamily",
                {{1, "Action", "mntc::Action"},
                 {2, "CameraPitchCalibration", "mntc::CameraPitchCalibration"},
                 {4, "GetLastService", {}},
                 {5, "LastService", "mntc::LastService"},
                 {6, "GetDeviceStatus", "id::Device"},
                 {7, "DeviceStatus", "mntc::DeviceStatus"},
                 {8, "StartSelfCheck", {}}});
    EXPECT_EQ(family.messageName(3), "Unknown(0x03)");
}

TEST(MaintenanceFamily, EnumItems)
{
    checkEnum<mntc::ActionFlags>({"Unknown", "NotifyService", "MotorHoursReset", "DroneFlightTimeReset"});
}

TEST(MaintenanceFamily, RecordSizesAndTexts)
{
    // The 10 bytes of DeviceStatus are 2 for the device and 4 for each time. In the texts only the
    // record's name is followed by a line break; its fields run on without one.
    checkRecords(12, 1,
                 {{record(mntc::Action()), 1, "Action:\n- Action = ActionFlags = Unknown"},
                  {record(mntc::CameraPitchCalibration()), 4, "CameraPitchCalibration:\n- Pitch = 0.000000"},
                  {record(mntc::LastService()), 8, "LastService:\n- LastServiceTime = 0- LastServiceFlightTime = 0"},
                  {record(mntc::DeviceStatus()), 10,
                   "DeviceStatus:\n- Device = Device:\n- Component = Component = Unknown- SubComponent = 0"
                   "- UpTime = 0- FlightTime = 0"}});
}

TEST(MaintenanceFamily, DeviceStatusOf10BytesAnd9)
{
    const mntc::DeviceStatus status(id::Device(id::Component::Lidar, 2), 3600, 120);
    const QByteArray bytes = status.toBinary(nullptr);
    // Component and subcomponent take one byte each, then the times follow with the lowest byte
    // first: 3600 is 0x0E10, hence 10 0E 00 00, and 120 is 78 00 00 00.
    EXPECT_EQ(bytes, hex("0C 02 10 0E 00 00 78 00 00 00"));

    mntc::MaintenanceFamily family;
    QSignalSpy statuses(&family, &mntc::MaintenanceFamily::deviceStatusReceived);
    veldratest::LogCapture log;
    // Only the last byte of the flight time is missing, yet no signal comes at all: a record that
    // is cut short is dropped and logged with its message id, not passed on half filled.
    deliver(family, 7, bytes.left(9));
    EXPECT_EQ(statuses.count(), 0);
    EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 7"));
    // The same object takes the whole message next, so a failed one leaves nothing behind that
    // disturbs it.
    deliver(family, 7, bytes);
    ASSERT_EQ(statuses.count(), 1);
    EXPECT_EQ(statuses.at(0).at(0).value<mntc::DeviceStatus>(), status);
}

TEST(MaintenanceFamily, Message6FollowsTheIdentificationVersion)
{
    const id::Device lidar(id::Component::Lidar, 2);
    const mntc::DeviceStatus status(lidar, 1, 2);
    struct Case
    {
        const char* what;
        int maintenance;
        int identification;
        int getDeviceStatus; // payload sizes
        int deviceStatus;
    };
    // The current versions are 1 for maintenance and 2 for identification. Maintenance 2 empties
    // DeviceStatus, but GetDeviceStatus keeps its 2 bytes, being a bare id::Device. Identification
    // 3 removes those 2 bytes wherever a device is written: 2 becomes 0 and 10 becomes 8. An older
    // maintenance version, 0, removes nothing.
    for (const Case& c : {Case{"both current", 1, 2, 2, 10}, Case{"maintenance newer", 2, 2, 2, 0},
                          Case{"identification newer", 1, 3, 0, 8}, Case{"maintenance 0", 0, 0, 2, 10}}) {
        SCOPED_TRACE(c.what);
        kelnetqt::FamiliesVersion versions;
        versions.setVersion(12, c.maintenance);
        // 2 is the id of the family that id::Device belongs to.
        versions.setVersion(2, c.identification);
        mntc::MaintenanceFamily family;
        // The family is given a pointer, so the versions are declared before it and outlive it.
        family.setVersions(&versions);
        EXPECT_EQ(payloadOf(family, 6, [&] { family.sendGetDeviceStatus(lidar); }).size(), c.getDeviceStatus);
        EXPECT_EQ(payloadOf(family, 7, [&] { family.sendDeviceStatus(status); }).size(), c.deviceStatus);
        EXPECT_EQ(payloadOf(family, 1, [&] { family.sendAction(mntc::Action(mntc::ActionFlags::NotifyService)); })
                      .size(),
                  c.maintenance > 1 ? 0 : 1);

        // What is sent is received whole, as far as it travels.
        QSignalSpy asked(&family, &mntc::MaintenanceFamily::getDeviceStatusReceived);
        // Sent and received under the same versions, so the reader expects exactly the bytes that
        // the writer left in.
        deliver(family, 6, payloadOf(family, 6, [&] { family.sendGetDeviceStatus(lidar); }));
        ASSERT_EQ(asked.count(), 1);
        // With nothing sent, the signal still comes, carrying a default device; empty content is
        // no error here.
        EXPECT_EQ(asked.at(0).at(0).value<id::Device>(), c.getDeviceStatus ? lidar : id::Device());
    }
}

TEST(MaintenanceFamily, ActionBeyondItsItems)
{
    mntc::Action action;
    // The items end at 3, but reading accepts 7 and keeps it. Only the conversion to text looks
    // for a name: it leaves the value blank and logs a warning.
    ASSERT_TRUE(action.fromBinary(hex("07"), nullptr));
    EXPECT_EQ(action.action().toInt(), 7);
    veldratest::LogCapture log;
    EXPECT_EQ(action.toString(), "Action:\n- Action = ActionFlags = ");
    EXPECT_EQ(log.texts(), QStringList("No matching value in ActionFlags enum value 7"));
}

TEST(MaintenanceFamily, ActionFromJson)
{
    struct Case
    {
        const char* what;
        QJsonObject json;
        int value;
        QStringList warnings;
    };
    // An absent key and a null both end at 0, but only the absent key is looked up as an empty
    // text and logs a warning. No case makes fromJson() return false.
    for (const Case& c :
         {Case{"item", QJsonObject{{"action", "MotorHoursReset"}}, 2, {}},
          Case{"unknown text", QJsonObject{{"action", "Reset"}}, 0,
               {"No matching value in ActionFlags enum for \"Reset\""}},
          Case{"absent", QJsonObject(), 0, {"No matching value in ActionFlags enum for \"\""}},
          Case{"null", QJsonObject{{"action", QJsonValue()}}, 0, {}}}) {
        SCOPED_TRACE(c.what);
        veldratest::LogCapture log;
        // Starts from item 3, which no case expects, so a 0 proves that the field was overwritten
        // and not merely left alone.
        mntc::Action action(mntc::ActionFlags::DroneFlightTimeReset);
        EXPECT_TRUE(action.fromJson(c.json));
        EXPECT_EQ(action.action().toInt(), c.value);
        EXPECT_EQ(log.texts(), c.warnings);
    }
}

TEST(MaintenanceFamily, JsonForms)
{
    const mntc::DeviceStatus status(id::Device(id::Component::Battery, 1), 10, 20);
    const QJsonObject json = status.toJson().toObject();
    // QJsonObject sorts its keys, so flight_time comes before up_time here although the binary
    // form has them the other way round.
    EXPECT_EQ(json.keys(), QStringList({"device", "flight_time", "up_time"}));
    EXPECT_EQ(json.value("device").toObject().value("component").toString(), "Battery");
    mntc::DeviceStatus back;
    back.fromJson(json);
    EXPECT_EQ(back, status);

    const mntc::LastService service(100, 200);
    EXPECT_EQ(service.toJson().toObject().keys(), QStringList({"last_service_flight_time", "last_service_time"}));

    mntc::CameraPitchCalibration nan;
    nan.setPitch(std::nanf(""));
    // NaN differs from itself, and the record's comparison follows the floats in this. A record
    // holding NaN therefore cannot be checked with EXPECT_EQ after a round trip.
    EXPECT_NE(nan, nan);
}
