/*
 * Turns the messages an endpoint decodes into the robot's data. The constructor ties each family's
 * signal to a handler, which converts units, picks a time through time() and appends to a series
 * or overwrites a single value such as the identification or the statistics. Apart from the last
 * point-of-interest counter, the handlers here keep their results in the robot. What happens to a
 * bad status differs: references are dropped, while ranges and radiation levels are stored and
 * marked.
 */
#include "KelnetFeed.h"

#include "FeedLogging_p.h"

#include <connection/KelnetEndpoint.h>
#include <robot/Robot.h>
#include <robot/Storage.h>

#include <QImage>

#include <cstring>

namespace korv {

namespace {

// A single raised flag is enough to make a value not ok.
bool isOk(const qual::Status& status)
{
    return status.flags() == 0;
}

} // namespace

// The endpoint is used here to reach its families and is not stored. With `this` as receiver, Qt
// cuts the connections when the feed is destroyed.
KelnetFeed::KelnetFeed(Robot* robot, KelnetEndpoint* endpoint, QObject* parent)
    : RobotDataFeed(robot, parent)
{
    connect(endpoint->camera(), &cam::CameraFamily::cameraStateReceived, this, &KelnetFeed::onCameraStateReceived);
    connect(endpoint->camera(), &cam::CameraFamily::videoFrameSyncReceived, this,
            &KelnetFeed::onVideoFrameSyncReceived);
    connect(endpoint->camera(), &cam::CameraFamily::videoOffsetReceived, this, &KelnetFeed::onVideoOffsetReceived);
    connect(endpoint->sensors(), &sens::SensorsFamily::cameraImuReceived, this, &KelnetFeed::onCameraImuReceived);
    connect(endpoint->survey(), &surv::SurveyFamily::poiCounterReceived, this, &KelnetFeed::onPoiCounterReceived);
    connect(endpoint->survey(), &surv::SurveyFamily::obstaclesReceived, this, &KelnetFeed::onObstaclesReceived);
    connect(endpoint->state(), &st::StateFamily::attitudeReceived, this, &KelnetFeed::onAttitudeReceived);
    connect(endpoint->state(), &st::StateFamily::positionReceived, this, &KelnetFeed::onPositionReceived);
    connect(endpoint->state(), &st::StateFamily::altitudeReferenceReceived, this,
            &KelnetFeed::onAltitudeReferenceReceived);
    connect(endpoint->state(), &st::StateFamily::headingReferenceReceived, this,
            &KelnetFeed::onHeadingReferenceReceived);
    connect(endpoint->state(), &st::StateFamily::mapReferenceReceived, this, &KelnetFeed::onMapReferenceReceived);
    connect(endpoint->identification(), &id::IdentificationFamily::robotReceived, this, &KelnetFeed::onRobotReceived);
    connect(endpoint->identification(), &id::IdentificationFamily::deviceInfoReceived, this,
            &KelnetFeed::onDeviceInfoReceived);
    connect(endpoint->system(), &sys::SystemFamily::statsReceived, this, &KelnetFeed::onStatsReceived);
    connect(endpoint->system(), &sys::SystemFamily::storagesReceived, this, &KelnetFeed::onStoragesReceived);
    // Tied to the method taking const references; onThermalFrameReceived takes its arguments by
    // value and would copy the frame object for the call.
    connect(endpoint->thermal(), &thm::ThermalFamily::thermalFrame160x120Received, this,
            &KelnetFeed::takeThermalFrame);
    connect(endpoint->radiation(), &rad::RadiationFamily::measureReceived, this,
            &KelnetFeed::onRadiationMeasuredReceived);
}

// Despite its name, a valid `fallback` wins over the header. An IMU sample stamped 5000 µs in a
// packet stamped 7000 µs is stored at 5000. With neither, the time is invalid, and the callers
// append their sample all the same.
Time KelnetFeed::time(const kelnetqt::Header& header, const Time& fallback)
{
    if (fallback.isValid())
        return fallback;
    if (header.hasTimestamp())
        return Time(double(header.timestamp().microSeconds()), usec, true);
    return Time();
}

// Overwrites all four fields, even with empty ones. The answer says whether a serial number,
// firmware version or hardware revision came along; a model alone does not count.
bool KelnetFeed::extractComponent(const id::DeviceInfo& info, Component& component)
{
    component.setSerialNumber(info.serialNumber());
    component.setFirmwareVersion(info.firmwareVersion());
    component.setHardwareRevision(info.hardwareRevision());
    component.setModel(info.model());
    return !component.serialNumber().isEmpty() || !component.firmwareVersion().isEmpty()
        || !component.hardwareRevision().isEmpty();
}

// Without a default case the compiler can warn when a new model is not handled. A number outside
// the enum falls through the switch, is logged and becomes Unknown.
DroneSpecType::Type KelnetFeed::extractRobotModel(id::RobotModel::Value value)
{
    switch (value) {
    case id::RobotModel::Unknown:
        return DroneSpecType::Unknown;
    case id::RobotModel::Tarvo1:
        return DroneSpecType::Tarvo1;
    case id::RobotModel::Tarvo2:
        return DroneSpecType::Tarvo2;
    case id::RobotModel::Tarvo3:
        return DroneSpecType::Tarvo3;
    }
    qCCritical(lcTelemetryKelnet) << "Unsupported conversion for robot type:" << int(value);
    return DroneSpecType::Unknown;
}

void KelnetFeed::onCameraStateReceived(cam::CameraState state, kelnetqt::Header header)
{
    // Pitch and exposure come from one message, so they share one time.
    const Time t = time(header, Time());
    CameraState* camera = robot()->editCameraState();
    camera->editPitch()->append(TimeStampedData<Angle>(t, Angle(double(state.cameraPitch()), deg, true)));
    camera->editExposure()->append(TimeStampedData<Time>(t, Time(double(state.cameraExposure()), usec, true)));
}

void KelnetFeed::onCameraImuReceived(sens::Imu imu, kelnetqt::Header header)
{
    // The sample's own timestamp is handed over as the first choice, since the header tells the
    // packet's time and not the measurement's.
    const Time t = time(header, Time(double(imu.timestamp()), usec, true));
    robot()->editCameraImu()->append(Imu(t, QVector3D(imu.gyro().x(), imu.gyro().y(), imu.gyro().z()),
                                         QVector3D(imu.accel().x(), imu.accel().y(), imu.accel().z())));
}

void KelnetFeed::onVideoFrameSyncReceived(cam::VideoFrameSync sync, kelnetqt::Header header)
{
    robot()->editVideoSync()->append(VideoSync(time(header, Time()), sync.index()));
}

void KelnetFeed::onPoiCounterReceived(surv::PoiCounter poi, kelnetqt::Header header)
{
    // The counter may be repeated from message to message, so a point is added just when it rises.
    // After 2, another 2 adds nothing, and a jump to 5 adds one point, not three.
    if (poi.poiCounter() <= m_lastPoiCounter)
        return;
    robot()->editPointsOfInterest()->append(TimeStamped(time(header, Time())));
    m_lastPoiCounter = poi.poiCounter();
}

void KelnetFeed::onObstaclesReceived(surv::Obstacles obstacles, kelnetqt::Header header)
{
    const qual::FloatValue& distance = obstacles.distance();
    // A distance with a bad status is still appended, with 0 in place of 3 as the last value, so a
    // reader has to check that value before using the distance.
    robot()->editCameraRange()->append(CameraRange(time(header, Time()), Length(double(distance.value()), m, true),
                                                   Length(), isOk(distance.status()) ? 3 : 0));
}

void KelnetFeed::onAttitudeReceived(qual::Orientation attitude, kelnetqt::Header header)
{
    robot()->editState()->editAttitude()->append(Attitude(time(header, Time()),
                                                          Angle(double(attitude.roll()), deg, true),
                                                          Angle(double(attitude.pitch()), deg, true),
                                                          Angle(double(attitude.yaw()), deg, true)));
}

void KelnetFeed::onPositionReceived(qual::Vector3 position, kelnetqt::Header header)
{
    // Height is the only part of the position kept: z goes in as metres with its sign unchanged,
    // and x and y are dropped.
    robot()->editState()->editAltitude()->append(
        Altitude(time(header, Time()), Length(double(position.z()), m, true)));
}

void KelnetFeed::onAltitudeReferenceReceived(qual::FloatValue ref, kelnetqt::Header header)
{
    // A reference with a bad status is not stored, so those already in the series stay the latest.
    if (!isOk(ref.status()))
        return;
    robot()->editReferences()->editAltitudeRef()->append(
        TimeStampedData<Length>(time(header, Time()), Length(double(ref.value()), m, true)));
}

void KelnetFeed::onHeadingReferenceReceived(qual::FloatValue ref, kelnetqt::Header header)
{
    if (!isOk(ref.status()))
        return;
    robot()->editReferences()->editYawRef()->append(
        TimeStampedData<Angle>(time(header, Time()), Angle(double(ref.value()), deg, true)));
}

void KelnetFeed::onMapReferenceReceived(st::MapReference ref, kelnetqt::Header header)
{
    // Position and rotation are stored as one reference, so one bad half rejects both.
    if (!isOk(ref.position().status()) || !isOk(ref.quaternion().status()))
        return;
    const qual::Vector3& p = ref.position();
    const qual::Quaternion& q = ref.quaternion();
    // QQuaternion takes the scalar part first, hence w ahead of x, y and z.
    robot()->editReferences()->addPositionRef(
        Position(time(header, Time()), QVector3D(p.x(), p.y(), p.z()), QQuaternion(q.w(), q.x(), q.y(), q.z())));
}

void KelnetFeed::onVideoOffsetReceived(cam::VideoOffset offset, kelnetqt::Header)
{
    // Zero and negative offsets are ignored and leave the offset set before in place.
    if (offset.offsetUs() > 0)
        robot()->setVideoOffset(Time(double(offset.offsetUs()), usec, true));
}

void KelnetFeed::onRobotReceived(id::Robot robotInfo, kelnetqt::Header)
{
    Identification* identification = robot()->editIdentification();
    // Set on each message, so a later one with an unknown model replaces a known type.
    identification->setRobotType(extractRobotModel(robotInfo.model().value()));
    extractComponent(robotInfo.robot(), *identification->editRobot());
    qCDebug(lcTelemetryKelnet) << "Identification set:" << identification->robot().serialNumber();
}

void KelnetFeed::onDeviceInfoReceived(id::DeviceInfo deviceInfo, kelnetqt::Header)
{
    Identification* identification = robot()->editIdentification();
    // Each device reports itself in a message of its own, and the component number picks the slot
    // to fill. Other components are ignored without a log line.
    switch (int(deviceInfo.identifier().component())) {
    case id::Component::Avionics:
        extractComponent(deviceInfo, *identification->editAvionics());
        break;
    case id::Component::OnBoardComputer:
        extractComponent(deviceInfo, *identification->editObc());
        break;
    case id::Component::Camera:
        extractComponent(deviceInfo, *identification->editCamera());
        break;
    default:
        break;
    }
}

void KelnetFeed::onStatsReceived(sys::Stats stats, kelnetqt::Header)
{
    Statistics* statistics = robot()->editStatistics();
    statistics->setTotalFlightDuration(Time(double(stats.totalFligthTime()), sec, true));
    statistics->setTotalFlightCount(stats.totalArmingCount());
}

void KelnetFeed::onStoragesReceived(sys::Storages storages, kelnetqt::Header)
{
    for (const sys::Storage& storage : storages.storages()) {
        // The message lists the storages of several components, and the on-board computer's is the
        // one kept. Were it listed twice, the later entry would win.
        if (int(storage.component()) != id::Component::OnBoardComputer)
            continue;
        Storage* obc = robot()->editStorages()->editObc();
        obc->setCapacity(DataSize(double(storage.totalCapacity()), KB, true));
        obc->setFreeSpace(DataSize(double(storage.remainingCapacity()), KB, true));
    }
}

void KelnetFeed::onThermalFrameReceived(thm::ThermalFrame160x120 frame, kelnetqt::Header header)
{
    takeThermalFrame(frame, header);
}

void KelnetFeed::takeThermalFrame(const thm::ThermalFrame160x120& frame, const kelnetqt::Header& header)
{
    constexpr int Width = 160;
    constexpr int Height = 120;
    constexpr qsizetype LineBytes = Width * sizeof(quint16);
    // RGB16 serves as a holder for 16 bits per pixel: the sensor's values are copied in unchanged
    // and are not colours. The image owns its memory, so it does not depend on the frame after the
    // copy.
    QImage image(Width, Height, QImage::Format_RGB16);
    const quint16* pixels = frame.pixels().data();
    // A line is 160 * 2 = 320 bytes. If the image's lines are just as long, the 38,400 bytes go
    // over in one copy; with padding, each line has to be copied to its own start.
    if (image.bytesPerLine() == LineBytes) {
        std::memcpy(image.bits(), pixels, size_t(LineBytes) * Height);
    } else {
        for (int y = 0; y < Height; ++y)
            std::memcpy(image.scanLine(y), pixels + y * Width, size_t(LineBytes));
    }
    robot()->editThermalFrames()->append(VideoFrame(time(header, Time()), frame.frameInfos().frameId(), image));
}

void KelnetFeed::onRadiationMeasuredReceived(rad::Measure measure, kelnetqt::Header header)
{
    constexpr int LiveSensorType = 4;
    // Replaced just when the type differs, so a run of measures does not fetch and assign the same
    // sensor again and again.
    if (robot()->radiationSensor()->type() != LiveSensorType)
        *robot()->editRadiationSensor() = RadiationSensor::get(LiveSensorType);
    const rad::SensorStatus status = measure.sensorStatus();
    // One of the four flags is enough to make both the dose rate and the cumulative dose invalid.
    // The level is appended anyway, which keeps the moment in the series.
    const bool valid = !status.saturation() && !status.overflow() && !status.internalError() && !status.detectorFault();
    robot()->editRadiationLevel()->append(RadiationLevel(time(header, Time()),
                                                         RadiationDoseRate(double(measure.doseRate()), uSvh, valid),
                                                         RadiationDose(double(measure.sessionCumulativeDose()), uSv, valid)));
    // Set by the first valid measure and not cleared here by a later invalid one.
    if (valid)
        robot()->setHasRadiation(true);
}

} // namespace korv
