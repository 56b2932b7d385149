/*
 * Checks the VIO module family on a default-constructed dispatcher: its ids and message names, the
 * size and text of its records, their bytes, and their JSON form. Payloads are handed to the
 * family with deliver, and the outcome is read from signal spies and from the captured log. A
 * payload that is too short must give a warning and no signal, while out-of-range JSON numbers and
 * missing keys still yield a defined value. The last test gives the family a version table that is
 * ahead of its own version and expects no record content to pass in either direction.
 */
#include "DeviceChecks.h"

#include <identitywire/VioSubComponent.h>
#include <viomodwire/CameraExposureTime.h>
#include <viomodwire/CamerasFrameInfos.h>
#include <viomodwire/ModuleHealth.h>
#include <viomodwire/VioModuleFamily.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace familytest;
using namespace devicetest;

// The encodings of the records are also compared with Python's struct
// module by the test devicefamilies_golden.

TEST(VioModuleFamily, IdentityAndMessages)
{
    EXPECT_EQ(vio::VioModuleFamily::Id, 23);
    EXPECT_EQ(vio::VioModuleFamily::Version, 1);
    EXPECT_EQ(vio::VioModuleFamily::Hash, 0xFFA4);
    EXPECT_EQ(vio::VioModuleFamily::CameraExposureTimeId, 1);
    EXPECT_EQ(vio::VioModuleFamily::CamerasFrameInfosId, 2);
    EXPECT_EQ(vio::VioModuleFamily::ModuleHealthId, 3);

    vio::VioModuleFamily family;
    checkFamily(family, 23, 1, 0xFFA4, "VioModuleFamily",
                {{1, "CameraExposureTime", "vio::CameraExposureTime"},
                 {2, "CamerasFrameInfos", "vio::CamerasFrameInfos"},
                 {3, "ModuleHealth", "vio::ModuleHealth"}});
    // Id 4 is the first one past the defined messages, so the name falls back to the id in hex.
    EXPECT_EQ(family.messageName(4), "Unknown(0x04)");
}

TEST(VioModuleFamily, RecordSizesAndTexts)
{
    // The sizes are the packed fields without padding: 1 + 2 bytes, 4 + 8 bytes, and three floats
    // of 4 bytes.
    checkRecords(23, 1,
                 {{record(vio::CameraExposureTime()), 3,
                   "CameraExposureTime:\n- CameraId = VioSubComponent = Up- ExposureTime = 0"},
                  {record(vio::CamerasFrameInfos()), 12, "CamerasFrameInfos:\n- FrameId = 0- Timestamp = 0"},
                  {record(vio::ModuleHealth()), 12,
                   "ModuleHealth:\n- McuTemperature = 0.000000- ImuTemperature = 0.000000- VddSense = 0.000000"}});
}

TEST(VioModuleFamily, Encodings)
{
    EXPECT_EQ(vio::CameraExposureTime().toBinary(nullptr), hex("00 00 00"));
    // Numbers are little-endian: 500 is 0x01F4, so F4 comes before 01. Down is stored as 2.
    EXPECT_EQ(vio::CameraExposureTime(id::VioSubComponent::Down, 500).toBinary(nullptr), hex("02 F4 01"));
    EXPECT_EQ(vio::CamerasFrameInfos(1, 2).toBinary(nullptr), hex("01 00 00 00 02 00 00 00 00 00 00 00"));
    EXPECT_EQ(vio::ModuleHealth(1.0f, 2.0f, 3.3f).toBinary(nullptr), hex("00 00 80 3F 00 00 00 40 33 33 53 40"));
}

TEST(VioModuleFamily, ShortPayloadsFail)
{
    struct Case
    {
        quint8 id;
        QByteArray whole;
    };
    for (const Case& c : {Case{1, hex("02 F4 01")}, Case{2, vio::CamerasFrameInfos(1, 2).toBinary(nullptr)},
                          Case{3, vio::ModuleHealth(1, 2, 3).toBinary(nullptr)}}) {
        vio::VioModuleFamily family;
        QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
        veldratest::LogCapture log;
        // One byte short is enough to fail, so the last field must be complete.
        deliver(family, c.id, c.whole.chopped(1));
        EXPECT_EQ(records.count(), 0);
        EXPECT_EQ(log.texts(), QStringList(QStringLiteral("Failed to deserialize message: %1").arg(c.id)));
        // A surplus byte is tolerated. The count becomes 1, not 2, because the short payload
        // before it announced nothing.
        deliver(family, c.id, c.whole + hex("EE"));
        EXPECT_EQ(records.count(), 1);
    }
}

TEST(VioModuleFamily, CameraBeyondItsItems)
{
    vio::CameraExposureTime exposure;
    // C8 is 200, which no enum item has, yet decoding succeeds and keeps the raw number.
    ASSERT_TRUE(exposure.fromBinary(hex("C8 01 00"), nullptr));
    EXPECT_EQ(exposure.cameraId().toInt(), 200);
    // Capturing starts after the decoding, so the one warning expected below belongs to toJson.
    veldratest::LogCapture log;
    EXPECT_EQ(exposure.toJson().toObject().value("camera_id").toString(), QString());
    EXPECT_EQ(log.texts(), QStringList("No matching value in VioSubComponent enum value 200"));
}

TEST(VioModuleFamily, JsonNumbers)
{
    vio::CameraExposureTime exposure;
    exposure.fromJson(QJsonObject{{"camera_id", "Center"}, {"exposure_time", 70000}});
    // The exposure time keeps 16 bits, so a larger number wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(exposure.exposureTime(), 4464);
    EXPECT_EQ(exposure.cameraId().value(), id::VioSubComponent::Center);

    // A frame id of 2^31 or more is written as the negative number with the
    // same bits and reads back unchanged.
    const vio::CamerasFrameInfos big(0x80000005u, 7);
    // 0x80000005 becomes -2147483643 here.
    const QJsonObject json = big.toJson().toObject();
    EXPECT_LT(json.value("frame_id").toDouble(), 0);
    vio::CamerasFrameInfos back;
    back.fromJson(json);
    EXPECT_EQ(back, big);
    // 2^31 does not fit a signed 32-bit number and 1.5 is not whole. Either one gives frame id 0
    // without stopping the timestamp from being read.
    for (const QJsonValue& frame : {QJsonValue(2147483648.0), QJsonValue(1.5)}) {
        vio::CamerasFrameInfos infos;
        infos.fromJson(QJsonObject{{"frame_id", frame}, {"timestamp", 9}});
        EXPECT_EQ(infos.frameId(), 0u) << frame.toDouble();
        EXPECT_EQ(infos.timestamp(), 9u);
    }

    // The timestamp goes through a double: above 2^53 its low bits are lost.
    vio::CamerasFrameInfos fine;
    // 2^53 + 1 lies halfway between two doubles and rounds to the even one, 2^53.
    fine.fromJson(vio::CamerasFrameInfos(1, (Q_UINT64_C(1) << 53) + 1).toJson());
    EXPECT_EQ(fine.timestamp(), Q_UINT64_C(1) << 53);

    // Missing keys give 0; a missing camera warns and gives Up.
    veldratest::LogCapture log;
    // Starts from non-default values, to show that absent keys overwrite the old content instead
    // of leaving it.
    vio::CameraExposureTime missing(id::VioSubComponent::Down, 5);
    missing.fromJson(QJsonObject());
    EXPECT_EQ(missing, vio::CameraExposureTime());
    EXPECT_EQ(log.texts(), QStringList("No matching value in VioSubComponent enum for \"\""));

    vio::ModuleHealth nan(std::nanf(""), 0, 0);
    // Records compare their floats by value, so one holding a NaN is not even equal to itself.
    EXPECT_NE(nan, nan);
}

TEST(VioModuleFamily, NewerPeerMovesNothing)
{
    // Declared before the family, which is given its address, so that it is destroyed after it.
    kelnetqt::FamiliesVersion versions;
    // Version 2 for family 23 is one above the version 1 this class implements.
    versions.setVersion(23, 2);
    vio::VioModuleFamily family;
    family.setVersions(&versions);
    EXPECT_TRUE(payloadOf(family, 3, [&] { family.sendModuleHealth(vio::ModuleHealth(1, 2, 3)); }).isEmpty());
    QSignalSpy health(&family, &vio::VioModuleFamily::moduleHealthReceived);
    // The payload is complete, yet the signal must carry a default record: it still fires, but
    // none of 1, 2, 3 gets through.
    deliver(family, 3, vio::ModuleHealth(1, 2, 3).toBinary(nullptr));
    ASSERT_EQ(health.count(), 1);
    EXPECT_EQ(health.at(0).at(0).value<vio::ModuleHealth>(), vio::ModuleHealth());
}
