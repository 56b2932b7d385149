// Prints the binary form of a set of robot-state family values, one
// "name hex" line each, for golden_bytes.py to compare with Python's struct
// packing.

#include "../FamilyChecks/WireDump.h"

#include <camerawire/CameraState.h>
#include <kelnetqt/FamiliesVersion.h>
#include <radiationwire/Measure.h>
#include <safetywire/Alerts.h>
#include <sensorswire/Gnss.h>
#include <surveywire/LightsCmd.h>
#include <systemwire/StandbyRequest.h>
#include <systemwire/Stats.h>
#include <systemwire/Storages.h>
#include <systemwire/TimeSync.h>
#include <thermalwire/ThermalInfos.h>

namespace {

using namespace wiredump;

// Picks values that tell similar packings apart: 0xDEADBEEF has its top bit set, and the time
// offset is negative and needs more than 32 bits.
void printSystem()
{
    print("stats", sys::Stats(3600000u, 1234u, 0xDEADBEEFu));
    print("standby_request", sys::StandbyRequest(1700000000123456ull, 1700000000u, 5000u));
    print("time_sync", sys::TimeSync(-1234567890123ll, id::Component::Avionics, id::Component::OnBoardComputer));
    sys::StorageFlags flags;
    // 0xE1 includes bits 5 to 7, which have no named flag in StorageFlags, so the line shows
    // whether the raw byte is written unchanged.
    flags.setFlags(0xE1);
    sys::Storages storages;
    storages.editStorages().append(sys::Storage(id::Component::OnBoardComputer, flags, 1048576u, 62500000u));
    // The second entry holds default flags and the two extremes of a 32-bit capacity, 0 and
    // 0xFFFFFFFF.
    storages.editStorages().append(sys::Storage(id::Component::Camera, sys::StorageFlags(), 0u, 0xFFFFFFFFu));
    print("storages_two", storages);
}

// Encodes a single state three times, without a table and then with family 14 at 2 and at 1, so
// differences between the lines come from the version alone.
void printCamera()
{
    cam::CameraState state;
    state.setCameraOutputMode(cam::VideoOutputMode::Composite);
    state.setExposureMode(cam::ExposureMode::ManualExposure);
    state.setCameraIso(1600);
    state.setCameraExposure(33333);
    state.setWhiteBalance(cam::WhiteBalanceMode::Tungsten);
    // Negative here and for the pitch below, so the sign has to survive the packing.
    state.setSensorTemperature(-5);
    state.setSocTemperature(61);
    state.setCameraPitch(-30);
    state.setCameraEv(cam::Ev(6));
    cam::CameraStatus cameraStatus;
    // Raw 0x25 sets bits 0, 2 and 5; the errors below are set by name instead.
    cameraStatus.setFlags(0x25);
    state.setStatus(cameraStatus);
    cam::CameraErrors errors;
    errors.setSensorConnectionError(true);
    state.setErrors(errors);
    state.setCameraRecordingTime(125);
    state.setVideoResolution(cam::ResolutionMode::Fhd);
    state.setSdFreeCapacity(2000000u);
    state.setSdTotalCapacity(31250000u);
    state.setSdRecTimeRemaining(5400u);
    state.setRunStatus(2);
    state.setSdStatus(1);
    state.setImageOrientation(cam::ImageOrientation::Rotated180Deg);
    print("camera_state", state);
    const kelnetqt::FamiliesVersion two = versionOf(14, 2);
    print("camera_state_v2", state, &two);
    const kelnetqt::FamiliesVersion one = versionOf(14, 1);
    print("camera_state_v1", state, &one);
}

void printSafetyAndSensors()
{
    sfty::Alerts alerts;
    // Gives three different entries: criticality 1, 2, 3 and type 64, 73, 82. Swapped fields or
    // entries would change the hex.
    for (int i = 0; i < 3; ++i) {
        sfty::AlertField field;
        field.setCriticality(sfty::AlertCriticality(sfty::AlertCriticality::Value(i + 1)));
        field.setType(sfty::AlertType(sfty::AlertType::Value(64 + 9 * i)));
        alerts.editAlerts().append(field);
    }
    print("alerts", alerts);

    // The three status bytes 0x02, 0x01 and 0x80 differ, and so do the values in the arrays around
    // them, which makes a misplaced field visible. The position is given in doubles, its altitude
    // and the arrays in floats.
    const sens::Gnss gnss(qual::GeoPosition(46.519653, 6.632273, 495.25f, status(0x02)),
                          kelnetqt::Array<float, 6>({1.5f, 0.01f, -0.02f, 1.25f, 0.03f, 4.0f}), status(0x01),
                          qual::Vector3(0.5f, -1.25f, 0.0625f, status(0)),
                          kelnetqt::Array<float, 6>({0.1f, 0.0f, 0.0f, 0.1f, 0.0f, 0.2f}), status(0x80), 17, 1.1f);
    print("gnss", gnss);
}

void printRadiation()
{
    rad::SensorStatus sensor;
    sensor.setFlags(0x0C);
    rad::Measure measure(1700000000123456ull, QString("RDS32-07"), 0.125f, 3.75f, sensor, 0.5f, 1234.5f);
    measure.setSensorIsMoving(true);
    measure.setDoseRateUnstable(false);
    print("measure", measure);
    // Together with the line above this gives four forms of one measure, named measure,
    // measure_v1, measure_v2 and measure_v3.
    for (int version : {1, 2, 3}) {
        const kelnetqt::FamiliesVersion versions = versionOf(20, version);
        // Owns the characters that constData() points to, so it must live until print returns.
        const QByteArray name = "measure_v" + QByteArray::number(version);
        print(name.constData(), measure, &versions);
    }
}

} // namespace

// The call order fixes the order of the output lines. The program compares nothing itself and
// returns 0; judging the bytes is left to the script that reads them.
int main()
{
    printSystem();
    printCamera();
    printSafetyAndSensors();
    printRadiation();
    // 0x0102 has two different bytes and so reveals the byte order; the status again has its top
    // bit set.
    print("thermal_infos", thm::ThermalInfos(1700000000000001ull, 0x0102, 0x80000003u, 41.75f, 987654u));
    print("lights_cmd", surv::LightsCmd(3, surv::LightingMode::Dust, 1));
    return 0;
}
