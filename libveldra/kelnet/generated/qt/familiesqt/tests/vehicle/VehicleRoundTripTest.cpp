// One message of each vehicle family through two protocol stacks joined by a
// byte pipe: sent by one side's family object, decoded by the other's.

#include "FamilyRoundTrip.h"

#include <calibwire/CalibrationFamily.h>
#include <calibwire/ImuCalib.h>
#include <commwire/CommunicationFamily.h>
#include <commwire/LinksStatus.h>
#include <controlwire/ControlFamily.h>
#include <controlwire/VelocityYawRateSetpoint.h>
#include <powerwire/BatteryStatus.h>
#include <powerwire/PowerFamily.h>
#include <propulsionwire/MotorsStates.h>
#include <propulsionwire/PropulsionFamily.h>

#include <gtest/gtest.h>

using namespace familytest;

// The test passes the family's send slot and received signal as member pointers. Both have to
// belong to the same message, as the signal of another message would not answer what was sent.
TEST(VehicleFamiliesRoundTrip, MotorsStates)
{
    prop::MotorsStates states;
    // One value is negative and the other positive, so a lost sign or a swap of the two changes
    // the record.
    states.editMotors().append(prop::MotorState(id::Device(id::Component::Motor, 2), prop::MotorStatus::MotorDerated,
                                                qual::Int16Value(-4, qual::Status()),
                                                qual::Int16Value(9000, qual::Status())));
    roundTrip<prop::PropulsionFamily>(states, &prop::PropulsionFamily::sendMotorsStates,
                                      &prop::PropulsionFamily::motorsStatesReceived);
}

TEST(VehicleFamiliesRoundTrip, ImuCalib)
{
    calib::ImuCalib calibration;
    calibration.setImuType(calib::ImuName::ImuDsm);
    // Sets one entry in the middle of the nine; an entry that moved to another index would make
    // the records differ.
    calibration.editAccelMatrix()[4] = 1.5f;
    calibration.setUnixTimestamp(1234567);
    roundTrip<calib::CalibrationFamily>(calibration, &calib::CalibrationFamily::sendImuCalib,
                                        &calib::CalibrationFamily::imuCalibReceived);
}

TEST(VehicleFamiliesRoundTrip, BatteryStatus)
{
    pwr::BatteryStatus status;
    // The edit accessor gives a reference into the record, so setValue changes the value in place
    // and leaves its status at the starting value.
    status.editVoltage().setValue(24800);
    status.editCellVoltage().append(qual::Uint16Value(4100, qual::Status()));
    status.editTempProbe2().setValue(29.25f);
    roundTrip<pwr::PowerFamily>(status, &pwr::PowerFamily::sendBatteryStatus, &pwr::PowerFamily::batteryStatusReceived);
}

TEST(VehicleFamiliesRoundTrip, LinksStatistics)
{
    comm::Link link;
    link.setStartEndPoint(comm::EndPoint::Logger);
    link.setEndEndPoint(comm::EndPoint::Lumeris);
    comm::LinksStatus status;
    // Six different counters let a swap between two fields show.
    status.editLink().append(comm::LinkStatus(link, 1, 2, 3, 4, 5, 6));
    roundTrip<comm::CommunicationFamily>(status, &comm::CommunicationFamily::sendLinksStatistics,
                                         &comm::CommunicationFamily::linksStatisticsReceived);
}

TEST(VehicleFamiliesRoundTrip, VelocityYawRateSetpoint)
{
    // 0.1f is not exact in binary, but the same float travels unchanged, so the received value can
    // still equal it.
    ctrl::VelocityYawRateSetpoint setpoint(qual::Vector3(0.5f, -1.0f, 0.25f, qual::Status()), 0.1f);
    roundTrip<ctrl::ControlFamily>(setpoint, &ctrl::ControlFamily::sendVelocityYawRateSetpoint,
                                   &ctrl::ControlFamily::velocityYawRateSetpointReceived);
}
