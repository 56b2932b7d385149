/*
 * Pins the wire, JSON and text forms of the identification family to literal values, so that a
 * change in its generated classes shows up as a failed comparison. The first tests hand tables to
 * the shared checks, which cover the family's messages, its enums and the sizes and texts of its
 * records. The later ones work on single records for what a table cannot express: ordering, lists
 * cut at their capacity, optional fields and names that do not match. The last test sends messages
 * through a dispatcher whose peer speaks a newer version. Each test builds its own objects, so
 * they can run in any order.
 */
#include "FamilyChecks.h"

#include <identitywire/CameraModel.h>
#include <identitywire/Component.h>
#include <identitywire/Device.h>
#include <identitywire/DeviceInfo.h>
#include <identitywire/GetDeviceInfo.h>
#include <identitywire/IdentificationFamily.h>
#include <identitywire/LightingPanelSubComponent.h>
#include <identitywire/MotorSubComponent.h>
#include <identitywire/ObcSubComponent.h>
#include <identitywire/RadioCertification.h>
#include <identitywire/RadioCertificationInfo.h>
#include <identitywire/Robot.h>
#include <identitywire/RobotIdentification.h>
#include <identitywire/RobotModel.h>
#include <identitywire/SetSerialNumber.h>
#include <identitywire/UltrasonicThicknessSubComponent.h>
#include <identitywire/VioSubComponent.h>

#include <kelnetqt/GlobalDispatcher.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

// Gives each text 300 letters, more than its field can hold, so the binary form has its largest
// size: 2 bytes of device, three texts of 33 and one of 17, 118 in all.
id::DeviceInfo fullDeviceInfo()
{
    id::DeviceInfo info;
    info.setIdentifier(id::Device(id::Component::Lidar, 3));
    info.setModel(longText());
    info.setFirmwareVersion(longText());
    info.setSerialNumber(longText());
    info.setHardwareRevision(longText());
    return info;
}

} // namespace

TEST(IdentificationFamily, IdentityAndMessages)
{
    // checkFamily looks at the object and its message table, so the class constants are compared
    // with plain numbers here.
    EXPECT_EQ(id::IdentificationFamily::Id, 2);
    EXPECT_EQ(id::IdentificationFamily::Version, 2);
    EXPECT_EQ(id::IdentificationFamily::Hash, 0xFF8E);
    EXPECT_EQ(id::IdentificationFamily::DeviceInfoId, 1);
    EXPECT_EQ(id::IdentificationFamily::GetDeviceInfoId, 2);
    EXPECT_EQ(id::IdentificationFamily::GetRobotId, 3);
    EXPECT_EQ(id::IdentificationFamily::RobotId, 4);
    EXPECT_EQ(id::IdentificationFamily::SetSerialNumberId, 5);
    EXPECT_EQ(id::IdentificationFamily::SetRadioCertificationId, 6);
    EXPECT_EQ(id::IdentificationFamily::RadioCertificationId, 7);
    EXPECT_EQ(id::IdentificationFamily::GetRadioCertificationId, 8);

    id::IdentificationFamily family;
    // Messages 3 and 8 are bare requests without payload, while 6 and 7 share one payload class
    // and differ only by id.
    checkFamily(family, 2, 2, 0xFF8E, "IdentificationFamily",
                {{1, "DeviceInfo", "id::DeviceInfo"},
                 {2, "GetDeviceInfo", "id::GetDeviceInfo"},
                 {3, "GetRobot", {}},
                 {4, "Robot", "id::Robot"},
                 {5, "SetSerialNumber", "id::SetSerialNumber"},
                 {6, "SetRadioCertification", "id::RadioCertificationInfo"},
                 {7, "RadioCertification", "id::RadioCertificationInfo"},
                 {8, "GetRadioCertification", {}}});
}

TEST(IdentificationFamily, EnumItems)
{
    // The position in the list is the wire number, so items must stay in value order: Camera is at
    // index 9 and travels as 09.
    checkEnum<id::Component>({"Unknown", "Robot", "Avionics", "OnBoardComputer", "Helmdeck", "Lumeris", "Vistrel",
                              "Esc", "Battery", "Camera", "ThermalCamera", "VisualInertialOdometry", "Lidar",
                              "Radiation", "UltrasonicThickness", "Motor", "ModemAir", "ModemGround", "Payload",
                              "LightingPanel", "Ssd", "RemoteId"});
    checkEnum<id::MotorSubComponent>({"FrontLeft", "FrontRight", "RearRight", "RearLeft"});
    checkEnum<id::VioSubComponent>({"Up", "Center", "Down", "Module", "ModuleBootloader"});
    checkEnum<id::ObcSubComponent>(
        {"Unknown", "VioCommunication", "AvionicsCommunication", "Logger", "GcsTransmission"});
    checkEnum<id::LightingPanelSubComponent>({"SideLeft", "FrontLeft", "FrontRight", "SideRight"});
    checkEnum<id::RobotModel>({"Unknown", "Tarvo1", "Tarvo2", "Tarvo3"});
    // With two items this takes the bool byte branch of checkEnum; the longer enums write their
    // number.
    checkEnum<id::CameraModel>({"Unknown", "Xacti"});
    checkEnum<id::RadioCertification>({"Ce", "Fcc", "In84"});
    checkEnum<id::UltrasonicThicknessSubComponent>(
        {"NoProbe", "UnknownProbe", "CleaningHead", "UtmProbe2Mhz", "UtmProbe5Mhz", "UtmProbe75Mhz"});

    // checkEnum goes through numbers and texts and does not touch the enumerators, so the last one
    // of some enums is pinned by hand.
    EXPECT_EQ(id::Component::RemoteId, 21);
    EXPECT_EQ(id::UltrasonicThicknessSubComponent::UtmProbe75Mhz, 5);
    EXPECT_EQ(id::RadioCertification::In84, 2);
    EXPECT_EQ(id::CameraModel::Xacti, 1);
}

TEST(IdentificationFamily, RecordSizesAndTexts)
{
    // The doubled word is intended: the field name comes first, then the enum's own text, which
    // starts with its class name.
    const QString device = "Device:\n- Component = Component = Unknown- SubComponent = 0";
    const QString deviceInfo = "DeviceInfo:\n- Identifier = " + device
                               + "- Model = - FirmwareVersion = - SerialNumber = - HardwareRevision = ";

    id::Robot robot;
    id::RobotIdentification identification;
    identification.setMain(fullDeviceInfo());
    identification.editAuth().setValue(longText());
    // 40 entries exceed the 32 that the binary form carries, hence the factor 32 in the expected
    // sizes below.
    for (int i = 0; i < 40; ++i) {
        robot.editDevices().append(id::Device(id::Component::Motor, quint8(i)));
        identification.editComponents().append(fullDeviceInfo());
    }
    robot.setRobot(fullDeviceInfo());
    robot.setNickName(longText());
    identification.setNickName(longText());

    // An empty text or list still costs one byte. A default DeviceInfo is 2 + 4 = 6, and a default
    // Robot is 1 for the model, 6 for the device info, 1 for the list, 1 for the nickname and 4
    // for the colour, 13 in all. RobotIdentification adds one byte for the absent auth. Filled,
    // the robot takes 221 bytes and the identification 3999.
    checkRecords(2, 2,
                 {{record(id::Device()), 2, device},
                  {record(id::DeviceInfo()), 6, deviceInfo},
                  {record(id::GetDeviceInfo()), 2, "GetDeviceInfo:\n- Identifier = " + device},
                  {record(id::SetSerialNumber()), 3, "SetSerialNumber:\n- Identifier = " + device + "- SerialNumber = "},
                  {record(id::Robot()), 13,
                   "Robot:\n- Model = RobotModel = Unknown- Robot = " + deviceInfo
                       + "- Devices = - NickName = - Color = 0"},
                  {record(id::RobotIdentification()), 14,
                   "RobotIdentification:\n- Model = RobotModel = Unknown- Main = " + deviceInfo
                       + "- Components = - Auth = - NickName = - Color = 0"},
                  {record(id::RadioCertificationInfo()), 1,
                   "RadioCertificationInfo:\n- Certification = RadioCertification = Ce"},
                  // Every string and list at its capacity.
                  {record(fullDeviceInfo()), 2 + 3 * 33 + 17},
                  {record(id::SetSerialNumber(id::Device(), longText())), 2 + 33},
                  {record(robot), 1 + 118 + 1 + 32 * 2 + 33 + 4},
                  {record(identification), 1 + 118 + 1 + 32 * 118 + 2 + 64 + 33 + 4}});
}

TEST(IdentificationFamily, DeviceBytesOrderDevices)
{
    EXPECT_EQ(id::Device(id::Component::Camera, 3).toBinary(nullptr), hex("09 03"));
    // The component decides first: Battery is 8 and Camera 9, so the larger sub-component 200 does
    // not matter. Only equal components are ordered by sub-component.
    EXPECT_TRUE(id::Device(id::Component::Battery, 200) < id::Device(id::Component::Camera, 0));
    EXPECT_TRUE(id::Device(id::Component::Camera, 1) < id::Device(id::Component::Camera, 2));
    const QJsonObject json = id::Device(id::Component::Camera, 3).toJson().toObject();
    EXPECT_EQ(json.value("component").toString(), "Camera");
    EXPECT_EQ(json.value("sub_component").toInt(), 3);
}

TEST(IdentificationFamily, RobotCarriesAtMost32Devices)
{
    id::Robot robot;
    for (int i = 0; i < 40; ++i)
        robot.editDevices().append(id::Device(id::Component::Motor, quint8(i)));
    const QByteArray bytes = robot.toBinary(nullptr);
    // The list count follows the model byte and the 6 bytes of an empty device info, at index 7.
    EXPECT_EQ(quint8(bytes.at(1 + 6)), 32);
    // The 13 bytes of an empty robot already include the count, so only the 32 entries of 2 bytes
    // are added: 77.
    EXPECT_EQ(bytes.size(), 13 + 32 * 2);

    id::Robot back;
    ASSERT_TRUE(back.fromBinary(bytes, nullptr));
    ASSERT_EQ(back.devices().size(), 32);
    // The entry at index 31 has sub-component 31, so the first 32 are kept in order and the last 8
    // are dropped.
    EXPECT_EQ(back.devices().at(31), id::Device(id::Component::Motor, 31));
    // The limit belongs to the binary form alone: the record itself and its JSON keep all 40.
    EXPECT_EQ(robot.toJson().toObject().value("devices").toArray().size(), 40);
}

TEST(IdentificationFamily, GeneratedItemNames)
{
    id::RadioCertification certification;
    EXPECT_EQ(certification.toJson().toString(), "Ce");
    EXPECT_EQ(certification.toString(), "RadioCertification = Ce");
    EXPECT_TRUE(certification.fromJson(QJsonValue("In84")));
    // Opened before the two failing lookups, since their warnings are compared at the end, in the
    // order they were raised.
    veldratest::LogCapture log;
    EXPECT_FALSE(certification.fromJson(QJsonValue("CE")));
    // The failed read leaves the earlier value In84 in place; names are matched with their case.
    EXPECT_EQ(certification.value(), id::RadioCertification::In84);

    id::UltrasonicThicknessSubComponent probe(id::UltrasonicThicknessSubComponent::UtmProbe75Mhz);
    EXPECT_EQ(probe.toJson().toString(), "UtmProbe75Mhz");
    EXPECT_FALSE(probe.valueFromString("UtmProbe7_5Mhz"));
    EXPECT_EQ(log.texts(), QStringList({"No matching value in RadioCertification enum for \"CE\"",
                                        "No matching value in UltrasonicThicknessSubComponent enum for \"UtmProbe7_5Mhz\""}));
}

TEST(IdentificationFamily, CameraModelIsABoolByte)
{
    id::CameraModel model(id::CameraModel::Xacti);
    EXPECT_EQ(model.toBinary(nullptr), hex("01"));
    // A number beyond the two items is still written as 01, and below a byte of 05 reads back as
    // 1: anything but zero counts as true.
    model.fromInt(5);
    EXPECT_EQ(model.toBinary(nullptr), hex("01"));
    id::CameraModel back;
    ASSERT_TRUE(back.fromBinary(hex("05"), nullptr));
    EXPECT_EQ(back.toInt(), 1);
}

TEST(IdentificationFamily, OptionalAuthAndColour)
{
    id::RobotIdentification identification;
    // Index 8 is the auth byte, after the model (1), the main device info (6) and the count of an
    // empty component list (1). It is 0 while auth is absent, and the JSON then has no such key.
    EXPECT_EQ(quint8(identification.toBinary(nullptr).at(1 + 6 + 1)), 0);
    EXPECT_FALSE(identification.toJson().toObject().contains("auth"));

    identification.editAuth().setValue(QString("secret"));
    QJsonObject json = identification.toJson().toObject();
    EXPECT_EQ(json.value("auth").toString(), "secret");
    json.remove("auth");
    // Read into the same object on purpose: a missing key leaves the field as it was, so the auth
    // set above survives. Reading JSON does not clear an optional field.
    identification.fromJson(json);
    ASSERT_TRUE(identification.auth().isPresent());
    EXPECT_EQ(identification.auth().value(), QString("secret"));

    id::Robot robot;
    robot.setColor(0xFFFFFFFFu);
    json = robot.toJson().toObject();
    // The colour goes into JSON as a signed 32-bit number, so all bits set appear as -1 and turn
    // back into 0xFFFFFFFF on reading.
    EXPECT_EQ(json.value("color").toInt(), -1);
    id::Robot back;
    back.fromJson(json);
    EXPECT_EQ(back.color(), 0xFFFFFFFFu);
}

TEST(IdentificationFamily, NewerPeerVersionDecodesStartingValues)
{
    kelnetqt::GlobalDispatcher dispatcher;
    id::IdentificationFamily family;
    dispatcher.addFamily(&family);
    // One above the family's own version 2, where records read nothing from the payload.
    dispatcher.editFamiliesVersion().setVersion(id::IdentificationFamily::Id, 3);
    QSignalSpy robots(&family, &id::IdentificationFamily::robotReceived);
    QSignalSpy infos(&family, &id::IdentificationFamily::deviceInfoReceived);

    id::Robot robot;
    robot.setNickName(QString("kestrel"));
    // The payload does hold the nickname, encoded at the family's own version, yet the signal must
    // carry a default Robot: the bytes are ignored, not misread.
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(2, id::IdentificationFamily::RobotId),
                                            robot.toBinary(nullptr)),
                          kelnetqt::Header());
    // An empty payload is accepted as well, and the signal still fires with starting values.
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(2, id::IdentificationFamily::DeviceInfoId), {}),
                          kelnetqt::Header());
    // Fatal on purpose, because taking the first entry of an empty spy would end the whole test
    // program.
    ASSERT_EQ(robots.count(), 1);
    EXPECT_EQ(robots.at(0).at(0).value<id::Robot>(), id::Robot());
    ASSERT_EQ(infos.count(), 1);
    EXPECT_EQ(infos.at(0).at(0).value<id::DeviceInfo>(), id::DeviceInfo());
}
