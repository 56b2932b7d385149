// Prints the binary form of a set of vehicle-family values, one "name hex"
// line each, for golden_bytes.py to compare with Python's struct packing.

#include "../FamilyChecks/WireDump.h"

#include <calibwire/BatteryLeverThreshold.h>
#include <calibwire/CameraCalib.h>
#include <calibwire/ImuCalib.h>
#include <commwire/Ack.h>
#include <commwire/LinksStatus.h>
#include <controlwire/AccelerationYawRateSetpoint.h>
#include <controlwire/AutoDescentMode.h>
#include <controlwire/ControlMode.h>
#include <controlwire/DistanceLockState.h>
#include <controlwire/RcLayout.h>
#include <controlwire/SetSpeedControlMode.h>
#include <controlwire/VelocityYawRateSetpoint.h>
#include <kelnetqt/FamiliesVersion.h>
#include <powerwire/BatteryHistoryRecord.h>
#include <powerwire/BatteryStatus.h>
#include <propulsionwire/MotorsHealth.h>
#include <propulsionwire/MotorsStates.h>

using namespace wiredump;

// The script pairs the hex with bytes it packs itself, so a number changed here needs the same
// change there.
int main()
{
    prop::MotorsStates states;
    // 35 and 1200 differ, so the two 16-bit values can be told apart in the hex.
    states.editMotors().append(prop::MotorState(id::Device(id::Component::Motor, 0), prop::MotorStatus::Ready,
                                                qual::Int16Value(35, status(0)), qual::Int16Value(1200, status(0))));
    print("motors_states", states);
    prop::MotorsHealth health;
    // Gives five entries that differ in four numbers: the first holds 100000, 5000, -40 and 120,
    // the last 100004, 5004, -36 and 116. 100000 does not fit in 16 bits, and the negative number
    // exercises the sign.
    for (quint8 i = 0; i < 5; ++i)
        health.editMotors().append(prop::MotorHealth(id::Device(id::Component::Esc, i), 100000u + i, 5000u + i,
                                                     qint16(-40 + i), qint16(120 - i),
                                                     prop::MotorLifeTimeStatus::GettingOld));
    print("motors_health_five", health);

    print("lever_threshold", calib::BatteryLeverThreshold(12.5f));
    calib::ImuCalib imu;
    imu.setImuType(calib::ImuName::ImuVio);
    imu.setApplyImmediately(1);
    // The factors 0.5 and -1.25 keep these products exact in float. At i = 0 the gyro entry is
    // -1.25 * 0, which is negative zero: its sign bit is set, so its bytes are not all zero.
    for (int i = 0; i < 9; ++i) {
        imu.editAccelMatrix()[i] = 0.5f * float(i);
        imu.editGyroMatrix()[i] = -1.25f * float(i);
    }
    // These products are rounded in float arithmetic. A packer that rounds 0.03 straight from
    // double may get other last bits than 0.01f * 3.
    for (int i = 0; i < 3; ++i) {
        imu.editAccelOffset()[i] = 0.01f * float(i + 1);
        imu.editGyroOffset()[i] = -0.02f * float(i + 1);
    }
    imu.setUnixTimestamp(1700000000u);
    print("imu_calib", imu);
    const kelnetqt::FamiliesVersion calibOne = versionOf(15, 1);
    // Same record as the line before, now with a version table. The pointer has to stay valid
    // during the call.
    print("imu_calib_v1", imu, &calibOne);
    calib::CameraCalib camera;
    camera.setCameraIndex(calib::CameraName::VioCamera1);
    camera.editCameraIntrinsics() = kelnetqt::Array<float, 4>({600.5f, 601.25f, 320.0f, 240.0f});
    camera.editCameraExtrinsicsTranslation() = kelnetqt::Array<float, 3>({0.1f, -0.2f, 0.3f});
    camera.editCameraExtrinsicsRotation() = kelnetqt::Array<float, 4>({0.0f, 0.0f, 0.0f, 1.0f});
    camera.editDistortionCoefficients() = kelnetqt::Array<float, 4>({-0.01f, 0.002f, -0.0003f, 0.00004f});
    camera.setUnixTimestamp(1699999999u);
    print("camera_calib", camera);
    print("camera_calib_v0", camera, &calibOne);

    // The statuses 0, 1, 2 and 0x80 differ, and the last sets the top bit of its byte.
    pwr::BatteryStatus battery(qual::Uint8Value(80, status(0)), qual::Uint32Value(4200, status(2)),
                               qual::Uint16Value(24100, status(0)), qual::Uint32Value(12, status(0)),
                               {qual::Uint16Value(4010, status(0)), qual::Uint16Value(4020, status(0x80))},
                               qual::FloatValue(31.5f, status(0)), qual::FloatValue(32.5f, status(1)),
                               pwr::PowerStatus());
    // 30.5 differs from the 31.5 and 32.5 given to the constructor, so the three temperatures can
    // be told apart in the hex.
    battery.setTemperature(qual::FloatValue(30.5f, status(0)));
    // 7 sets the three lowest bits.
    battery.editStatusFlag().fromInt(7);
    print("battery_status", battery);
    const kelnetqt::FamiliesVersion powerOne = versionOf(6, 1);
    print("battery_status_v1", battery, &powerOne);
    pwr::BatteryHistoryRecord history;
    history.setCycle(12);
    // 70000 is above 65535, so a 16-bit field would lose its upper part.
    history.setRecordIndex(70000);
    history.editTimeBms() = kelnetqt::Array<quint8, 6>({24, 5, 17, 9, 30, 59});
    history.setState(3);
    // 150 is above 127; read as a signed byte it would be -106.
    history.setSoc(150);
    history.setSoh(97);
    history.setCurrent(-25);
    // Eight different bytes make the byte order visible: low byte first gives 08 07 and so on down
    // to 01.
    history.setFaultCode(0x0102030405060708ull);
    history.setBalance(0xBEEF);
    for (int i = 0; i < 7; ++i)
        history.editCellVoltage().append(quint16(3900 + i));
    history.editTemperature() = kelnetqt::Array<qint8, 2>({-5, 40});
    print("battery_history_record", history);

    comm::Link link;
    link.setStartEndPoint(comm::EndPoint::Avionics);
    link.setEndEndPoint(comm::EndPoint::Lumeris);
    link.setLinkId(1);
    print("link", link);
    comm::LinksStatus links;
    // The first two counters grow with i, up to 16 and 160, so entries out of order show. The last
    // counter is the largest 32-bit number.
    for (int i = 0; i < 17; ++i)
        links.editLink().append(comm::LinkStatus(link, quint32(i), quint32(i * 10), 3, 4, 5, 0xFFFFFFFFu));
    print("links_status", links);
    print("ack", comm::Ack());

    print("control_mode", ctrl::ControlMode(ctrl::ControlModeEnum::Atti, ctrl::ControlModeEnum::Autonomous));
    const kelnetqt::FamiliesVersion controlOne = versionOf(7, 1);
    print("control_mode_v1", ctrl::ControlMode(ctrl::ControlModeEnum::Atti, ctrl::ControlModeEnum::Autonomous),
          &controlOne);
    ctrl::SpeedControlModeStatus speed;
    // The casts put in plain numbers instead of named items. The printed bytes show how many of
    // their bits the setters keep.
    speed.setChoice(ctrl::SpeedControlModeStatusChoice::Value(0x1F));
    speed.setProfile(ctrl::SpeedControlModeStatusProfile::Value(0x12));
    print("speed_control_mode", ctrl::SetSpeedControlMode(speed));
    ctrl::DistanceLockState lock;
    lock.editStatus().setAlive(true);
    lock.editStatus().setLocked(true);
    lock.setCurrentDistance(qual::FloatValue(2.75f, status(4)));
    lock.setSetpointDistance(3.5f);
    print("distance_lock_state", lock);
    ctrl::RcLayout layout;
    // Fills the layout by reading a byte with all bits set, not through setters, so the line shows
    // what reading followed by writing lets through.
    layout.fromBinary(QByteArray(1, char(0xFF)), nullptr);
    print("rc_layout", layout);
    // 5 is binary 101, so the first and third bits are set and the one between them stays clear.
    ctrl::AutoDescentModes five;
    five.fromInt(5);
    print("auto_descent_mode", ctrl::AutoDescentMode(five));
    print("velocity_setpoint",
          ctrl::VelocityYawRateSetpoint(qual::Vector3(1.5f, -2.0f, 0.25f, status(0x40)), -0.75f));
    // -9.81f is the one number here that is rounded to float; 0, 0.5 and 0.125 are exact.
    print("acceleration_setpoint",
          ctrl::AccelerationYawRateSetpoint(math::Vector3(0.5f, 0.0f, -9.81f), 0.125f, status(0x03)));
    return 0;
}
