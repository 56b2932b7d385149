// Prints the binary forms of a table of device and payload records, one per
// line as "<name> <hexadecimal bytes>", for golden_bytes.py to compare with
// what Python's struct module packs from the same values.

#include <automationwire/AutonomousMode.h>
#include <automationwire/ReturnToSignalActivationDelay.h>
#include <bootwire/BlockData.h>
#include <bootwire/FirmwareHash.h>
#include <debugwire/Text.h>
#include <loggerwire/State.h>
#include <maintwire/CameraPitchCalibration.h>
#include <maintwire/DeviceStatus.h>
#include <ousterwire/Alert.h>
#include <remoteidwire/DroneGnssPosition.h>
#include <remoteidwire/PilotPosition.h>
#include <userwire/User.h>
#include <utmwire/AScanPacket.h>
#include <utmwire/Calibration.h>
#include <utmwire/MeasurementData.h>
#include <utmwire/PwmSettings.h>
#include <utmwire/Settings.h>
#include <viomodwire/CameraExposureTime.h>
#include <viomodwire/CamerasFrameInfos.h>
#include <viomodwire/ModuleHealth.h>

#include <QCoreApplication>
#include <QTextStream>

#include <utility>
#include <vector>

namespace {

// Two rows use these values, ut.Settings directly and ut.MeasurementData as a nested record. A
// change here alters both, and the values on the Python side have to change with it.
ut::Settings settings()
{
    ut::Settings settings;
    settings.setAscanType(ut::AScanType::HalfPlus);
    settings.setPeakSelectionMode(ut::PeakSelectionMode::Mode2);
    settings.setGainDb(42);
    settings.setGainAutoMode(true);
    // 123456 is above 65535, so it needs more than two bytes and would show a field written too
    // narrow.
    settings.setProbeZero(123456);
    settings.setProbeVoltage(100.5f);
    settings.setProbeFrequency(5.0f);
    // The two gates differ in each of their four values, so swapped gates or fields change the
    // bytes.
    settings.editGates().append(ut::Gate(100, 20, 50, 1));
    settings.editGates().append(ut::Gate(300, 40, 60, 0));
    settings.setGateAutoMode(false);
    settings.setVelocity(5920.0f);
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A vector keeps the rows in the order of the add calls. The names are kept as bare pointers,
    // which works because they are string literals.
    std::vector<std::pair<const char*, QByteArray>> rows;
    // The bytes are taken during the call, so a temporary record may be passed. Without peer
    // versions, no field is left out on account of an older or newer peer.
    const auto add = [&rows](const char* name, const kelnetqt::Serializable& record) {
        rows.emplace_back(name, record.toBinary(nullptr));
    };

    add("vio.CameraExposureTime", vio::CameraExposureTime(id::VioSubComponent::Down, 500));
    add("vio.CamerasFrameInfos", vio::CamerasFrameInfos(1, 2));
    // The first value sets all 32 bits. The second has its highest and lowest bits set, which a
    // double with its 53 bits of precision could not hold.
    add("vio.CamerasFrameInfos.max", vio::CamerasFrameInfos(0xFFFFFFFFu, 0x8000000000000005ull));
    // 3.3 has no exact binary form, so the bytes agree only if both sides round it to a 32-bit
    // float.
    add("vio.ModuleHealth", vio::ModuleHealth(1.0f, 2.0f, 3.3f));
    add("rid.PilotPosition", rid::PilotPosition(46.5191, -6.5668, 420.5f));
    add("rid.DroneGnssPosition", rid::DroneGnssPosition(rid::GnssStatus::Lock, geo::Position(1.5, 2.5, 3.5f)));
    // Neighbouring bytes of the id and of the time differ, so the byte order is visible: the id is
    // written as 04 03 02 01.
    add("oust.Alert", oust::Alert(0x01020304, 1, 0x1122334455667788ull));
    add("logger.State",
        logger::State(3, 1, kelnetqt::String<32>(QString("ab")), 12, 34, logger::Phase::HandHeld));
    bld::BlockData block;
    block.setBlock(77);
    // The largest value is 31 * 7 = 217, so none wraps at 256 and the 32 bytes are all different;
    // a shifted or shortened block shows.
    for (int i = 0; i < 32; ++i)
        block.editData()[i] = quint8(i * 7);
    add("bld.BlockData", block);
    bld::FirmwareHash hash;
    // Counts down from 255 to 236, again with no byte repeated.
    for (int i = 0; i < 20; ++i)
        hash.editHash()[i] = quint8(255 - i);
    add("bld.FirmwareHash", hash);
    add("mntc.DeviceStatus", mntc::DeviceStatus(id::Device(id::Component::Lidar, 2), 3600, 120));
    add("mntc.CameraPitchCalibration", mntc::CameraPitchCalibration(-1.5f));
    add("autom.AutonomousMode",
        autom::AutonomousMode(autom::AutonomousModeEnum::Hovering, autom::AutonomousSubmodeEnum::WaitingForAction));
    add("autom.ReturnToSignalActivationDelay", autom::ReturnToSignalActivationDelay(30000));
    add("dbg.Text", dbg::Text(kelnetqt::String<255>(QString("hi")), dbg::Criticality::Warning));
    add("usr.User", usr::User(kelnetqt::String<255>(QString("pilot@example.com"))));
    add("ut.Settings", settings());
    add("ut.Calibration", ut::Calibration(ut::CalibrationMode::SetKnownVelocity, 5920.0f));
    add("ut.PwmSettings", ut::PwmSettings(ut::PwmChannels::Bldc, 1500));
    ut::AScanPacket packet(0x0A0B0C0D, 4096, 3, 21, {});
    for (int i = 0; i < 5; ++i)
        packet.editData().append(quint8(0xF0 + i));
    add("ut.AScanPacket", packet);
    ut::MeasurementData data;
    // Negative zero equals zero in a comparison of floats, but its sign bit is set, so the printed
    // bytes tell them apart.
    data.editThickness().editThickness() = {12.5f, -0.0f};
    data.editPeaks().append(ut::Peak(10, 90));
    data.setUsedSettings(settings());
    // The two status bytes get different flags, 0x84 and 0xC2, so that one written in place of the
    // other is noticed.
    data.editProbeStatus().setFlags(0x84);
    data.editMeasurementStatus().setFlags(0xC2);
    add("ut.MeasurementData", data);

    // Nothing flushes the stream explicitly: its destructor does so when main returns.
    QTextStream out(stdout);
    // The names contain no space and toHex() adds no separators, so a line splits at its one
    // space.
    for (const auto& [name, bytes] : rows)
        out << name << ' ' << bytes.toHex() << '\n';
    return 0;
}
