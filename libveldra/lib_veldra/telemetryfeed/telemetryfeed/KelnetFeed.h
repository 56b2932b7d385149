#pragma once

#include <telemetryfeed/RobotDataFeed.h>
#include <telemetryfeed/telemetryfeed_export.h>

#include <camerawire/CameraState.h>
#include <camerawire/VideoFrameSync.h>
#include <camerawire/VideoOffset.h>
#include <dronespec/DroneSpecType.h>
#include <identitywire/DeviceInfo.h>
#include <identitywire/Robot.h>
#include <identitywire/RobotModel.h>
#include <kelnetqt/Header.h>
#include <qualwire/FloatValue.h>
#include <qualwire/Orientation.h>
#include <qualwire/Vector3.h>
#include <radiationwire/Measure.h>
#include <sensorswire/Imu.h>
#include <statewire/MapReference.h>
#include <surveywire/Obstacles.h>
#include <surveywire/PoiCounter.h>
#include <systemwire/Stats.h>
#include <systemwire/Storages.h>
#include <thermalwire/ThermalFrame160x120.h>
#include <units/Time.h>

namespace korv {

class Component;
class KelnetEndpoint;

/// The feed of the drone protocol: listens to seventeen message signals of
/// the endpoint's families and turns each message into a sample or a value of
/// the robot model.
///
/// - Sample time: the packet header's timestamp in microseconds, or an
///   invalid time when the packet has none; IMU samples always carry the IMU
///   record's own timestamp.
/// - Qualified values with a status flag set are skipped for the altitude and
///   heading references and the map reference; an obstacle distance is kept
///   with accuracy 0, a radiation measure is kept invalid.
/// - A point of interest is added for each increase of the drone's counter.
///
/// The endpoint is not kept and must outlive the feed. The slots run on the
/// thread of the endpoint's families; nothing is locked.
class TELEMETRYFEED_EXPORT KelnetFeed : public RobotDataFeed
{
    Q_OBJECT
public:
    KelnetFeed(Robot* robot, KelnetEndpoint* endpoint, QObject* parent = nullptr);

public Q_SLOTS:
    void onCameraStateReceived(cam::CameraState state, kelnetqt::Header header);
    void onCameraImuReceived(sens::Imu imu, kelnetqt::Header header);
    void onVideoFrameSyncReceived(cam::VideoFrameSync sync, kelnetqt::Header header);
    void onPoiCounterReceived(surv::PoiCounter poi, kelnetqt::Header header);
    void onObstaclesReceived(surv::Obstacles obstacles, kelnetqt::Header header);
    void onAttitudeReceived(qual::Orientation attitude, kelnetqt::Header header);
    void onPositionReceived(qual::Vector3 position, kelnetqt::Header header);
    void onAltitudeReferenceReceived(qual::FloatValue ref, kelnetqt::Header header);
    void onHeadingReferenceReceived(qual::FloatValue ref, kelnetqt::Header header);
    void onMapReferenceReceived(st::MapReference ref, kelnetqt::Header header);
    void onVideoOffsetReceived(cam::VideoOffset offset, kelnetqt::Header header);
    void onRobotReceived(id::Robot robotInfo, kelnetqt::Header header);
    void onDeviceInfoReceived(id::DeviceInfo deviceInfo, kelnetqt::Header header);
    void onStatsReceived(sys::Stats stats, kelnetqt::Header header);
    void onStoragesReceived(sys::Storages storages, kelnetqt::Header header);
    void onThermalFrameReceived(thm::ThermalFrame160x120 frame, kelnetqt::Header header);
    void onRadiationMeasuredReceived(rad::Measure measure, kelnetqt::Header header);

protected:
    /// The fallback when it is valid, else the header's timestamp in
    /// microseconds, else an invalid time.
    static Time time(const kelnetqt::Header& header, const Time& fallback);
    /// Copies the device's texts into component; true when the serial
    /// number, firmware version or hardware revision is not empty.
    static bool extractComponent(const id::DeviceInfo& info, Component& component);
    static DroneSpecType::Type extractRobotModel(id::RobotModel::Value value);

private:
    /// What onThermalFrameReceived does, on the family's own frame: a frame
    /// is 38 KB, so it is read where it lies rather than copied first.
    void takeThermalFrame(const thm::ThermalFrame160x120& frame, const kelnetqt::Header& header);

    quint16 m_lastPoiCounter = 0;
};

} // namespace korv
