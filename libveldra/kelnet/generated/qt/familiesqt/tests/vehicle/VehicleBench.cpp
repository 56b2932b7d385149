// Decoding through a family's receiveMessage (decode, typed signal with one
// connected receiver, messageReceived), in messages per second, beside a
// memcpy of the same payload bytes in the same run.

#include "../FamilyChecks/DecodeBench.h"

#include <controlwire/ControlFamily.h>
#include <controlwire/VelocityYawRateSetpoint.h>
#include <powerwire/BatteryStatus.h>
#include <powerwire/PowerFamily.h>
#include <propulsionwire/MotorsStates.h>
#include <propulsionwire/PropulsionFamily.h>

#include <benchmark/benchmark.h>

namespace {

// Times the decoding of three sample messages against a plain copy of the same bytes. Each payload
// is built by filling a record and serialising it with toBinary and no version table. One
// benchmark of a pair passes those bytes to familybench::decode with a message id and a typed
// signal, the other passes them to familybench::copy. Id, payload and signal in a decode call must
// all belong to the same message.
QByteArray velocityPayload()
{
    return ctrl::VelocityYawRateSetpoint(qual::Vector3(1.5f, -2.0f, 0.25f, qual::Status()), 0.5f).toBinary(nullptr);
}

QByteArray motorsPayload()
{
    prop::MotorsStates states;
    // Four motors match the [4] of the motors vector in the family's definition. The index gives
    // each entry its own device and rpm, 5000 to 5003; the cast is needed because 5000 + i is an
    // int.
    for (quint8 i = 0; i < 4; ++i)
        states.editMotors().append(prop::MotorState(id::Device(id::Component::Motor, i), prop::MotorStatus::Ready,
                                                    qual::Int16Value(40, qual::Status()),
                                                    qual::Int16Value(qint16(5000 + i), qual::Status())));
    return states.toBinary(nullptr);
}

QByteArray batteryPayload()
{
    pwr::BatteryStatus status;
    // Six cells match the [6] of cellVoltage in the definition, with values 4000 to 4005. They add
    // up to 24015, while the pack voltage below is set on its own to 24100.
    for (quint16 i = 0; i < 6; ++i)
        status.editCellVoltage().append(qual::Uint16Value(quint16(4000 + i), qual::Status()));
    status.editVoltage().setValue(24100);
    return status.toBinary(nullptr);
}

void VelocityYawRateSetpointDecode(benchmark::State& state)
{
    familybench::decode<ctrl::ControlFamily>(state, ctrl::ControlFamily::VelocityYawRateSetpointId,
                                             velocityPayload(), &ctrl::ControlFamily::velocityYawRateSetpointReceived);
}
void VelocityYawRateSetpointMemcpy(benchmark::State& state) { familybench::copy(state, velocityPayload()); }

void MotorsStatesDecode(benchmark::State& state)
{
    familybench::decode<prop::PropulsionFamily>(state, prop::PropulsionFamily::MotorsStatesId, motorsPayload(),
                                                &prop::PropulsionFamily::motorsStatesReceived);
}
void MotorsStatesMemcpy(benchmark::State& state) { familybench::copy(state, motorsPayload()); }

void BatteryStatusDecode(benchmark::State& state)
{
    familybench::decode<pwr::PowerFamily>(state, pwr::PowerFamily::BatteryStatusId, batteryPayload(),
                                          &pwr::PowerFamily::batteryStatusReceived);
}
void BatteryStatusMemcpy(benchmark::State& state) { familybench::copy(state, batteryPayload()); }

} // namespace

BENCHMARK(VelocityYawRateSetpointDecode);
BENCHMARK(VelocityYawRateSetpointMemcpy);
BENCHMARK(MotorsStatesDecode);
BENCHMARK(MotorsStatesMemcpy);
BENCHMARK(BatteryStatusDecode);
BENCHMARK(BatteryStatusMemcpy);
