/*
 * Tests the robot data model: that writes through the edit accessors show in the read-only view,
 * that setters signal only on a change, and that a copy is complete yet independent of its source.
 * The copy and thread tests rest on three helpers: fill gives a robot known contents that depend
 * on a number n, change alters them, and sameRobot compares two robots part by part and names the
 * first difference. Robots filled with equal n therefore compare equal wherever they were built.
 * The sender and receiver classes near the end carry a descriptor from a worker thread to the main
 * one.
 */
#include <robot/FlightDescriptorData.h>
#include <robot/Robot.h>

#include <dronespec/DroneSpecDatabase.h>

#include <veldratest/LogCapture.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>

#include <memory>

using namespace korv;

namespace {

// A valid time; the third argument is the validity that the units types carry beside their value.
Time ms(double value) { return Time(value, msec, true); }

// Every part the robot hands out for writing is the one its view shows.
TEST(RobotTest, EditAccessorsAreTheViewsOwnParts)
{
    Robot robot;
    // The same object seen through its read-only interface, so the right column below goes through
    // const accessors.
    const IRobot& view = robot;
    // Addresses are held as const void* so that one table takes parts of unrelated types. For a
    // series this also asks that its read-only base starts at the same address as the series
    // itself, since each pointer is converted from its own type.
    const std::pair<const void*, const void*> parts[] = {
        {robot.editFlight(), view.flight()},
        {robot.editIdentification(), view.identification()},
        {robot.editStatistics(), view.statistics()},
        {robot.editStorages(), view.storages()},
        {robot.editState(), view.state()},
        {robot.editPosition(), view.position()},
        {robot.editReferences(), view.references()},
        {robot.editCameraState(), view.cameraState()},
        {robot.editCameraImu(), view.cameraImu()},
        {robot.editCameraRange(), view.cameraRange()},
        {robot.editVideoSync(), view.videoSync()},
        {robot.editThermalFrames(), view.thermalFrames()},
        {robot.editThermalFramesInfo(), view.thermalFramesInfo()},
        {robot.editPointsOfInterest(), view.pointsOfInterest()},
        {robot.editRadiationSensor(), view.radiationSensor()},
        {robot.editRadiationLevel(), view.radiationLevel()},
        {robot.editFlightLogbook(), view.flightLogbook()},
        {robot.editState()->editAttitude(), view.state()->attitude()},
        {robot.editState()->editAltitude(), view.state()->altitude()},
        {robot.editReferences()->editAltitudeRef(), view.references()->altitudeRef()},
        {robot.editReferences()->editYawRef(), view.references()->yawRef()},
        {robot.editCameraState()->editPitch(), view.cameraState()->pitch()},
        {robot.editCameraState()->editExposure(), view.cameraState()->exposure()},
        {robot.editStorages()->editObc(), view.storages()->obc()},
        {robot.editStorages()->editCamera(), view.storages()->camera()},
        {robot.editIdentification()->editRobot(), &view.identification()->robot()},
        {robot.editIdentification()->editAvionics(), &view.identification()->avionics()},
        {robot.editIdentification()->editObc(), &view.identification()->obc()},
        {robot.editIdentification()->editCamera(), &view.identification()->camera()},
    };
    // Counts along only to name the failing row in the message, as the addresses alone tell
    // nothing.
    int index = 0;
    for (const auto& part : parts) {
        EXPECT_NE(part.first, nullptr) << "part " << index;
        EXPECT_EQ(part.first, part.second) << "part " << index;
        ++index;
    }
    // The camera's poses have no writable counterpart in the table, so only their presence is
    // checked; they are brought up to date by updateCameraPositionSource.
    EXPECT_NE(view.cameraPosition(), nullptr);
    EXPECT_NE(view.thermalFramesInfo(), nullptr);
}

TEST(RobotTest, Defaults)
{
    const Robot robot;
    EXPECT_EQ(robot.parent(), nullptr);
    EXPECT_EQ(*robot.flight(), FlightInfo());
    EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Unknown);
    EXPECT_EQ(robot.radiationSensor()->type(), 0);
    EXPECT_FALSE(robot.flightLogbook()->isComplete());
    // An offset that was not set is invalid, which differs from a valid offset of zero.
    EXPECT_FALSE(robot.videoOffset().isValid());
    EXPECT_FALSE(robot.thermalOffset().isValid());
    EXPECT_FALSE(robot.hasRadiation());
    EXPECT_FALSE(robot.cumulatedRadiationDose().isValid());
    EXPECT_FALSE(robot.hasThermalMinMax());
    // With nothing measured the range is the full span of a quint16, 0 to 65535, so
    // hasThermalMinMax is what tells the default from a measured full-scale range.
    EXPECT_EQ(robot.thermalVideoMin(), 0);
    EXPECT_EQ(robot.thermalVideoMax(), 65535);
    EXPECT_TRUE(robot.cameraImu()->isEmpty());
    EXPECT_TRUE(robot.thermalFramesInfo()->isEmpty());
    EXPECT_FALSE(robot.storages()->obc()->capacity().isValid());
    EXPECT_FALSE(robot.storages()->camera()->isAccessible());

    QObject owner;
    // No delete is needed: owner deletes its child when it goes out of scope.
    auto* owned = new Robot(&owner);
    EXPECT_EQ(owned->parent(), &owner);
}

TEST(RobotTest, WritesShowInTheViews)
{
    Robot robot;
    const IRobot& view = robot;
    const FlightInfo info(QDateTime(QDate(2026, 5, 1), QTime(10, 0)), QStringLiteral("Boiler"),
                          QStringLiteral("Flight A"), 7, Time(120, sec, true));
    *robot.editFlight() = info;
    robot.editIdentification()->setRobotType(DroneSpecType::Tarvo3);
    robot.editIdentification()->editRobot()->setSerialNumber(QStringLiteral("T3-0042"));
    robot.editStatistics()->setTotalFlightDuration(Time(36000, sec, true));
    robot.editStatistics()->setTotalFlightCount(321);
    robot.editStorages()->editObc()->setCapacity(DataSize(64, GB, true));
    *robot.editRadiationSensor() = RadiationSensor::get(4);
    robot.setVideoOffset(Time(1.5, sec, true));
    robot.setHasRadiation(true);
    robot.editRadiationLevel()->append(
        RadiationLevel(ms(1), RadiationDoseRate(2, uSvh, true), RadiationDose(0.5, uSv, true)));
    robot.editRadiationLevel()->append(
        RadiationLevel(ms(2), RadiationDoseRate(-1, uSvh, false), RadiationDose(-1, uSv, false)));

    EXPECT_EQ(*view.flight(), info);
    EXPECT_EQ(view.identification()->robotType(), DroneSpecType::Tarvo3);
    EXPECT_EQ(view.identification()->robot().serialNumber(), QStringLiteral("T3-0042"));
    // Equality works across units: the 10 without a unit has to count as seconds here, since 10 +
    // 35990 = 36000.
    EXPECT_EQ(view.statistics()->totalFlightDuration(), Time(10, nullptr, true) + Time(35990, sec, true));
    EXPECT_EQ(view.statistics()->totalFlightCount(), 321u);
    // Sizes step by 1024: 64 GB is 64 × 1024 = 65536 MB.
    EXPECT_EQ(view.storages()->obc()->capacity(), DataSize(65536, MB, true));
    EXPECT_EQ(view.radiationSensor()->type(), 4);
    EXPECT_EQ(view.videoOffset(), Time(1500, msec, true));
    EXPECT_TRUE(view.hasRadiation());
    // The last valid sample's dose; the invalid one after it is skipped.
    EXPECT_EQ(view.cumulatedRadiationDose(), RadiationDose(0.5, uSv, true));
}

TEST(RobotTest, SeriesKeepAppendOrder)
{
    Robot robot;
    // Out of time order on purpose: nothing sorts.
    const double times[] = {30, 10, 20, 10, 40};
    // The 10 occurs twice to show that an equal stamp is neither dropped nor merged.
    for (double t : times) {
        // The samples with a payload repeat their time in it, so a stamp paired with the wrong
        // values would show as well as a wrong order.
        robot.editCameraImu()->append(Imu(ms(t), QVector3D(float(t), 0, 0), QVector3D(0, 0, float(-t))));
        robot.editVideoSync()->append(VideoSync(ms(t), quint32(t)));
        robot.editReferences()->addPositionRef(Position(ms(t), QVector3D(float(t), 1, 2), QQuaternion()));
        robot.editCameraState()->editExposure()->append(TimeStampedData<Time>(ms(t), Time(t, usec, true)));
        robot.editPointsOfInterest()->append(TimeStamped(ms(t)));
    }
    ASSERT_EQ(robot.cameraImu()->size(), 5);
    ASSERT_EQ(robot.references()->positionRef()->size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(robot.cameraImu()->at(i).timeStamp(), ms(times[i]));
        EXPECT_EQ(robot.cameraImu()->at(i).gyro().x(), float(times[i]));
        EXPECT_EQ(robot.cameraImu()->at(i).acc().z(), float(-times[i]));
        EXPECT_EQ(robot.videoSync()->at(i).index(), quint32(times[i]));
        EXPECT_EQ(robot.references()->positionRef()->at(i).position().x(), float(times[i]));
        EXPECT_EQ(robot.cameraState()->exposure()->at(i).value(), Time(times[i], usec, true));
        EXPECT_EQ(robot.pointsOfInterest()->at(i).timeStamp(), ms(times[i]));
    }
    // The ends are those of the append order: first is 30 although 10 is the earliest time.
    EXPECT_EQ(robot.cameraImu()->first().timeStamp(), ms(30));
    EXPECT_EQ(robot.cameraImu()->last().timeStamp(), ms(40));
}

// One list of frame records and the range it should give. measured is the expected
// hasThermalMinMax; when it is false, min and max hold the default range.
struct ThermalRangeCase
{
    const char* name;
    QList<ThermalFrameInfo> frames;
    bool measured;
    quint16 min;
    quint16 max;
};

// The video's range spans the lowest minimum and the highest maximum,
// wherever they lie; an emptied series puts the default range back.
TEST(RobotTest, ThermalVideoRangeFromFrameRecords)
{
    // In the spread case the minimum 120 comes from the second record and the maximum 4000 from
    // the third, while the first supplies neither. The full-scale case ends on the same numbers as
    // the empty one, so only the measured flag separates them.
    const ThermalRangeCase cases[] = {
        {"none", {}, false, 0, 65535},
        {"one", {ThermalFrameInfo(ms(0), 300, 900)}, true, 300, 900},
        {"spread",
         {ThermalFrameInfo(ms(0), 500, 700), ThermalFrameInfo(ms(40), 120, 650), ThermalFrameInfo(ms(80), 400, 4000)},
         true, 120, 4000},
        {"full scale", {ThermalFrameInfo(ms(0), 0, 65535)}, true, 0, 65535},
    };
    for (const ThermalRangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Robot robot;
        // A range measured before is replaced, never merged.
        robot.editThermalFramesInfo()->append(ThermalFrameInfo(ms(0), 1, 2));
        // Leaves 1 to 2 as the measured range. If that were merged with the new records, the case
        // of 300 to 900 would come out as 1 to 900.
        robot.computeThermalVideoMinMax();
        robot.editThermalFramesInfo()->clear();
        for (const ThermalFrameInfo& frame : c.frames)
            robot.editThermalFramesInfo()->append(frame);
        robot.computeThermalVideoMinMax();
        EXPECT_EQ(robot.hasThermalMinMax(), c.measured);
        EXPECT_EQ(robot.thermalVideoMin(), c.min);
        EXPECT_EQ(robot.thermalVideoMax(), c.max);
    }
}

TEST(ImuTest, TimeStampIsRewritable)
{
    Imu imu(Time(5, usec, true), QVector3D(0.1f, 0.2f, 0.3f), QVector3D(1, 2, 9.81f));
    // The new stamp is also in another unit, nanoseconds for microseconds, so value and unit are
    // both replaced while the measurements stay.
    imu.setTimeStamp(Time(7, nsec, true));
    EXPECT_EQ(imu.timeStamp(), Time(7, nsec, true));
    // Exact comparison works because the sample keeps the same single-precision floats it was
    // given.
    EXPECT_EQ(imu.gyro().y(), 0.2f);
    EXPECT_EQ(imu.acc().z(), 9.81f);
    EXPECT_FALSE(Imu().timeStamp().isValid());
}

TEST(FlightLogbookTest, CompleteChangedOnlyOnAChange)
{
    FlightLogbook logbook;
    // The spy counts from here on, so its count after each call shows which calls signalled: 0, 1,
    // 1 and 2. A new logbook is not complete, hence the silence of the first call.
    QSignalSpy spy(&logbook, &FlightLogbook::completeChanged);
    logbook.setComplete(false);
    EXPECT_EQ(spy.count(), 0);
    logbook.setComplete(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(logbook.isComplete());
    logbook.setComplete(true);
    EXPECT_EQ(spy.count(), 1);
    logbook.setComplete(false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(logbook.isComplete());
}

TEST(FlightLogbookTest, AddsTextsAndDocumentsInOrder)
{
    FlightLogbook logbook;
    // Set up before the adds so that it is in place when the warning is logged.
    veldratest::LogCapture log;
    // An entry may come as text to be parsed or as a ready document, and its top level may be an
    // object or an array.
    EXPECT_TRUE(logbook.add(QStringLiteral("{\"uuid\": \"a\", \"number\": 1}")));
    EXPECT_TRUE(logbook.add(QJsonDocument(QJsonObject{{QStringLiteral("uuid"), QStringLiteral("b")}})));
    EXPECT_TRUE(logbook.add(QStringLiteral("[1, 2]")));
    // Text cut off in the middle and a null document are both refused: add returns false and the
    // list stays at the three entries accepted before.
    EXPECT_FALSE(logbook.add(QStringLiteral("{\"uuid\": ")));
    EXPECT_FALSE(logbook.add(QJsonDocument()));
    ASSERT_EQ(logbook.entries().size(), 3);
    EXPECT_EQ(logbook.entries().at(0).object().value(QStringLiteral("number")).toInt(), 1);
    EXPECT_EQ(logbook.entries().at(1).object().value(QStringLiteral("uuid")).toString(), QStringLiteral("b"));
    EXPECT_EQ(logbook.entries().at(2).array().size(), 2);
    // Two adds were refused, but a single warning of this wording is expected, in the library's
    // own category.
    const auto warnings = log.find(QtWarningMsg, QStringLiteral("Could not read flight logbook entry:"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().category, QStringLiteral("robot.default"));
}

TEST(StorageTest, SignalsOnlyOnAChange)
{
    Storage storage;
    // One spy for each signal, so a setter that emitted a neighbour's signal would show in the
    // counts.
    QSignalSpy capacity(&storage, &Storage::capacityChanged);
    QSignalSpy freeSpace(&storage, &Storage::freeSpaceChanged);
    QSignalSpy accessibility(&storage, &Storage::accessibilityChanged);

    storage.setCapacity(DataSize(1024, KB, true));
    storage.setCapacity(DataSize(1, MB, true)); // the same size in another unit
    storage.setFreeSpace(DataSize(10, KB, true));
    storage.setFreeSpace(DataSize(10, KB, true));
    storage.setAccessible(false); // already false
    storage.setAccessible(true);
    storage.setAccessible(true);
    // Seven calls, three changes: for each property, just the one call that altered the stored
    // value signalled.
    EXPECT_EQ(capacity.count(), 1);
    EXPECT_EQ(freeSpace.count(), 1);
    EXPECT_EQ(accessibility.count(), 1);

    storage.setCapacity(DataSize(1, MB, false)); // validity counts
    storage.setFreeSpace(DataSize(0, KB, true));
    storage.setAccessible(false);
    EXPECT_EQ(capacity.count(), 2);
    EXPECT_EQ(freeSpace.count(), 2);
    EXPECT_EQ(accessibility.count(), 2);
    EXPECT_EQ(storage.capacity(), DataSize(1, MB, false));
    // Zero kilobytes and zero bytes compare equal, as both are valid and of the same size.
    EXPECT_EQ(storage.freeSpace(), DataSize(0, Byte, true));
    EXPECT_FALSE(storage.isAccessible());
}

TEST(StorageTest, ClearCarriesItsArgument)
{
    Robot robot;
    Storage* camera = robot.storages()->editCamera(); // reachable through the read-only view
    QSignalSpy spy(camera, &Storage::clear);
    // clear is a signal, so calling it on the storage from outside only notifies whoever is
    // connected, here the spy.
    emit camera->clear(false);
    emit camera->clear(true);
    ASSERT_EQ(spy.count(), 2);
    // The first index picks the emission, the second the argument, so the order of the two calls
    // is checked as well.
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(1).at(0).toBool());
}

// A sensor type asked for and what get should answer: the type it settles on and its two
// thresholds in µSv/h.
struct SensorCase
{
    int asked;
    int type;
    double lower;
    double upper;
};

class RadiationSensorTest : public ::testing::TestWithParam<SensorCase>
{
};

TEST_P(RadiationSensorTest, Get)
{
    const SensorCase c = GetParam();
    const RadiationSensor sensor = RadiationSensor::get(c.asked);
    EXPECT_EQ(sensor.type(), c.type);
    EXPECT_EQ(sensor.lowerThreshold(), RadiationDoseRate(c.lower, uSvh, true));
    EXPECT_EQ(sensor.upperThreshold(), RadiationDoseRate(c.upper, uSvh, true));
}

// Types 0 to 4 answer as themselves; 5 and −1 lie outside and fall back to type 0 with its
// thresholds of 0.1 and 10000 µSv/h. The prefix Types makes these a suite of their own, which lets
// the plain TEST below reuse the name RadiationSensorTest without this fixture.
INSTANTIATE_TEST_SUITE_P(Types, RadiationSensorTest,
                         ::testing::Values(SensorCase{0, 0, 0.1, 10000}, SensorCase{1, 1, 0.1, 10000},
                                           SensorCase{2, 2, 1, 100000}, SensorCase{3, 3, 10, 1000000},
                                           SensorCase{4, 4, 0.05, 100000}, SensorCase{5, 0, 0.1, 10000},
                                           SensorCase{-1, 0, 0.1, 10000}));

TEST(RadiationSensorTest, DefaultIsTypeZero)
{
    EXPECT_EQ(RadiationSensor(), RadiationSensor::get(0));
    RadiationSensor sensor;
    // A sensor is replaced whole by assignment; the robot tests do the same through
    // editRadiationSensor.
    sensor = RadiationSensor::get(4);
    EXPECT_EQ(sensor.type(), 4);
}

TEST(IdentificationTest, AssignmentReplacesTypeAndEveryComponent)
{
    QObject owner;
    // The target starts with a parent and with values in two components, so the test can tell what
    // assignment replaces from what it leaves alone.
    Identification target(DroneSpecType::Tarvo3, &owner);
    target.editRobot()->setSerialNumber(QStringLiteral("old"));
    target.editCamera()->setModel(QStringLiteral("old camera"));

    Identification source; // Unknown, no parent
    source.setRobotType(DroneSpecType::Tarvo2);
    source.editRobot()->setSerialNumber(QStringLiteral("R-1"));
    source.editRobot()->setFirmwareVersion(QStringLiteral("4.2.0"));
    source.editAvionics()->setHardwareRevision(QStringLiteral("B"));
    source.editObc()->setModel(QStringLiteral("obc"));
    EXPECT_EQ(source.parent(), nullptr);
    EXPECT_EQ(source.robotType(), DroneSpecType::Tarvo2);

    // Assignment copies the type and the four components but not the parent: target stays a child
    // of owner, since ownership belongs to the object and not to its value.
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.parent(), &owner);
    EXPECT_EQ(target.robotType(), DroneSpecType::Tarvo2);
    EXPECT_EQ(target.robot().serialNumber(), QStringLiteral("R-1"));
    EXPECT_EQ(target.robot().firmwareVersion(), QStringLiteral("4.2.0"));
    EXPECT_EQ(target.avionics().hardwareRevision(), QStringLiteral("B"));
    EXPECT_EQ(target.obc().model(), QStringLiteral("obc"));
    EXPECT_EQ(target.camera(), Component()); // replaced, not merged

    // A copy-constructed identification likewise takes values only and starts without a parent, so
    // whoever makes it owns it.
    const Identification copied(target);
    EXPECT_EQ(copied, target);
    EXPECT_EQ(copied.parent(), nullptr);

    // Through the robot: the identification is replaced whole.
    Robot robot;
    // Given a camera serial number that source does not have, so a merge instead of a replacement
    // would break the equality below.
    robot.editIdentification()->editCamera()->setSerialNumber(QStringLiteral("cam"));
    *robot.editIdentification() = source;
    EXPECT_EQ(*robot.identification(), source);
    // The robot must still be the parent after the assignment, or the identification would no
    // longer move between threads or die with it.
    EXPECT_EQ(robot.identification()->parent(), &robot);
}

class CameraPositionTest : public ::testing::Test
{
protected:
    // Runs after each test of this fixture, also when an assertion ended it early, so that the
    // shared database does not outlive the test that used it.
    void TearDown() override { DroneSpecDatabase::destroy(); }
};

// The camera's pose is the drone's position plus the camera's place on the model, turned by the
// drone's orientation. The numbers below put Tarvo3's camera at (0.3, 0, −0.02) m: the unturned
// pose (1, 2, 3) gives (1.3, 2, 2.98), and the one turned by 90° at (0, 0, 10) gives (0, 0.3,
// 9.98).
TEST_F(CameraPositionTest, DronePosesMovedByTheCameraPlace)
{
    Robot robot;
    const QQuaternion yaw90 = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    robot.editPosition()->append(Position(ms(1), QVector3D(1, 2, 3), QQuaternion()));
    robot.editPosition()->append(Position(ms(2), QVector3D(0, 0, 10), yaw90));

    // Unknown model: the camera is at the drone's position.
    robot.updateCameraPositionSource();
    ASSERT_EQ(robot.cameraPosition()->size(), 2);
    EXPECT_EQ(robot.cameraPosition()->at(0), robot.position()->at(0));
    EXPECT_EQ(robot.cameraPosition()->at(1), robot.position()->at(1));

    robot.editIdentification()->setRobotType(DroneSpecType::Tarvo3);
    // Nothing changes until the source is updated.
    EXPECT_EQ(robot.cameraPosition()->at(0), robot.position()->at(0));
    robot.updateCameraPositionSource();
    ASSERT_EQ(robot.cameraPosition()->size(), 2);
    const Position first = robot.cameraPosition()->at(0);
    EXPECT_EQ(first.timeStamp(), ms(1));
    EXPECT_FLOAT_EQ(first.position().x(), 1.3f);
    EXPECT_FLOAT_EQ(first.position().y(), 2.0f);
    EXPECT_FLOAT_EQ(first.position().z(), 2.98f);
    const Position second = robot.cameraPosition()->at(1);
    // Turned 90° about z: the camera 0.3 m ahead along x is now along y.
    EXPECT_NEAR(second.position().x(), 0.0f, 1e-6);
    EXPECT_NEAR(second.position().y(), 0.3f, 1e-6);
    EXPECT_NEAR(second.position().z(), 9.98f, 1e-6);
    // Only the position is moved: the camera pose keeps the drone's orientation.
    EXPECT_EQ(second.orientation(), yaw90);

    // Tarvo2's camera sits at the drone's reference point.
    robot.editIdentification()->setRobotType(DroneSpecType::Tarvo2);
    // Coming from Tarvo3, this update also shows that the earlier offset does not linger.
    robot.updateCameraPositionSource();
    EXPECT_EQ(robot.cameraPosition()->at(1), robot.position()->at(1));
}

// Fills every part of a robot with a few distinct values.
void fill(Robot& robot, int n)
{
    *robot.editFlight() = FlightInfo(QDateTime(QDate(2026, 1, 2), QTime(3, 4)), QStringLiteral("mission"),
                                     QStringLiteral("flight"), 3, Time(n, sec, true));
    robot.editIdentification()->setRobotType(DroneSpecType::Tarvo3);
    // n goes into the serial number, the flight count and the lengths of the series, so robots
    // filled with different n do not compare equal.
    robot.editIdentification()->editRobot()->setSerialNumber(QStringLiteral("R%1").arg(n));
    robot.editIdentification()->editAvionics()->setFirmwareVersion(QStringLiteral("1.2.3"));
    robot.editIdentification()->editObc()->setHardwareRevision(QStringLiteral("C"));
    robot.editIdentification()->editCamera()->setModel(QStringLiteral("Xacti"));
    robot.editStatistics()->setTotalFlightDuration(Time(1000, sec, true));
    robot.editStatistics()->setTotalFlightCount(n);
    robot.editStorages()->editObc()->setCapacity(DataSize(64, GB, true));
    robot.editStorages()->editObc()->setFreeSpace(DataSize(n, GB, true));
    robot.editStorages()->editCamera()->setAccessible(true);
    *robot.editRadiationSensor() = RadiationSensor::get(2);
    robot.setVideoOffset(Time(2.5, sec, true));
    robot.setHasRadiation(true);
    robot.editFlightLogbook()->add(QStringLiteral("{\"flight\": %1}").arg(n));
    robot.editFlightLogbook()->setComplete(true);
    // One image is reused for the frames. Filling it detaches it from the copies already stored,
    // so each frame keeps the pixel value of its own i.
    QImage image(160, 120, QImage::Format_RGB16);
    for (int i = 0; i < n; ++i) {
        // Samples lie 10 ms apart from 0, so n = 25 ends at 240 ms.
        const Time t = ms(i * 10);
        robot.editState()->editAttitude()->append(
            Attitude(t, Angle(i, deg, true), Angle(-i, deg, true), Angle(i * 2, deg, true)));
        robot.editState()->editAltitude()->append(Altitude(t, Length(i, m, true)));
        robot.editPosition()->append(Position(t, QVector3D(i, i, i), QQuaternion(1, 0, 0, 0)));
        robot.editReferences()->editAltitudeRef()->append(TimeStampedData<Length>(t, Length(i, m, true)));
        robot.editReferences()->editYawRef()->append(TimeStampedData<Angle>(t, Angle(i, deg, true)));
        robot.editReferences()->addPositionRef(Position(t, QVector3D(i, 0, 0), QQuaternion()));
        robot.editCameraState()->editPitch()->append(TimeStampedData<Angle>(t, Angle(-i, deg, true)));
        robot.editCameraState()->editExposure()->append(TimeStampedData<Time>(t, Time(i, usec, true)));
        robot.editCameraImu()->append(Imu(t, QVector3D(i, 0, 0), QVector3D(0, 0, 9.81f)));
        // The last argument cycles through the four accuracy classes, 0 to 3.
        robot.editCameraRange()->append(CameraRange(t, Length(i, mm, true), Length(1, mm, true), i % 4));
        robot.editVideoSync()->append(VideoSync(t, i));
        image.fill(i);
        robot.editThermalFrames()->append(VideoFrame(t, i, image));
        robot.editPointsOfInterest()->append(TimeStamped(t));
        // The accumulated dose grows by 0.1 µSv a record, so the last one, which gives the
        // cumulated dose, is about 2.4 µSv for n = 25.
        robot.editRadiationLevel()->append(
            RadiationLevel(t, RadiationDoseRate(i, uSvh, true), RadiationDose(i * 0.1, uSv, true)));
    }
    // Has to follow the setting of the robot type, because a new type has no effect on the camera
    // poses until this call.
    robot.updateCameraPositionSource();
}

// True when both series hold equal samples in the same order. The sizes are compared first, so the
// loop cannot index past the end of the shorter one. It asks the sample type for nothing but
// operator==, and two empty series are equal.
template <typename T>
bool sameSeries(const TimeData<T>* a, const TimeData<T>* b)
{
    if (a->size() != b->size())
        return false;
    for (int i = 0; i < a->size(); ++i) {
        if (!(a->at(i) == b->at(i)))
            return false;
    }
    return true;
}

// The counterpart for bare TimeStamped samples such as the points of interest, which it compares
// through their stamps.
bool sameTimes(const TimeData<TimeStamped>* a, const TimeData<TimeStamped>* b)
{
    if (a->size() != b->size())
        return false;
    for (int i = 0; i < a->size(); ++i) {
        if (a->at(i).timeStamp() != b->at(i).timeStamp())
            return false;
    }
    return true;
}

// Every value and series of two robots is equal.
::testing::AssertionResult sameRobot(const IRobot& a, const IRobot& b)
{
    // The comparisons all run while the table is built; the loop then only picks the first that
    // failed. The storages are compared value by value because Storage has no equality of its own.
    // A part added to the robot needs a row here, or the copy and thread tests will not notice
    // when it is lost.
    const std::pair<bool, const char*> checks[] = {
        {*a.flight() == *b.flight(), "flight"},
        {*a.identification() == *b.identification(), "identification"},
        {*a.statistics() == *b.statistics(), "statistics"},
        {a.storages()->obc()->capacity() == b.storages()->obc()->capacity()
             && a.storages()->obc()->freeSpace() == b.storages()->obc()->freeSpace()
             && a.storages()->obc()->isAccessible() == b.storages()->obc()->isAccessible()
             && a.storages()->camera()->capacity() == b.storages()->camera()->capacity()
             && a.storages()->camera()->freeSpace() == b.storages()->camera()->freeSpace()
             && a.storages()->camera()->isAccessible() == b.storages()->camera()->isAccessible(),
         "storages"},
        {sameSeries(a.state()->attitude(), b.state()->attitude()), "attitude"},
        {sameSeries(a.state()->altitude(), b.state()->altitude()), "altitude"},
        {sameSeries(a.position(), b.position()), "position"},
        {sameSeries(a.references()->altitudeRef(), b.references()->altitudeRef()), "altitude reference"},
        {sameSeries(a.references()->yawRef(), b.references()->yawRef()), "yaw reference"},
        {sameSeries(a.references()->positionRef(), b.references()->positionRef()), "position reference"},
        {sameSeries(a.cameraState()->pitch(), b.cameraState()->pitch()), "camera pitch"},
        {sameSeries(a.cameraState()->exposure(), b.cameraState()->exposure()), "exposure"},
        {sameSeries(a.cameraPosition(), b.cameraPosition()), "camera position"},
        {sameSeries(a.cameraRange(), b.cameraRange()), "camera range"},
        {sameSeries(a.cameraImu(), b.cameraImu()), "camera IMU"},
        {sameSeries(a.videoSync(), b.videoSync()), "video sync"},
        {sameSeries(a.thermalFrames(), b.thermalFrames()), "thermal frames"},
        {sameSeries(a.thermalFramesInfo(), b.thermalFramesInfo()), "thermal frames info"},
        {a.hasThermalMinMax() == b.hasThermalMinMax() && a.thermalVideoMin() == b.thermalVideoMin()
             && a.thermalVideoMax() == b.thermalVideoMax(),
         "thermal range"},
        {a.videoOffset() == b.videoOffset(), "video offset"},
        {a.thermalOffset() == b.thermalOffset(), "thermal offset"},
        {sameTimes(a.pointsOfInterest(), b.pointsOfInterest()), "points of interest"},
        {*a.radiationSensor() == *b.radiationSensor(), "radiation sensor"},
        {sameSeries(a.radiationLevel(), b.radiationLevel()), "radiation level"},
        {a.hasRadiation() == b.hasRadiation(), "has radiation"},
        {a.cumulatedRadiationDose() == b.cumulatedRadiationDose(), "cumulated dose"},
        {a.flightLogbook()->entries() == b.flightLogbook()->entries()
             && a.flightLogbook()->isComplete() == b.flightLogbook()->isComplete(),
         "flight logbook"},
    };
    for (const auto& check : checks) {
        // Naming the part is what the AssertionResult is for: a failing EXPECT_TRUE then prints,
        // for example, "yaw reference differs".
        if (!check.first)
            return ::testing::AssertionFailure() << check.second << " differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(RobotCopyTest, CopyIsCompleteAndWithoutParent)
{
    QObject owner;
    // Has a parent on purpose, to show that the copy does not take it over.
    auto* source = new Robot(&owner);
    fill(*source, 25);
    // copy returns a robot the caller owns. As it has no parent, the unique_ptr is its sole owner
    // and nothing deletes it twice.
    std::unique_ptr<Robot> copy(source->copy());
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(sameRobot(*copy, *source));
    // The copy's parts are its own children, not those of the source, so they live, move and die
    // with the copy.
    EXPECT_EQ(copy->identification()->parent(), copy.get());
    EXPECT_EQ(copy->flightLogbook()->parent(), copy.get());
    EXPECT_EQ(copy->storages()->obc()->parent(), copy.get());
    EXPECT_NE(copy->storages()->obc(), source->storages()->obc());

    // Through the interface as well.
    std::unique_ptr<IRobot> viaInterface(static_cast<const IRobot*>(source)->copy());
    // A call through IRobot must give as full a copy as one through the concrete class.
    EXPECT_TRUE(sameRobot(*viaInterface, *source));
}

// Changes every part of a robot.
void change(Robot& robot)
{
    *robot.editFlight() = FlightInfo();
    robot.editIdentification()->editRobot()->setSerialNumber(QStringLiteral("changed"));
    robot.editStatistics()->setTotalFlightCount(0);
    robot.editStorages()->editObc()->setFreeSpace(DataSize(1, Byte, true));
    robot.editStorages()->editCamera()->setAccessible(false);
    // A series is changed by appending a default sample or by clearing it; either way the length
    // of a filled series differs afterwards, which sameSeries notices first.
    robot.editState()->editAttitude()->append(Attitude());
    robot.editState()->editAltitude()->clear();
    robot.editPosition()->append(Position());
    robot.editReferences()->editAltitudeRef()->clear();
    robot.editReferences()->editYawRef()->append(TimeStampedData<Angle>());
    robot.editReferences()->addPositionRef(Position());
    robot.editCameraState()->editPitch()->clear();
    robot.editCameraState()->editExposure()->append(TimeStampedData<Time>());
    robot.editCameraImu()->clear();
    robot.editCameraRange()->append(CameraRange());
    robot.editVideoSync()->append(VideoSync());
    robot.editThermalFrames()->clear();
    robot.editPointsOfInterest()->append(TimeStamped());
    *robot.editRadiationSensor() = RadiationSensor::get(4);
    // Valid and last in the series, so the cumulated dose changes as well, to 99 µSv.
    robot.editRadiationLevel()->append(
        RadiationLevel(ms(1e6), RadiationDoseRate(1, uSvh, true), RadiationDose(99, uSv, true)));
    robot.setHasRadiation(false);
    robot.setVideoOffset(Time());
    robot.editFlightLogbook()->add(QStringLiteral("{}"));
    robot.editFlightLogbook()->setComplete(false);
    robot.updateCameraPositionSource();
}

TEST(RobotCopyTest, CopyIsIndependentOfItsSource)
{
    Robot source;
    fill(source, 12);
    std::unique_ptr<Robot> reference(source.copy()); // what both looked like

    std::unique_ptr<Robot> copy(source.copy());
    change(*copy);
    // Guards the test itself: if change did nothing, the checks around it would pass without
    // proving anything.
    EXPECT_FALSE(sameRobot(*copy, source));
    EXPECT_TRUE(sameRobot(source, *reference)) << "changing the copy changed the source";

    // Taken before the source is changed. Afterwards the source no longer shows what it held, so
    // the comparison is with reference.
    std::unique_ptr<Robot> second(source.copy());
    change(source);
    EXPECT_TRUE(sameRobot(*second, *reference)) << "changing the source changed the copy";

    // A thermal image changed in place through a sample of the source does
    // not reach the copy either.
    std::unique_ptr<Robot> third(reference->copy());
    VideoFrame frame = reference->thermalFrames()->at(0);
    QImage image = frame.image();
    // Filling detaches image from the pixels it shares with frame, so the altered picture exists
    // only in this local until it is appended below.
    image.fill(0xffff);
    reference->editThermalFrames()->clear();
    reference->editThermalFrames()->append(VideoFrame(frame.timeStamp(), frame.frameId(), image));
    // The first frame was filled with 0, black in this format, while the new image is 0xffff,
    // white; the copy must still have the black one.
    EXPECT_NE(third->thermalFrames()->at(0).image().pixel(0, 0), image.pixel(0, 0));
}

TEST(RobotCopyTest, StorageAndLogbookConnectionsAreNotCopied)
{
    Robot source;
    // The spies watch the source's objects. Both values set on the copy are real changes and make
    // the copy's own objects signal, so a count of 0 shows that the two robots have separate parts
    // and that the spies' connections did not come along.
    QSignalSpy completed(source.flightLogbook(), &FlightLogbook::completeChanged);
    QSignalSpy capacity(source.storages()->obc(), &Storage::capacityChanged);
    std::unique_ptr<Robot> copy(source.copy());
    copy->editFlightLogbook()->setComplete(true);
    copy->editStorages()->editObc()->setCapacity(DataSize(1, GB, true));
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(capacity.count(), 0);
}

TEST(RobotThreadTest, BuiltOnAWorkerAndReadOnTheMainThread)
{
    QThread* mainThread = QThread::currentThread();
    Robot* built = nullptr;
    // The robot is made without a parent because Qt moves only parentless objects between threads,
    // and moveToThread is called on the worker because an object can only be pushed away from the
    // thread it lives in. The pointer is handed over last, when the move is done.
    std::unique_ptr<QThread> worker(QThread::create([&built, mainThread] {
        auto* robot = new Robot;
        fill(*robot, 50);
        robot->moveToThread(mainThread);
        built = robot;
    }));
    worker->start();
    // The wait also orders the two threads: built is written before the worker ends and read after
    // it, so it needs no lock.
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_NE(built, nullptr);
    std::unique_ptr<Robot> robot(built);

    EXPECT_EQ(robot->thread(), mainThread);
    // Children follow their parent in moveToThread, so these checks depend on the parts being
    // children of the robot.
    EXPECT_EQ(robot->identification()->thread(), mainThread);
    EXPECT_EQ(robot->flightLogbook()->thread(), mainThread);
    EXPECT_EQ(robot->storages()->obc()->thread(), mainThread);
    EXPECT_EQ(robot->storages()->camera()->thread(), mainThread);

    // Built on this thread with the same n, so equality shows that neither the worker nor the move
    // altered the contents.
    Robot expected;
    fill(expected, 50);
    EXPECT_TRUE(sameRobot(*robot, expected));

    // Signals of the moved parts are delivered on the main thread.
    QSignalSpy spy(robot->flightLogbook(), &FlightLogbook::completeChanged);
    // fill left the logbook complete, so this is a change and signals once.
    robot->editFlightLogbook()->setComplete(false);
    EXPECT_EQ(spy.count(), 1);
}

// Emits a flight descriptor from whatever thread it is called on.
class FlightSender : public QObject
{
    Q_OBJECT
signals:
    // The type is written with its namespace because the connection below matches signal and slot
    // by their text.
    void found(korv::FlightDescriptorData flight);
};

class FlightReceiver : public QObject
{
    Q_OBJECT
public slots:
    void take(korv::FlightDescriptorData flight)
    {
        received = flight;
        thread = QThread::currentThread();
    }

public:
    korv::FlightDescriptorData received;
    QThread* thread = nullptr;
};

// A queued connection copies its arguments into an event, so Qt must know the type by the name
// used in the signature. The test checks the name first, then sends a descriptor from a worker to
// this thread.
TEST(FlightDescriptorDataTest, TravelsThroughQueuedSignalsByName)
{
    EXPECT_EQ(QMetaType::fromName("korv::FlightDescriptorData"), QMetaType::fromType<FlightDescriptorData>());
    FlightDescriptorData data;
    data.setObcBagFilePath(QStringLiteral("/flights/a/obc.bag"));
    data.setLidarMetadataFilesPaths({QStringLiteral("/flights/a/lidar0.json"), QStringLiteral("/flights/a/lidar1.json")});
    EXPECT_EQ(QVariant::fromValue(data).value<FlightDescriptorData>(), data);
    // Without this check, an equality that held for any two descriptors would let the others pass.
    EXPECT_NE(FlightDescriptorData(), data);

    FlightSender sender;
    FlightReceiver receiver;
    // A connection made with SIGNAL and SLOT is resolved at run time and converts to false on a
    // mismatch, hence the assertion. With the pointer syntax the compiler would check the types
    // and the name would not be tested.
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(found(korv::FlightDescriptorData)), &receiver,
                                 SLOT(take(korv::FlightDescriptorData)), Qt::QueuedConnection));
    // data is captured by value, so the worker emits its own copy. A direct connection would run
    // the slot on the worker.
    std::unique_ptr<QThread> worker(QThread::create([&sender, data] { emit sender.found(data); }));
    worker->start();
    // Once the worker has ended, the event has been posted; the slot runs only when processEvents
    // delivers it on this thread, where the receiver lives.
    ASSERT_TRUE(worker->wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received, data);
    EXPECT_EQ(receiver.thread, QThread::currentThread());
}

// Copies share their data until one changes: a change, through any setter
// or the drone's identification, shows in that copy alone; empty descriptors
// share one empty data and stay empty when one of them is given something.
TEST(FlightDescriptorDataTest, CopiesAreIndependentOnceChanged)
{
    FlightDescriptorData original(QStringLiteral("u1"));
    // The outer editRobot gives the drone's identification, the inner one the robot component
    // within it.
    original.editRobot()->editRobot()->setSerialNumber(QStringLiteral("T3-0001"));
    original.setVideoFilesPaths({QStringLiteral("/flights/a/v0.mp4")});
    const FlightDescriptorData kept = original;

    FlightDescriptorData copy = original;
    // The change goes in through a nested object, so the descriptor has to separate from the
    // shared data by the time it hands out the pointer.
    copy.editRobot()->editRobot()->setSerialNumber(QStringLiteral("T3-0002"));
    copy.setMission(QStringLiteral("Site"), QStringLiteral("Flight"), 3, QDateTime());
    copy.setVideoFilesPaths({});
    // kept was taken from original and may still share its data, so a change leaking from copy
    // could alter both alike and leave them equal. The values checked next rule that out.
    EXPECT_EQ(original, kept);
    EXPECT_EQ(original.robot().robot().serialNumber(), QStringLiteral("T3-0001"));
    EXPECT_EQ(original.videoFilesPaths().size(), 1);
    EXPECT_TRUE(original.inspectionName().isEmpty());
    EXPECT_EQ(copy.robot().robot().serialNumber(), QStringLiteral("T3-0002"));
    EXPECT_EQ(copy.flightNumber(), 3);

    FlightDescriptorData first;
    FlightDescriptorData second;
    // Both start from the shared empty data. If first wrote into it in place, second and even a
    // descriptor created later would show its changes, which is why a fresh one is checked at the
    // end.
    first.setUuid(QStringLiteral("u2"));
    first.editRobot()->setRobotType(DroneSpecType::Tarvo2);
    EXPECT_EQ(second, FlightDescriptorData());
    EXPECT_TRUE(second.uuid().isEmpty());
    EXPECT_EQ(second.robot().robotType(), DroneSpecType::Unknown);
    EXPECT_EQ(FlightDescriptorData().robot().robotType(), DroneSpecType::Unknown);
}

} // namespace

#include "RobotTest.moc"
