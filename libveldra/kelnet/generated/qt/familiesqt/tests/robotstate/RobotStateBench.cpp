// Decoding robot-state messages through their family's receiveMessage
// (decode, typed signal with one connected receiver, messageReceived), beside
// a memcpy of the same payload bytes in the same run: the camera IMU sample,
// the attitude and the camera state in messages per second, and a whole
// thermal frame in microseconds.

#include "../FamilyChecks/DecodeBench.h"

#include <camerawire/CameraFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A null version table writes at the family's own version, so the temperature, present from
// version 2, is part of the payload.
QByteArray imuPayload()
{
    return sens::Imu(qual::Vector3(0.25f, -0.5f, 9.75f, qual::Status()),
                     qual::Vector3(0.01f, 0.02f, -0.03f, qual::Status()), 1700000000123ull, 36.5f)
        .toBinary(nullptr);
}

// The attitude message carries the shared Orientation record, while its id and signal come from
// the state family.
QByteArray attitudePayload()
{
    return qual::Orientation(0.1f, -0.2f, 1.5f, qual::Status()).toBinary(nullptr);
}

// Fields left at their starting values still take up their bytes, so the payload has the full 31.
QByteArray cameraStatePayload()
{
    cam::CameraState state;
    state.setCameraIso(800);
    state.setCameraExposure(16666);
    state.setCameraPitch(-45);
    state.setSdFreeCapacity(1000000);
    state.setSdTotalCapacity(64000000);
    return state.toBinary(nullptr);
}

QByteArray thermalPayload()
{
    // Keeps the frame object off the stack; its 19200 pixels make 38400 bytes.
    auto frame = std::make_unique<thm::ThermalFrame160x120>();
    frame->setFrameInfos(thm::FrameInfos(1, 2));
    // Varied pixel values. The cast wraps at 65536: pixel 9363 gets 65541 - 65536 = 5.
    for (size_t i = 0; i < frame->pixels().size(); ++i)
        frame->editPixels()[i] = quint16(i * 7);
    return frame->toBinary(nullptr);
}

// Id, payload and signal must belong to one message; with another id the connected receiver would
// not be called.
void ImuDecode(benchmark::State& state)
{
    familybench::decode<sens::SensorsFamily>(state, sens::SensorsFamily::CameraImuId, imuPayload(),
                                             &sens::SensorsFamily::cameraImuReceived);
}
// Uses the payload function of the decode case, so both handle the same number of bytes and stay
// comparable when the payload changes.
void ImuMemcpy(benchmark::State& state) { familybench::copy(state, imuPayload()); }

void AttitudeDecode(benchmark::State& state)
{
    familybench::decode<st::StateFamily>(state, st::StateFamily::AttitudeId, attitudePayload(),
                                         &st::StateFamily::attitudeReceived);
}
void AttitudeMemcpy(benchmark::State& state) { familybench::copy(state, attitudePayload()); }

void CameraStateDecode(benchmark::State& state)
{
    familybench::decode<cam::CameraFamily>(state, cam::CameraFamily::CameraStateId, cameraStatePayload(),
                                           &cam::CameraFamily::cameraStateReceived);
}
void CameraStateMemcpy(benchmark::State& state) { familybench::copy(state, cameraStatePayload()); }

void ThermalFrameDecode(benchmark::State& state)
{
    familybench::decode<thm::ThermalFamily>(state, thm::ThermalFamily::ThermalFrame160x120Id, thermalPayload(),
                                            &thm::ThermalFamily::thermalFrame160x120Received);
}
void ThermalFrameMemcpy(benchmark::State& state) { familybench::copy(state, thermalPayload()); }

} // namespace

BENCHMARK(ImuDecode);
BENCHMARK(ImuMemcpy);
BENCHMARK(AttitudeDecode);
BENCHMARK(AttitudeMemcpy);
BENCHMARK(CameraStateDecode);
BENCHMARK(CameraStateMemcpy);
// Microseconds suit the large frame; the other cases keep the library's default of nanoseconds.
BENCHMARK(ThermalFrameDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThermalFrameMemcpy)->Unit(benchmark::kMicrosecond);
