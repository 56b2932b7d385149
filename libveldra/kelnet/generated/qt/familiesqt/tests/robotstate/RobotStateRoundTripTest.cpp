// One message of each robot-state family through two protocol stacks joined
// by a byte pipe, and the signals the robot feeds connect: their names,
// argument types and the fields the feeds read are pinned here at compile
// time, so a renamed signal or field fails to build.

#include "FamilyRoundTrip.h"

#include <camerawire/CameraFamily.h>
#include <radiationwire/RadiationFamily.h>
#include <safetywire/SafetyFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <surveywire/SurveyFamily.h>
#include <systemwire/SystemFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

using namespace familytest;

namespace {

// Builds a status in one expression, so callers can pass it straight into the constructors of
// vectors, quaternions and float values. The bits go in untouched. The tests mostly use 0 and give
// a few values other bits, such as 0x10 or 0x04, so that not every status is the default.
qual::Status status(quint8 bits)
{
    qual::Status value;
    value.setFlags(bits);
    return value;
}

// Returned by pointer, so the frame with its 19200 pixels is handed over without a copy. Both
// tests dereference the temporary inside the call that sends it, which is enough because the
// temporary lives until that full expression ends. Keeping a reference to the frame beyond that
// statement would dangle.
std::unique_ptr<thm::ThermalFrame160x120> thermalFrame()
{
    auto frame = std::make_unique<thm::ThermalFrame160x120>();
    // The two infos differ in both id and timestamp, so a feed reading the camera's info instead
    // of the frame's would see 5 rather than the expected 321. The timestamps need more than 32
    // bits.
    frame->setFrameInfos(thm::FrameInfos(321, 1700000000000000ull));
    frame->setCameraFrameInfos(thm::FrameInfos(5, 1700000000000040ull));
    // Each pixel depends on its index, so a shifted or repeated block changes the contents. The
    // cast wraps modulo 65536: pixel 5041 holds 65533, pixel 5042 holds 65546 - 65536 = 10, and
    // the last one, 19199, holds 249587 - 3 * 65536 = 52979.
    for (size_t i = 0; i < frame->pixels().size(); ++i)
        frame->editPixels()[i] = quint16(i * 13);
    return frame;
}

// Shared by both tests. The second one expects the pitch and exposure set here as literals, so
// those numbers must change together. The pitch is negative to exercise the sign of a qint8, and
// the exposure needs more than one byte. Fields not set here keep their defaults.
cam::CameraState cameraState()
{
    cam::CameraState state;
    state.setCameraPitch(-45);
    state.setCameraExposure(20000);
    state.setExposureMode(cam::ExposureMode::ManuaIso);
    cam::CameraErrors errors;
    errors.setGenericError(true);
    state.setErrors(errors);
    state.setSdRecTimeRemaining(3600);
    return state;
}

// The signal type of a message with a payload, as the feeds connect it.
template <typename F, typename R>
using PayloadSignal = void (F::*)(const R&, const kelnetqt::Header&, const kelnetqt::SerializationVersion*);

// The comparison is exact, with no conversions: a payload passed by value, a missing argument or a
// signal declared in a base class all make it false. An overloaded signal does not even reach the
// comparison, because decltype cannot choose which overload's address is meant.
template <typename Signal, typename F, typename R>
constexpr bool isPayloadSignal = std::is_same_v<Signal, PayloadSignal<F, R>>;

// The type a record's getter gives, without reference or const.
#define FIELD_TYPE(Record, getter) std::decay_t<decltype(std::declval<const Record&>().getter())>

static_assert(isPayloadSignal<decltype(&cam::CameraFamily::cameraStateReceived), cam::CameraFamily, cam::CameraState>);
static_assert(
    isPayloadSignal<decltype(&cam::CameraFamily::videoFrameSyncReceived), cam::CameraFamily, cam::VideoFrameSync>);
static_assert(isPayloadSignal<decltype(&cam::CameraFamily::videoOffsetReceived), cam::CameraFamily, cam::VideoOffset>);
// These field types match the members of FeedReadings that receive them. If a getter grew wider,
// the plain assignment in connectFeeds could still compile and narrow the value silently; the
// assertion turns that into a build error.
static_assert(std::is_same_v<FIELD_TYPE(cam::CameraState, cameraPitch), qint8>);
static_assert(std::is_same_v<FIELD_TYPE(cam::CameraState, cameraExposure), quint16>);
static_assert(std::is_same_v<FIELD_TYPE(cam::VideoFrameSync, index), quint32>);
static_assert(std::is_same_v<FIELD_TYPE(cam::VideoOffset, offsetUs), qint64>);

static_assert(isPayloadSignal<decltype(&sens::SensorsFamily::cameraImuReceived), sens::SensorsFamily, sens::Imu>);
static_assert(std::is_same_v<FIELD_TYPE(sens::Imu, accel), qual::Vector3>);
// Pinned here although connectFeeds stores only the acceleration and the timestamp.
static_assert(std::is_same_v<FIELD_TYPE(sens::Imu, gyro), qual::Vector3>);
static_assert(std::is_same_v<FIELD_TYPE(sens::Imu, timestamp), quint64>);

static_assert(isPayloadSignal<decltype(&surv::SurveyFamily::poiCounterReceived), surv::SurveyFamily, surv::PoiCounter>);
static_assert(isPayloadSignal<decltype(&surv::SurveyFamily::obstaclesReceived), surv::SurveyFamily, surv::Obstacles>);
static_assert(std::is_same_v<FIELD_TYPE(surv::PoiCounter, poiCounter), quint16>);
static_assert(std::is_same_v<FIELD_TYPE(surv::Obstacles, distance), qual::FloatValue>);

static_assert(isPayloadSignal<decltype(&st::StateFamily::attitudeReceived), st::StateFamily, qual::Orientation>);
static_assert(isPayloadSignal<decltype(&st::StateFamily::positionReceived), st::StateFamily, qual::Vector3>);
// This signal and the heading one below carry the same payload type, so the compiler cannot tell
// them apart if they are swapped. The second test does, by sending 400 for one and 90 for the
// other.
static_assert(
    isPayloadSignal<decltype(&st::StateFamily::altitudeReferenceReceived), st::StateFamily, qual::FloatValue>);
static_assert(
    isPayloadSignal<decltype(&st::StateFamily::headingReferenceReceived), st::StateFamily, qual::FloatValue>);
static_assert(isPayloadSignal<decltype(&st::StateFamily::mapReferenceReceived), st::StateFamily, st::MapReference>);
static_assert(std::is_same_v<FIELD_TYPE(st::MapReference, position), qual::Vector3>);
static_assert(std::is_same_v<FIELD_TYPE(st::MapReference, quaternion), qual::Quaternion>);

static_assert(isPayloadSignal<decltype(&sys::SystemFamily::statsReceived), sys::SystemFamily, sys::Stats>);
static_assert(isPayloadSignal<decltype(&sys::SystemFamily::storagesReceived), sys::SystemFamily, sys::Storages>);
static_assert(std::is_same_v<FIELD_TYPE(sys::Stats, totalFligthTime), quint32>);
static_assert(std::is_same_v<FIELD_TYPE(sys::Stats, totalArmingCount), quint32>);
// The bound of 10 is part of the type, so changing it in the record fails here even when the
// element type stays the same.
static_assert(std::is_same_v<FIELD_TYPE(sys::Storages, storages), kelnetqt::Vector<sys::Storage, 10>>);
static_assert(std::is_same_v<FIELD_TYPE(sys::Storage, component), id::Component>);
static_assert(std::is_same_v<FIELD_TYPE(sys::Storage, remainingCapacity), quint32>);
static_assert(std::is_same_v<FIELD_TYPE(sys::Storage, totalCapacity), quint32>);

static_assert(isPayloadSignal<decltype(&thm::ThermalFamily::thermalFrame160x120Received), thm::ThermalFamily,
                              thm::ThermalFrame160x120>);
static_assert(std::is_same_v<FIELD_TYPE(thm::ThermalFrame160x120, frameInfos), thm::FrameInfos>);
static_assert(std::is_same_v<FIELD_TYPE(thm::FrameInfos, frameId), quint32>);
// 19200 is 160 * 120, which makes 19199 the last valid index. The thermal handler in connectFeeds
// reads that index as a literal and relies on this size.
static_assert(std::is_same_v<FIELD_TYPE(thm::ThermalFrame160x120, pixels), kelnetqt::Array<quint16, 19200>>);

static_assert(isPayloadSignal<decltype(&rad::RadiationFamily::measureReceived), rad::RadiationFamily, rad::Measure>);
static_assert(std::is_same_v<FIELD_TYPE(rad::Measure, doseRate), float>);
static_assert(std::is_same_v<FIELD_TYPE(rad::Measure, sessionCumulativeDose), float>);
static_assert(std::is_same_v<FIELD_TYPE(rad::Measure, sensorStatus), rad::SensorStatus>);
// These four flags are the ones the radiation handler folds into a single validity value, so each
// must stay a plain bool.
static_assert(std::is_same_v<FIELD_TYPE(rad::SensorStatus, saturation), bool>);
static_assert(std::is_same_v<FIELD_TYPE(rad::SensorStatus, overflow), bool>);
static_assert(std::is_same_v<FIELD_TYPE(rad::SensorStatus, internalError), bool>);
static_assert(std::is_same_v<FIELD_TYPE(rad::SensorStatus, detectorFault), bool>);

#undef FIELD_TYPE

// What the robot feeds read, gathered on the application side of the stacks
// from signals connected by member pointer.
struct FeedReadings
{
    // The numeric members start at values that differ from what the second test sends, so a
    // handler that never ran shows up as a failed expectation.
    qint8 cameraPitch = 0;
    quint16 cameraExposure = 0;
    quint32 frameIndex = 0;
    qint64 videoOffset = 0;
    quint64 imuTimestamp = 0;
    qual::Vector3 accel;
    quint16 poiCounter = 0;
    qual::FloatValue obstacle;
    qual::Orientation attitude;
    float altitude = 0;
    float altitudeReference = 0;
    float headingReference = 0;
    qual::Quaternion mapQuaternion;
    quint32 flightTime = 0;
    quint32 obcFree = 0;
    quint32 thermalFrameId = 0;
    quint16 lastPixel = 0;
    // Starts true because the test sends a saturated measure and expects false. Starting at false
    // would let the check pass even if the measure never arrived.
    bool measureValid = true;
    float doseRate = 0;
};

// Every robot-state family on both sides of the stacks.
struct AllFamilies
{
    // The dispatchers are given the addresses of members of this object, so it must stay where it
    // was built and not be copied or moved. The body runs after every member is constructed, so
    // the stacks and both sides already exist when they are joined.
    AllFamilies()
    {
        // The list type is spelled out because the pointers have seven different types, from which
        // a bare braced list cannot be deduced. Naming the base class converts each of them.
        for (kelnetqt::FamilyDispatcher* family : std::initializer_list<kelnetqt::FamilyDispatcher*>{
                 &app.camera, &app.sensors, &app.survey, &app.state, &app.system, &app.thermal, &app.radiation})
            stacks.app.dispatcher.addFamily(family);
        for (kelnetqt::FamilyDispatcher* family :
             std::initializer_list<kelnetqt::FamilyDispatcher*>{&drone.camera, &drone.sensors, &drone.survey,
                                                                &drone.state, &drone.system, &drone.thermal,
                                                                &drone.radiation})
            stacks.drone.dispatcher.addFamily(family);
    }

    // Both ends hold the same seven families: the second test calls the send methods on the
    // drone's side and listens to the signals of the app's. SafetyFamily is not among them and is
    // covered by the first test alone.
    struct Side
    {
        cam::CameraFamily camera;
        sens::SensorsFamily sensors;
        surv::SurveyFamily survey;
        st::StateFamily state;
        sys::SystemFamily system;
        thm::ThermalFamily thermal;
        rad::RadiationFamily radiation;
    };

    // Declared before the two sides, so it is constructed first and destroyed last, after the
    // families registered with its dispatchers.
    kelnettest::TwoStacks stacks;
    Side app;
    Side drone;
};

using Versions = const kelnetqt::SerializationVersion*;

// Each handler captures read by reference and is connected without a context object, so it runs
// directly in the emitting thread. The readings must therefore outlive every delivery. A second
// message of the same kind overwrites the first.
void connectFeeds(AllFamilies::Side& side, FeedReadings& read)
{
    QObject::connect(&side.camera, &cam::CameraFamily::cameraStateReceived,
                     [&read](const cam::CameraState& state, const kelnetqt::Header&, Versions) {
                         read.cameraPitch = state.cameraPitch();
                         read.cameraExposure = state.cameraExposure();
                     });
    QObject::connect(&side.camera, &cam::CameraFamily::videoFrameSyncReceived,
                     [&read](const cam::VideoFrameSync& sync, const kelnetqt::Header&, Versions) {
                         read.frameIndex = sync.index();
                     });
    QObject::connect(&side.camera, &cam::CameraFamily::videoOffsetReceived,
                     [&read](const cam::VideoOffset& offset, const kelnetqt::Header&, Versions) {
                         read.videoOffset = offset.offsetUs();
                     });
    QObject::connect(&side.sensors, &sens::SensorsFamily::cameraImuReceived,
                     [&read](const sens::Imu& imu, const kelnetqt::Header&, Versions) {
                         read.imuTimestamp = imu.timestamp();
                         read.accel = imu.accel();
                     });
    QObject::connect(&side.survey, &surv::SurveyFamily::poiCounterReceived,
                     [&read](const surv::PoiCounter& counter, const kelnetqt::Header&, Versions) {
                         read.poiCounter = counter.poiCounter();
                     });
    QObject::connect(&side.survey, &surv::SurveyFamily::obstaclesReceived,
                     [&read](const surv::Obstacles& obstacles, const kelnetqt::Header&, Versions) {
                         read.obstacle = obstacles.distance();
                     });
    QObject::connect(&side.state, &st::StateFamily::attitudeReceived,
                     [&read](const qual::Orientation& attitude, const kelnetqt::Header&, Versions) {
                         read.attitude = attitude;
                     });
    // Only z is kept, as the altitude; x and y are dropped.
    QObject::connect(&side.state, &st::StateFamily::positionReceived,
                     [&read](const qual::Vector3& position, const kelnetqt::Header&, Versions) {
                         read.altitude = position.z();
                     });
    QObject::connect(&side.state, &st::StateFamily::altitudeReferenceReceived,
                     [&read](const qual::FloatValue& reference, const kelnetqt::Header&, Versions) {
                         read.altitudeReference = reference.value();
                     });
    QObject::connect(&side.state, &st::StateFamily::headingReferenceReceived,
                     [&read](const qual::FloatValue& reference, const kelnetqt::Header&, Versions) {
                         read.headingReference = reference.value();
                     });
    QObject::connect(&side.state, &st::StateFamily::mapReferenceReceived,
                     [&read](const st::MapReference& reference, const kelnetqt::Header&, Versions) {
                         read.mapQuaternion = reference.quaternion();
                     });
    QObject::connect(&side.system, &sys::SystemFamily::statsReceived,
                     [&read](const sys::Stats& stats, const kelnetqt::Header&, Versions) {
                         read.flightTime = stats.totalFligthTime();
                     });
    QObject::connect(&side.system, &sys::SystemFamily::storagesReceived,
                     [&read](const sys::Storages& storages, const kelnetqt::Header&, Versions) {
                         // Entries for other components are skipped. If no entry matches, the
                         // earlier reading stays; if several match, the last one wins.
                         for (const sys::Storage& storage : storages.storages())
                             if (storage.component() == id::Component::OnBoardComputer)
                                 read.obcFree = storage.remainingCapacity();
                     });
    QObject::connect(&side.thermal, &thm::ThermalFamily::thermalFrame160x120Received,
                     [&read](const thm::ThermalFrame160x120& frame, const kelnetqt::Header&, Versions) {
                         read.thermalFrameId = frame.frameInfos().frameId();
                         read.lastPixel = frame.pixels()[19199];
                     });
    QObject::connect(&side.radiation, &rad::RadiationFamily::measureReceived,
                     [&read](const rad::Measure& measure, const kelnetqt::Header&, Versions) {
                         const rad::SensorStatus status = measure.sensorStatus();
                         // One raised flag is enough to make the measure invalid: with only
                         // saturation set, the bracket is true and the result false. The dose rate
                         // below is stored either way, so a reader must check validity separately.
                         read.measureValid = !(status.saturation() || status.overflow() || status.internalError()
                                               || status.detectorFault());
                         read.doseRate = measure.doseRate();
                     });
}

} // namespace

// Sends one message for each of eight families. Each call pairs a message with the send method and
// the received signal of the same family, so a new family needs all three.
TEST(RobotStateRoundTrip, OneMessageOfEachFamily)
{
    sys::Storages storages;
    sys::StorageFlags flags;
    flags.setAlmostFull(true);
    // Both capacities exceed 16 bits and differ from each other, so truncating or swapping them
    // would change the message.
    storages.editStorages().append(sys::Storage(id::Component::OnBoardComputer, flags, 123456u, 987654u));
    roundTrip<sys::SystemFamily>(storages, &sys::SystemFamily::sendStorages, &sys::SystemFamily::storagesReceived);

    roundTrip<cam::CameraFamily>(cameraState(), &cam::CameraFamily::sendCameraState,
                                 &cam::CameraFamily::cameraStateReceived);

    sfty::Alerts alerts;
    sfty::AlertField alert;
    alert.setCriticality(sfty::AlertCriticality::Critical);
    alert.setType(sfty::AlertType::UtLowLevelGel);
    alerts.editAlerts().append(alert);
    roundTrip<sfty::SafetyFamily>(alerts, &sfty::SafetyFamily::sendAlerts, &sfty::SafetyFamily::alertsReceived);

    // Acceleration and rotation get different numbers and different status bits, so the two
    // vectors cannot be exchanged unnoticed in a comparison.
    const sens::Imu imu(qual::Vector3(0.5f, 0.25f, -9.81f, status(0)), qual::Vector3(0.1f, 0.2f, 0.3f, status(0x10)),
                        99999999ull, 41.0f);
    roundTrip<sens::SensorsFamily>(imu, &sens::SensorsFamily::sendCameraImu, &sens::SensorsFamily::cameraImuReceived);

    const st::MapReference reference(qual::Vector3(1.0f, 2.0f, 3.0f, status(0)),
                                     qual::Quaternion(0.0f, 0.0f, 0.0f, 1.0f, status(0)));
    roundTrip<st::StateFamily>(reference, &st::StateFamily::sendMapReference, &st::StateFamily::mapReferenceReceived);

    rad::Measure measure(17, QString("SN-1"), 0.25f, 1.5f, rad::SensorStatus(), 0.75f, 2000.0f);
    roundTrip<rad::RadiationFamily>(measure, &rad::RadiationFamily::sendMeasure,
                                    &rad::RadiationFamily::measureReceived);

    roundTrip<thm::ThermalFamily>(*thermalFrame(), &thm::ThermalFamily::sendThermalFrame160x120,
                                  &thm::ThermalFamily::thermalFrame160x120Received);

    roundTrip<surv::SurveyFamily>(surv::Obstacles(qual::FloatValue(3.25f, status(0))),
                                  &surv::SurveyFamily::sendObstacles, &surv::SurveyFamily::obstaclesReceived);
}

// The handlers are connected before anything is sent, because a signal emitted with no connection
// is lost. No event loop runs between the sends and the checks, so the test relies on delivery
// finishing within each send call.
TEST(RobotStateRoundTrip, FeedSignalsCarryWhatTheFeedsRead)
{
    AllFamilies families;
    FeedReadings read;
    connectFeeds(families.app, read);
    AllFamilies::Side& drone = families.drone;

    drone.camera.sendCameraState(cameraState());
    drone.camera.sendVideoFrameSync(cam::VideoFrameSync(4242, 1));
    // Negative and just below the 16-bit minimum of -32768; cut to 16 bits it would arrive as
    // 32536.
    drone.camera.sendVideoOffset(cam::VideoOffset(-33000));
    drone.sensors.sendCameraImu(sens::Imu(qual::Vector3(1.0f, 2.0f, 3.0f, status(0)), qual::Vector3(), 777ull, 0.0f));
    drone.survey.sendPoiCounter(surv::PoiCounter(9));
    drone.survey.sendObstacles(surv::Obstacles(qual::FloatValue(1.75f, status(0x04))));
    drone.state.sendAttitude(qual::Orientation(0.1f, -0.2f, 1.5f, status(0)));
    // All three axes differ, so reading x or y in place of z would give 5 or 6 instead of 12.5.
    drone.state.sendPosition(qual::Vector3(5.0f, 6.0f, 12.5f, status(0)));
    drone.state.sendAltitudeReference(qual::FloatValue(400.0f, status(0)));
    drone.state.sendHeadingReference(qual::FloatValue(90.0f, status(0)));
    drone.state.sendMapReference(
        st::MapReference(qual::Vector3(), qual::Quaternion(0.5f, 0.5f, 0.5f, 0.5f, status(0))));
    drone.system.sendStats(sys::Stats(7200, 31, 2));
    sys::Storages storages;
    // A camera entry comes first, so the handler has to step over its capacity of 1 to reach the
    // 5000 of the on-board computer.
    storages.editStorages().append(sys::Storage(id::Component::Camera, sys::StorageFlags(), 1u, 2u));
    storages.editStorages().append(sys::Storage(id::Component::OnBoardComputer, sys::StorageFlags(), 5000u, 9000u));
    drone.system.sendStorages(storages);
    drone.thermal.sendThermalFrame160x120(*thermalFrame());
    // Just one of the four flags is raised, and the dose rate of 0.5 differs from the 2.0 that
    // follows it.
    rad::SensorStatus saturated;
    saturated.setSaturation(true);
    drone.radiation.sendMeasure(rad::Measure(1, QString("S"), 0.5f, 2.0f, saturated, 0.0f, 0.0f));

    // One entry is expected for each of the fifteen sends above, with the large thermal frame
    // counting once. Adding or removing a send means changing this number.
    EXPECT_EQ(families.stacks.droneToApp.size(), 15);
    EXPECT_EQ(read.cameraPitch, -45);
    EXPECT_EQ(read.cameraExposure, 20000);
    EXPECT_EQ(read.frameIndex, 4242u);
    EXPECT_EQ(read.videoOffset, -33000);
    EXPECT_EQ(read.imuTimestamp, 777u);
    EXPECT_EQ(read.accel, qual::Vector3(1.0f, 2.0f, 3.0f, status(0)));
    EXPECT_EQ(read.poiCounter, 9);
    EXPECT_EQ(read.obstacle, qual::FloatValue(1.75f, status(0x04)));
    EXPECT_EQ(read.attitude, qual::Orientation(0.1f, -0.2f, 1.5f, status(0)));
    // Exact float comparison holds here because the value is carried, not computed, and 12.5 has
    // an exact binary form.
    EXPECT_EQ(read.altitude, 12.5f);
    EXPECT_EQ(read.altitudeReference, 400.0f);
    EXPECT_EQ(read.headingReference, 90.0f);
    EXPECT_EQ(read.mapQuaternion, qual::Quaternion(0.5f, 0.5f, 0.5f, 0.5f, status(0)));
    EXPECT_EQ(read.flightTime, 7200u);
    EXPECT_EQ(read.obcFree, 5000u);
    EXPECT_EQ(read.thermalFrameId, 321u);
    // The same wrap as in thermalFrame, giving 52979. Without the cast the right side would be
    // 249587, which no quint16 can equal.
    EXPECT_EQ(read.lastPixel, quint16(19199 * 13));
    EXPECT_FALSE(read.measureValid);
    EXPECT_EQ(read.doseRate, 0.5f);
    // Qt's meta-object reports the class name with its namespace. This is compared as text at run
    // time, so renaming either one fails here, even if every use in the code was updated.
    EXPECT_STREQ(cam::CameraFamily::staticMetaObject.className(), "cam::CameraFamily");
}
