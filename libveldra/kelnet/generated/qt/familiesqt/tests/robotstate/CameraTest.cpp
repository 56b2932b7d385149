/*
 * Checks the binary, JSON and text forms of the camera family's records. A record filled with
 * non-starting values is written at a chosen family version, or at the family's own version when
 * toBinary gets a null table, then read back at the same or another version, so that absent fields
 * and shifted bytes show up. Other cases push payloads through receiveMessage by way of deliver
 * and look at the typed signal and the captured log. The byte offsets depend on the field order
 * and version ranges of the camera state, so a change there moves them.
 */
#include "RobotStateChecks.h"

#include <camerawire/CamPitch.h>
#include <camerawire/CameraFamily.h>
#include <camerawire/CameraState.h>
#include <camerawire/DriverStatus.h>
#include <camerawire/Ev.h>
#include <camerawire/FlightCount.h>
#include <camerawire/LogEntry.h>
#include <camerawire/PayloadAnalog.h>
#include <camerawire/RecCmd.h>
#include <camerawire/UsbMassStorage.h>
#include <camerawire/VideoFrameSync.h>
#include <camerawire/VideoOffset.h>
#include <camerawire/VideoResolution.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace robotstatetest;

namespace {

// Sets the raw byte, so a test can hold patterns that no enum item names: 0x25 puts 5 in the low
// four bits, while the last recording status is 4.
cam::CameraStatus cameraStatus(quint8 bits)
{
    cam::CameraStatus status;
    status.setFlags(bits);
    return status;
}

// Every field away from its starting value.
cam::CameraState cameraState()
{
    cam::CameraState state;
    state.setCameraOutputMode(cam::VideoOutputMode::Composite);
    state.setExposureMode(cam::ExposureMode::ManuaIso);
    state.setCameraIso(800);
    state.setCameraExposure(16666);
    state.setWhiteBalance(cam::WhiteBalanceMode::Led);
    state.setSensorTemperature(-12);
    state.setSocTemperature(55);
    state.setCameraPitch(-90);
    state.setCameraEv(cam::Ev(7));
    // 0x11 is recording status 1 in the low four bits plus bit 4, the feed flag.
    state.setStatus(cameraStatus(0x11));
    cam::CameraErrors errors;
    errors.setThermalError(true);
    state.setErrors(errors);
    // Two unequal bytes, sent as 02 01, so that a reader off by one byte gets another value.
    state.setCameraRecordingTime(0x0102);
    state.setVideoResolution(cam::ResolutionMode::Fhd);
    state.setSdFreeCapacity(1000000);
    state.setSdTotalCapacity(64000000);
    state.setSdRecTimeRemaining(7200);
    state.setRunStatus(3);
    state.setSdStatus(4);
    state.setImageOrientation(cam::ImageOrientation::Rotated180Deg);
    return state;
}

} // namespace

TEST(CameraFamily, IdentityAndMessages)
{
    cam::CameraFamily family;
    checkFamily(family, 14, 3, 0xCD03, "CameraFamily",
                {{1, "VideoOffset", "cam::VideoOffset"},
                 {2, "VideoFrameSync", "cam::VideoFrameSync"},
                 {4, "CameraState", "cam::CameraState"},
                 {5, "PayloadAnalog", "cam::PayloadAnalog"},
                 {6, "ControlStatus", "cam::DriverStatus"},
                 {7, "RecCommand", "cam::RecCmd"},
                 {8, "Ev", "cam::Ev"},
                 {9, "CamPitch", "cam::CamPitch"},
                 {10, "UsbMassStorage", "cam::UsbMassStorage"},
                 {11, "LogEntry", "cam::LogEntry"},
                 {12, "MissionCurrent", "cam::FlightCount"},
                 {13, "SetVideoResolution", "cam::VideoResolution"}});
    EXPECT_EQ(cam::CameraFamily::Hash, 0xCD03);
    // One signal for each of the 12 messages, receiveMessage, and three forms of each of the 12
    // send slots: 49 in all. A new message raises the count by four.
    EXPECT_EQ(ownMethods(family), 12 + 1 + 3 * 12);
    EXPECT_EQ(cam::CameraFamily::EvId, 8);
    EXPECT_EQ(cam::CameraFamily::SetVideoResolutionId, 13);

    // The gap at 3.
    EXPECT_EQ(family.messageName(3), "Unknown(0x03)");
    // Created before the delivery so that the refusal is logged into it.
    veldratest::LogCapture log;
    deliver(family, 3, QByteArray(31, '\0'));
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 3 for family 14"}));
}

TEST(CameraFamily, EnumsAndBitfields)
{
    checkEnum<cam::RecordingStatus>({"Idle", "Recording", "StartRecording", "StopRecording", "SavingImage"});
    checkEnum<cam::ResolutionMode>({"Uhd", "Fhd"});
    checkEnum<cam::RecCommand>({"TakeImage", "VideoStartCapture", "VideoStopCapture"});
    checkEnum<cam::ControlStatus>({"Idle", "Recording", "SdError"});
    checkEnum<cam::VideoOutputMode>({"Hdmi", "Composite"});
    checkEnum<cam::ExposureMode>({"LowIso", "Balanced", "LowExposure", "Manual", "ManuaIso", "ManualExposure"});
    checkEnum<cam::WhiteBalanceMode>({"Auto", "Daylight", "Cloudy", "Undefined", "Tungsten", "Led"});
    checkEnum<cam::ImageOrientation>({"Normal", "Rotated180Deg"});
    // A row gives both names and the first bit; the enum item adds its width, 4, so it covers bits
    // 0 to 3 and the flags start at bit 4.
    checkBitfield<cam::CameraStatus>({{"RecordingStatus", "recording_status", 0, 4, true},
                                      {"VideoFeedOn", "video_feed_on", 4},
                                      {"HdmiError", "hdmi_error", 5}});
    checkBitfield<cam::CameraErrors>({{"GenericError", "generic_error", 0},
                                      {"ThermalError", "thermal_error", 1},
                                      {"HdmiError", "hdmi_error", 2},
                                      {"SensorConnectionError", "sensor_connection_error", 3}});

    // The enum item replaces the low four bits only.
    cam::CameraStatus status = cameraStatus(0xF0);
    // 17 is 0x11. Cut to four bits it leaves 1, Recording, and the upper half 0xF0 stays, which
    // gives 0xF1.
    status.setRecordingStatus(cam::RecordingStatus(cam::RecordingStatus::Value(17)));
    EXPECT_EQ(status.flags(), 0xF1);
    EXPECT_EQ(status.recordingStatus(), cam::RecordingStatus::Recording);
}

TEST(CameraFamily, RecordSizesByVersion)
{
    // The camera state takes 18 bytes up to version 1. Version 2 adds eight one-byte fields and
    // the four-byte remaining time, 18 + 8 + 4 = 30, and version 3 adds the errors byte. The
    // default record has the same sizes because no field has a variable length.
    checkBands(14, {{record(cameraState()), {18, 18, 30, 31}},
                    {record(cam::CameraState()), {18, 18, 30, 31}},
                    {record(cam::VideoFrameSync(12345, 1700000000000000ull)), {4, 4, 12, 12}}});
    // None of these records has a version-bound field, so one size is enough. It is the sum of the
    // field widths: DriverStatus is 8 + 1 = 9, PayloadAnalog 4 + 6 * 4 = 28.
    checkRecords(14, 3,
                 {{record(cam::VideoOffset(-40000)), 8, "VideoOffset:\n- OffsetUs = -40000"},
                  {record(cam::CamPitch(-45.5f)), 4, "CamPitch:\n- CamPitch = -45.500000"},
                  {record(cam::Ev(12)), 1, "Ev:\n- CamEv = 12"},
                  {record(cam::RecCmd(cam::RecCommand::VideoStopCapture)), 1},
                  {record(cam::UsbMassStorage(1)), 1},
                  {record(cam::PayloadAnalog(9, 41.5f, 0.25f, 0.5f, 5.01f, 1.19f, 24.5f)), 28},
                  {record(cam::LogEntry(1700000000u)), 4},
                  {record(cam::FlightCount(17)), 2},
                  {record(cam::DriverStatus(123456789ull, cam::ControlStatus::SdError)), 9},
                  {record(cam::VideoResolution(cam::ResolutionMode::Fhd)), 1}});

    // In a JSON key an underscore goes before a digit that follows a letter, but not between a
    // digit and the letter after it: voltage1v2 becomes voltage_1v_2.
    const QStringList analog = cam::PayloadAnalog().toJson().toObject().keys();
    EXPECT_TRUE(analog.contains("voltage_5v"));
    EXPECT_TRUE(analog.contains("voltage_1v_2"));
    EXPECT_TRUE(cam::PayloadAnalog().toString().contains("- Voltage5v = 0.000000- Voltage1v2 = 0.000000"));
    EXPECT_EQ(cam::Ev().toJson().toObject().keys(), QStringList({"cam_ev"}));
}

TEST(CameraFamily, CameraStateAcrossVersions)
{
    const cam::CameraState state = cameraState();

    // Version 1: the fields from version 2 keep their starting values.
    const WireVersions one(14, 1);
    const QByteArray old = state.toBinary(&one);
    // Without the version 2 fields, the status follows the ISO (2 bytes), exposure (2), pitch (1)
    // and EV (1), so it lies at offset 6.
    EXPECT_EQ(old.mid(6, 1), hex("11"));
    cam::CameraState fromOld;
    EXPECT_TRUE(fromOld.fromBinary(old, &one));
    EXPECT_EQ(fromOld.cameraOutputMode(), cam::VideoOutputMode::Hdmi);
    EXPECT_EQ(fromOld.exposureMode(), cam::ExposureMode::LowIso);
    EXPECT_EQ(fromOld.whiteBalance(), cam::WhiteBalanceMode::Auto);
    EXPECT_EQ(fromOld.sensorTemperature(), 0);
    EXPECT_EQ(fromOld.socTemperature(), 0);
    EXPECT_EQ(fromOld.errors().flags(), 0);
    EXPECT_EQ(fromOld.sdRecTimeRemaining(), 0u);
    EXPECT_EQ(fromOld.runStatus(), 0);
    EXPECT_EQ(fromOld.sdStatus(), 0);
    EXPECT_EQ(fromOld.imageOrientation(), cam::ImageOrientation::Normal);
    EXPECT_EQ(fromOld.cameraIso(), 800);
    EXPECT_EQ(fromOld.cameraPitch(), -90);
    EXPECT_EQ(fromOld.sdTotalCapacity(), 64000000u);

    // Version 2 bytes read at version 2 leave the errors alone.
    const WireVersions two(14, 2);
    const QByteArray thirty = state.toBinary(&two);
    cam::CameraState fromTwo;
    EXPECT_TRUE(fromTwo.fromBinary(thirty, &two));
    EXPECT_EQ(fromTwo.errors().flags(), 0);

    // The same 30 bytes at version 3 run one byte short.
    cam::CameraFamily family;
    QSignalSpy states(&family, &cam::CameraFamily::cameraStateReceived);
    {
        veldratest::LogCapture log;
        // deliver passes no version, so the family decodes at its own version 3. A failed decode
        // must hold back the typed signal as well as log the failure.
        deliver(family, cam::CameraFamily::CameraStateId, thirty);
        EXPECT_EQ(log.texts(), QStringList({"Failed to deserialize message: 4"}));
        EXPECT_EQ(states.count(), 0);
    }

    // The 31 bytes of version 3 read at version 2: the errors byte becomes the
    // low byte of the recording time, and the last byte is left unread.
    const QByteArray full = state.toBinary(nullptr);
    // ASSERT ends the test here, since the offsets below mean nothing for another size.
    ASSERT_EQ(full.size(), 31);
    // Status 11, errors 02 (thermal, bit 1), then the recording time 0x0102 with its low byte
    // first.
    EXPECT_EQ(full.mid(11, 4), hex("11 02 02 01"));
    cam::CameraState shifted;
    EXPECT_TRUE(shifted.fromBinary(full, &two));
    EXPECT_EQ(shifted.cameraRecordingTime(), 0x0202);
    EXPECT_EQ(shifted.errors().flags(), 0);
}

TEST(CameraFamily, StatusByteTravelsWhole)
{
    // 0x25: recording status 5, no item; the feed flag clear; the HDMI error
    // set, whatever the version (its "versionMax" has no effect).
    const cam::CameraStatus status = cameraStatus(0x25);
    EXPECT_EQ(status.recordingStatus().toInt(), 5);
    EXPECT_FALSE(status.videoFeedOn());
    EXPECT_TRUE(status.hdmiError());
    {
        veldratest::LogCapture log;
        const QJsonObject json = status.toJson().toObject();
        // A value without an item turns into an empty string plus a warning; the flags beside it
        // are still written as usual.
        EXPECT_EQ(json.value("recording_status"), QJsonValue(QString()));
        EXPECT_EQ(json.value("hdmi_error"), QJsonValue(true));
        EXPECT_EQ(log.find(QtWarningMsg, "No matching value in RecordingStatus enum value 5").size(), 1);
    }
    for (int version : {0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        const WireVersions versions(14, version);
        cam::CameraState state;
        state.setStatus(status);
        const QByteArray bytes = state.toBinary(&versions);
        // Five one-byte fields of version 2 (output mode, exposure mode, white balance and two
        // temperatures) come before the status and move it from 6 to 11. The errors byte of
        // version 3 follows it and moves nothing here.
        EXPECT_EQ(bytes.at(version < 2 ? 6 : 11), char(0x25));
        cam::CameraState read;
        EXPECT_TRUE(read.fromBinary(bytes, &versions));
        EXPECT_EQ(read.status().flags(), 0x25);
        EXPECT_TRUE(read.status().hdmiError());
    }
}

TEST(CameraFamily, EnumBytes)
{
    // 2 lies past the last item, Fhd = 1. The resolution reads it as Fhd and writes 1, so the
    // original byte is lost, whereas the exposure mode below keeps its unknown 7.
    cam::VideoResolution resolution;
    EXPECT_TRUE(resolution.fromBinary(hex("02"), nullptr));
    EXPECT_EQ(resolution.videoResolution(), cam::ResolutionMode::Fhd);
    EXPECT_EQ(resolution.toBinary(nullptr), hex("01"));

    cam::CameraState state;
    QByteArray bytes = state.toBinary(nullptr);
    // At version 3 offset 1 holds the exposure mode, whose last item is 5.
    bytes[1] = char(0x07);
    EXPECT_TRUE(state.fromBinary(bytes, nullptr));
    EXPECT_EQ(state.exposureMode().toInt(), 7);
    EXPECT_EQ(state.toBinary(nullptr).at(1), char(0x07));
    // Starts after the reads, so its list covers the toString call alone.
    veldratest::LogCapture log;
    EXPECT_EQ(state.exposureMode().toString(), "ExposureMode = ");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in ExposureMode enum value 7"}));
}

TEST(CameraFamily, ExposureModeSpelling)
{
    QJsonObject json = cameraState().toJson().toObject();
    EXPECT_EQ(json.value("exposure_mode"), QJsonValue("ManuaIso"));
    EXPECT_EQ(json.value("camera_ev").toObject(), QJsonObject({{"cam_ev", 7}}));
    cam::CameraState read;
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(read, cameraState());
    EXPECT_EQ(read.exposureMode().toInt(), 4);

    // ManuaIso is the accepted name. Another spelling does not fail the read: fromJson returns
    // true, logs a warning and sets LowIso, item 0, instead of keeping the ManuaIso that the
    // record held before.
    json.insert("exposure_mode", "ManualIso");
    veldratest::LogCapture log;
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(log.texts(), QStringList({"No matching value in ExposureMode enum for \"ManualIso\""}));
    EXPECT_EQ(read.exposureMode(), cam::ExposureMode::LowIso);
}
