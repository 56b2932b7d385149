/*
 * Checks family 15 at version 2: its ids, enums, payload sizes and the conversion of its
 * calibration records. The recurring theme is a 4-byte timestamp at the end of the two large
 * records, which version 2 carries and version 1 leaves out. A filled IMU calibration is encoded
 * once in full, and its first 98 bytes then serve as the version 1 form. The remaining tests cover
 * odd bytes, arrays of the wrong length in JSON, and NaN.
 */
#include "VehicleChecks.h"

#include <calibwire/BatteryLeverState.h>
#include <calibwire/BatteryLeverStates.h>
#include <calibwire/BatteryLeverThreshold.h>
#include <calibwire/CalibrationFamily.h>
#include <calibwire/CameraCalib.h>
#include <calibwire/CameraName.h>
#include <calibwire/CameraType.h>
#include <calibwire/ImuCalib.h>
#include <calibwire/ImuName.h>
#include <calibwire/ImuType.h>
#include <calibwire/Temperature.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace familytest;
using namespace vehicletest;

namespace {

// Fills the record with values that differ between the arrays and within each. In full it takes 1
// + 1 + 36 + 36 + 12 + 12 + 4 = 102 bytes.
calib::ImuCalib imuCalib()
{
    calib::ImuCalib calibration;
    calibration.setImuType(calib::ImuName::ImuVio);
    calibration.setApplyImmediately(1);
    for (int i = 0; i < 9; ++i) {
        calibration.editAccelMatrix()[i] = float(i) + 0.5f;
        // Element 0 becomes -0.0, which compares equal to 0 but has its sign bit set on the wire.
        calibration.editGyroMatrix()[i] = -float(i);
    }
    for (int i = 0; i < 3; ++i) {
        calibration.editAccelOffset()[i] = 0.25f * float(i);
        calibration.editGyroOffset()[i] = -0.125f * float(i);
    }
    calibration.setUnixTimestamp(1700000000u);
    return calibration;
}

} // namespace

TEST(CalibrationFamily, IdentityAndMessages)
{
    EXPECT_EQ(calib::CalibrationFamily::Id, 15);
    EXPECT_EQ(calib::CalibrationFamily::Version, 2);
    EXPECT_EQ(calib::CalibrationFamily::Hash, 0x2A23);
    const std::vector<std::pair<int, int>> ids = {
        {calib::CalibrationFamily::GetImuCalibId, 1},
        {calib::CalibrationFamily::ImuCalibId, 2},
        {calib::CalibrationFamily::GetImuTemperatureId, 3},
        {calib::CalibrationFamily::ImuTemperatureId, 4},
        {calib::CalibrationFamily::SetBatteryLeverStateId, 5},
        {calib::CalibrationFamily::GetBatteryLeverThresholdId, 6},
        {calib::CalibrationFamily::BatteryLeverThresholdId, 7},
        {calib::CalibrationFamily::GetCameraCalibId, 8},
        {calib::CalibrationFamily::CameraCalibId, 9}};
    for (const auto& [constant, id] : ids)
        EXPECT_EQ(constant, id);

    // Declared before the family so that it is destroyed after it. In the other order QObject
    // would delete its child, which lives on the stack.
    QObject parent;
    calib::CalibrationFamily family(&parent);
    EXPECT_EQ(family.parent(), &parent);
    // Ids 1 and 3 share one request record, ImuType, so the record type alone does not identify a
    // message.
    checkFamily(family, 15, 2, 0x2A23, "CalibrationFamily",
                {{1, "GetImuCalib", "calib::ImuType"},
                 {2, "ImuCalib", "calib::ImuCalib"},
                 {3, "GetImuTemperature", "calib::ImuType"},
                 {4, "ImuTemperature", "calib::Temperature"},
                 {5, "SetBatteryLeverState", "calib::BatteryLeverState"},
                 {6, "GetBatteryLeverThreshold", {}},
                 {7, "BatteryLeverThreshold", "calib::BatteryLeverThreshold"},
                 {8, "GetCameraCalib", "calib::CameraType"},
                 {9, "CameraCalib", "calib::CameraCalib"}});
    checkOwnMethods(family, 9);
    EXPECT_EQ(family.messageName(10), "Unknown(0x0a)");
}

TEST(CalibrationFamily, EnumItems)
{
    checkEnum<calib::ImuName>({"ImuFc", "ImuDsm", "ImuVio"});
    checkEnum<calib::CameraName>({"VioCamera0", "VioCamera1", "VioCamera2"});
    checkEnum<calib::BatteryLeverStates>({"Open", "Closed"});
}

TEST(CalibrationFamily, SizesByVersion)
{
    // An array prints one element per line, with breaks only between elements, so the next field
    // follows directly after the last number.
    const QString zeros3 = "0.000000\n0.000000\n0.000000";
    const QString zeros4 = zeros3 + "\n0.000000";
    EXPECT_EQ(calib::CameraCalib().toString(),
              "CameraCalib:\n- CameraIndex = CameraName = VioCamera0- CameraIntrinsics = " + zeros4
                  + "- CameraExtrinsicsTranslation = " + zeros3 + "- CameraExtrinsicsRotation = " + zeros4
                  + "- DistortionCoefficients = " + zeros4 + "- UnixTimestamp = 0");

    // The two numbers are the sizes at version 2 and at version 1. A camera calibration is 1 + 16
    // + 12 + 16 + 16 + 4 = 65 bytes, or 61 without its timestamp; the smaller records do not
    // change.
    checkBands(15, 2,
               {{record(imuCalib()), 102, 98},
                {record(calib::CameraCalib()), 65, 61},
                {record(calib::Temperature(calib::ImuName::ImuDsm, 41.5f)), 5, 5},
                {record(calib::ImuType()), 1, 1},
                {record(calib::CameraType()), 1, 1},
                {record(calib::BatteryLeverState()), 1, 1},
                {record(calib::BatteryLeverThreshold()), 4, 4}});

    // The timestamp travels last, only at version 2.
    const QByteArray bytes = imuCalib().toBinary(nullptr);
    // 1700000000 is 0x6553F100, written little-endian.
    EXPECT_EQ(bytes.right(4), hex("00 F1 53 65"));
    const WireVersions one(15, 1);
    // Since the timestamp comes last, the version 1 form is an exact prefix of the full one; a
    // field gated in the middle would break this.
    EXPECT_EQ(imuCalib().toBinary(&one), bytes.left(98));
}

TEST(CalibrationFamily, ImuCalibPayloadByVersion)
{
    calib::CalibrationFamily family(nullptr);
    QSignalSpy received(&family, &calib::CalibrationFamily::imuCalibReceived);
    Receiver receiver(family);
    const QByteArray full = imuCalib().toBinary(nullptr);

    // 98 bytes without a table lack the timestamp.
    EXPECT_FALSE(receiver.receive(2, full.left(98)));
    // The payload is 4 bytes short when the full form is expected, so it is rejected and logged
    // with message id 2.
    EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 2"}));
    EXPECT_EQ(received.count(), 0);

    EXPECT_TRUE(receiver.receive(2, full));
    EXPECT_EQ(lastRecord<calib::ImuCalib>(received), imuCalib());

    // Applies to what is received from here on: the same 98 bytes that failed above are now a
    // complete message.
    receiver.setVersion(1);
    EXPECT_TRUE(receiver.receive(2, full.left(98)));
    calib::ImuCalib expected = imuCalib();
    // A field the version leaves out reads as its default, so only the timestamp differs from the
    // record that was sent.
    expected.setUnixTimestamp(0);
    EXPECT_EQ(lastRecord<calib::ImuCalib>(received), expected);
}

TEST(CalibrationFamily, ValuesOnTheWire)
{
    // 12.5 is 0x41480000 as a float, again little-endian.
    EXPECT_EQ(calib::BatteryLeverThreshold(12.5f).toBinary(nullptr), hex("00 00 48 41"));
    EXPECT_EQ(calib::BatteryLeverThreshold().toString(), "BatteryLeverThreshold:\n- Threshold = 0.000000");

    // Two lever states travel as a bool byte.
    EXPECT_EQ(calib::BatteryLeverState(calib::BatteryLeverStates::Closed).toBinary(nullptr), hex("01"));
    calib::BatteryLeverState lever;
    // A byte other than 0 and 1 is read as Closed, and the original 02 is not kept.
    EXPECT_TRUE(lever.fromBinary(hex("02"), nullptr));
    EXPECT_EQ(lever.leverState(), calib::BatteryLeverStates::Closed);

    // A camera byte beyond the items is kept, with an empty name.
    calib::CameraType camera;
    EXPECT_TRUE(camera.fromBinary(hex("03"), nullptr));
    EXPECT_EQ(camera.cameraType().toInt(), 3);
    // Started only now, so the one expected line belongs to valueToString; reading and toInt above
    // are outside it.
    veldratest::LogCapture log;
    EXPECT_EQ(camera.cameraType().valueToString(), QString());
    EXPECT_EQ(log.texts(), QStringList({"No matching value in CameraName enum value 3"}));
}

TEST(CalibrationFamily, ArraysFromJson)
{
    calib::CameraCalib calibration;
    // Preset so that the JSON has to replace it: element 3 ends up as 4, not 1.
    calibration.editCameraExtrinsicsRotation()[3] = 1.0f;
    const QJsonObject json{{"camera_intrinsics", QJsonArray{1, 2}},
                           {"camera_extrinsics_rotation", QJsonArray{1, 2, 3, 4, 5}},
                           {"camera_index", "VioCamera2"}};
    EXPECT_TRUE(calibration.fromJson(json));
    // An array that is too short fills from the front and leaves 0 in the rest: {1, 2} becomes {1,
    // 2, 0, 0}.
    EXPECT_EQ(calibration.cameraIntrinsics().values(), (std::array<float, 4>{1, 2, 0, 0}));
    // Five values for four places: the fifth is dropped and fromJson still returns true.
    EXPECT_EQ(calibration.cameraExtrinsicsRotation().values(), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(calibration.cameraIndex(), calib::CameraName::VioCamera2);

    // The JSON form holds the timestamp whatever the version; NaN never equals.
    EXPECT_TRUE(imuCalib().toJson().toObject().contains("unix_timestamp"));
    calib::ImuCalib nan = imuCalib();
    nan.editGyroOffset()[1] = std::nanf("");
    // One object is compared with itself, so equality must look at the values; a shortcut for
    // identical addresses or bytes would fail here.
    EXPECT_NE(nan, nan);
}
