// The protocol feed: every message it listens to, sent by the drone's own
// families, framed, decoded and dispatched into an endpoint as on the wire.

#include "DroneSide.h"

#include <connection/KelnetEndpoint.h>
#include <robot/FlightLogbook.h>
#include <robot/Robot.h>
#include <robot/Storage.h>
#include <telemetryfeed/KelnetFeed.h>

#include <QMetaMethod>

#include <gtest/gtest.h>

using feedtest::DroneSide;
using namespace korv;

namespace {

// Counts the messages of one type logged while it lives.
class LogCounter
{
public:
    // Installing a handler returns the one it replaces, which is kept so that the destructor can
    // put it back. The count restarts at zero for each counter.
    explicit LogCounter(QtMsgType type) : m_previous(qInstallMessageHandler(&LogCounter::handle))
    {
        s_type = type;
        s_count = 0;
    }
    ~LogCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Matching and other messages alike stop here: nothing is passed on to the previous handler,
    // so no log output appears while a counter lives.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString&)
    {
        if (type == s_type)
            ++s_count;
    }
    // The handler is a plain function without a context pointer, so type and count must be static.
    // Two counters alive at once would share them, and the later one would reset the earlier.
    static inline QtMsgType s_type = QtDebugMsg;
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

// Republishes the feed's helpers as public names so a test can call them directly, and inherits
// the constructor so the feed is built as usual.
class TestableFeed : public KelnetFeed
{
public:
    using KelnetFeed::extractComponent;
    using KelnetFeed::extractRobotModel;
    using KelnetFeed::KelnetFeed;
    using KelnetFeed::time;
};

// Joins a simulated drone to a real endpoint. A message sent by a drone family is framed, decoded
// and handed to the endpoint's dispatcher, and the feed writes the result into the robot. All of
// it runs on one thread through direct calls, so a test can check the robot right after sending,
// without an event loop.
class ProtocolFeed : public ::testing::Test
{
protected:
    ProtocolFeed()
    {
        QObject::connect(&drone.framer, &kelnetqt::Wrapper::sendBytes, &decoder, &kelnetqt::Wrapper::bytesReceived);
        // The packet travels by non-const reference, which suits a direct call on the same thread
        // but could not be queued to another one.
        QObject::connect(&decoder, &kelnetqt::Wrapper::packetReceived, endpoint.dispatcher(),
                         [this](kelnetqt::Packet& packet) { endpoint.dispatcher()->packetInput(packet); });
    }

    // The expected times are built in microseconds because that is the unit DroneSide::at stamps
    // into a header.
    static Time us(double value) { return Time(value, usec, true); }

    DroneSide drone;
    kelnetqt::Wrapper decoder;
    KelnetEndpoint endpoint;
    Robot robot;
    // Declared last because it takes pointers to the robot and the endpoint: members are built in
    // this order and destroyed in reverse, so both outlive the feed.
    TestableFeed feed{&robot, &endpoint};
};

// A status with just the invalid flag set. Tests use it to tell the messages that keep bad data
// from those that drop it.
qual::Status badStatus()
{
    qual::Status status;
    status.setInvalid(true);
    return status;
}

} // namespace

TEST_F(ProtocolFeed, CameraMessages)
{
    cam::CameraState state;
    // Of the many arguments two are checked: 500 comes back as the exposure in microseconds and
    // -30 as the pitch in degrees, both at the header's time of 1000.
    state = cam::CameraState(cam::VideoOutputMode(), cam::ExposureMode(), 100, 500, cam::WhiteBalanceMode(), 0, 0, -30,
                             cam::Ev(), cam::CameraStatus(), cam::CameraErrors(), 0, cam::ResolutionMode(), 0, 0, 0, 0,
                             0, cam::ImageOrientation());
    drone.camera.sendCameraState(state, DroneSide::Stamped, DroneSide::at(1000));
    drone.camera.sendVideoFrameSync(cam::VideoFrameSync(7, 99), DroneSide::Stamped, DroneSide::at(2000));
    // The offset is checked after each rejected send, so a wrongly accepted 0 or -5 cannot be
    // hidden by the valid 250 that follows.
    drone.camera.sendVideoOffset(cam::VideoOffset(0), DroneSide::Stamped, DroneSide::at(3000));
    EXPECT_FALSE(robot.videoOffset().isValid()) << "an offset of 0 is ignored";
    drone.camera.sendVideoOffset(cam::VideoOffset(-5), DroneSide::Stamped, DroneSide::at(3000));
    EXPECT_FALSE(robot.videoOffset().isValid()) << "a negative offset is ignored";
    drone.camera.sendVideoOffset(cam::VideoOffset(250), DroneSide::Stamped, DroneSide::at(3000));

    ASSERT_EQ(robot.cameraState()->pitch()->size(), 1);
    EXPECT_EQ(robot.cameraState()->pitch()->at(0), TimeStampedData<Angle>(us(1000), Angle(-30, deg, true)));
    ASSERT_EQ(robot.cameraState()->exposure()->size(), 1);
    EXPECT_EQ(robot.cameraState()->exposure()->at(0), TimeStampedData<Time>(us(1000), us(500)));
    ASSERT_EQ(robot.videoSync()->size(), 1);
    // The frame number 7 is paired with the header's time of 2000; the message's second value, 99,
    // does not show up in the result.
    EXPECT_EQ(robot.videoSync()->at(0), VideoSync(us(2000), 7));
    EXPECT_EQ(robot.videoOffset(), us(250));
}

TEST_F(ProtocolFeed, ImuCarriesItsOwnTime)
{
    // The first vector is marked bad, yet the sample must still arrive with its values. The
    // expected Imu takes the two vectors in the opposite order to the message: (4, 5, 6) comes
    // before (1, 2, 3).
    const sens::Imu imu(qual::Vector3(1, 2, 3, badStatus()), qual::Vector3(4, 5, 6, qual::Status()), 777, 20);
    drone.sensors.sendCameraImu(imu, DroneSide::NoTimestamp);
    // The header says 5000 but the expected time stays 777, so the message's own time wins whether
    // or not the header has one.
    drone.sensors.sendCameraImu(imu, DroneSide::Stamped, DroneSide::at(5000));
    ASSERT_EQ(robot.cameraImu()->size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(robot.cameraImu()->at(i), Imu(us(777), QVector3D(4, 5, 6), QVector3D(1, 2, 3))) << i;
}

TEST_F(ProtocolFeed, PointsOfInterestOnEachIncrease)
{
    // The counters 0, 2, 2, 5 go out at 100, 200, 300 and 400. The initial 0 and the repeated 2
    // add nothing; the rises at 200 and 400 add one point each, even though the counter jumps by 2
    // and by 3.
    int t = 0;
    for (quint16 counter : {0, 2, 2, 5})
        drone.survey.sendPoiCounter(surv::PoiCounter(counter), DroneSide::Stamped, DroneSide::at(++t * 100));
    ASSERT_EQ(robot.pointsOfInterest()->size(), 2);
    EXPECT_EQ(robot.pointsOfInterest()->at(0).timeStamp(), us(200));
    EXPECT_EQ(robot.pointsOfInterest()->at(1).timeStamp(), us(400));
}

TEST_F(ProtocolFeed, ObstaclesKeepBadDistances)
{
    // A good distance gets accuracy 3 and a bad one 0. The bad sample stays in the list with its
    // 4.0 m, so a reader of the ranges must look at the accuracy before using the length.
    drone.survey.sendObstacles(surv::Obstacles(qual::FloatValue(2.5f, qual::Status())), DroneSide::Stamped,
                               DroneSide::at(10));
    drone.survey.sendObstacles(surv::Obstacles(qual::FloatValue(4.0f, badStatus())), DroneSide::NoTimestamp);
    ASSERT_EQ(robot.cameraRange()->size(), 2);
    EXPECT_EQ(robot.cameraRange()->at(0), CameraRange(us(10), Length(2.5, m, true), Length(), 3));
    EXPECT_EQ(robot.cameraRange()->at(1), CameraRange(Time(), Length(4.0, m, true), Length(), 0));
    EXPECT_FALSE(robot.cameraRange()->at(1).timeStamp().isValid()) << "no header timestamp gives an invalid time";
}

TEST_F(ProtocolFeed, StateAndReferences)
{
    // Bad status is treated differently by kind. Attitude and position are stored in spite of it,
    // while the references at 4, 6, 8 and 9 are dropped. Each message has its own timestamp, so
    // the times that remain show which ones got through.
    drone.state.sendAttitude(qual::Orientation(1, 2, 3, badStatus()), DroneSide::Stamped, DroneSide::at(1));
    drone.state.sendPosition(qual::Vector3(7, 8, 9, badStatus()), DroneSide::Stamped, DroneSide::at(2));
    drone.state.sendAltitudeReference(qual::FloatValue(12, qual::Status()), DroneSide::Stamped, DroneSide::at(3));
    drone.state.sendAltitudeReference(qual::FloatValue(13, badStatus()), DroneSide::Stamped, DroneSide::at(4));
    drone.state.sendHeadingReference(qual::FloatValue(90, qual::Status()), DroneSide::Stamped, DroneSide::at(5));
    drone.state.sendHeadingReference(qual::FloatValue(91, badStatus()), DroneSide::Stamped, DroneSide::at(6));
    const qual::Vector3 position(1, 2, 3, qual::Status());
    drone.state.sendMapReference(st::MapReference(position, qual::Quaternion(1, 0, 0, 0, qual::Status())),
                                 DroneSide::Stamped, DroneSide::at(7));
    // The two bad map references fail in one part each, first the quaternion and then the
    // position, which proves that both statuses are checked.
    drone.state.sendMapReference(st::MapReference(position, qual::Quaternion(1, 0, 0, 0, badStatus())),
                                 DroneSide::Stamped, DroneSide::at(8));
    drone.state.sendMapReference(st::MapReference(qual::Vector3(1, 2, 3, badStatus()),
                                                  qual::Quaternion(1, 0, 0, 0, qual::Status())),
                                 DroneSide::Stamped, DroneSide::at(9));

    ASSERT_EQ(robot.state()->attitude()->size(), 1);
    EXPECT_EQ(robot.state()->attitude()->at(0),
              Attitude(us(1), Angle(1, deg, true), Angle(2, deg, true), Angle(3, deg, true)));
    ASSERT_EQ(robot.state()->altitude()->size(), 1);
    // The altitude is the third component of the position: (7, 8, 9) gives 9 m, with the sign
    // unchanged.
    EXPECT_EQ(robot.state()->altitude()->at(0), Altitude(us(2), Length(9, m, true)));
    ASSERT_EQ(robot.references()->altitudeRef()->size(), 1);
    EXPECT_EQ(robot.references()->altitudeRef()->at(0), TimeStampedData<Length>(us(3), Length(12, m, true)));
    ASSERT_EQ(robot.references()->yawRef()->size(), 1);
    EXPECT_EQ(robot.references()->yawRef()->at(0), TimeStampedData<Angle>(us(5), Angle(90, deg, true)));
    ASSERT_EQ(robot.references()->positionRef()->size(), 1) << "a bad quaternion or position adds nothing";
    EXPECT_EQ(robot.references()->positionRef()->at(0),
              Position(us(7), QVector3D(1, 2, 3), QQuaternion(1, 0, 0, 0)));
}

TEST_F(ProtocolFeed, Identification)
{
    // Builds device information that differs in component and serial number alone, so the serial
    // number shows where each message ended up.
    const auto info = [](id::Component::Value component, const QString& serial) {
        return id::DeviceInfo(id::Device(id::Component(component), 0), QString("model"), QString("1.2"), serial,
                              QString("B"));
    };
    drone.identification.sendRobot(id::Robot(id::RobotModel(id::RobotModel::Tarvo2), info(id::Component::Robot, "R-1"),
                                             {}, QString("nick"), 0),
                                   DroneSide::Stamped, DroneSide::at(1));
    EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Tarvo2);
    EXPECT_EQ(robot.identification()->robot().serialNumber(), "R-1");
    EXPECT_EQ(robot.identification()->robot().firmwareVersion(), "1.2");
    EXPECT_EQ(robot.identification()->robot().hardwareRevision(), "B");
    EXPECT_EQ(robot.identification()->robot().model(), "model");

    // Three of these components have a place in the identification. The lidar has none, and its
    // serial number must not overwrite that of the robot, which is checked last.
    for (auto [component, serial] : {std::pair{id::Component::Avionics, "A-1"}, {id::Component::OnBoardComputer, "O-1"},
                                     {id::Component::Camera, "C-1"}, {id::Component::Lidar, "L-1"}})
        drone.identification.sendDeviceInfo(info(component, serial), DroneSide::Stamped, DroneSide::at(2));
    EXPECT_EQ(robot.identification()->avionics().serialNumber(), "A-1");
    EXPECT_EQ(robot.identification()->obc().serialNumber(), "O-1");
    EXPECT_EQ(robot.identification()->camera().serialNumber(), "C-1");
    EXPECT_EQ(robot.identification()->robot().serialNumber(), "R-1") << "other components are ignored";

    // A model this program does not know: Unknown, with one critical line.
    id::RobotModel unknown;
    unknown.fromInt(4);
    // Created just before the send, so the count covers what that one message logs.
    LogCounter critical(QtCriticalMsg);
    drone.identification.sendRobot(id::Robot(unknown, info(id::Component::Robot, "R-2"), {}, QString(), 0),
                                   DroneSide::Stamped, DroneSide::at(3));
    EXPECT_EQ(critical.count(), 1);
    EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Unknown);
    // An unknown model does not reject the message: the rest of the identification is still
    // replaced, R-1 by R-2.
    EXPECT_EQ(robot.identification()->robot().serialNumber(), "R-2");
}

TEST_F(ProtocolFeed, StatisticsAndStorages)
{
    // The first value is a duration in seconds and the second the number of flights; the third is
    // not checked here.
    drone.system.sendStats(sys::Stats(3600, 42, 3), DroneSide::Stamped, DroneSide::at(1));
    EXPECT_EQ(robot.statistics()->totalFlightDuration(), Time(3600, sec, true));
    EXPECT_EQ(robot.statistics()->totalFlightCount(), 42u);

    const auto storage = [](id::Component::Value component, quint32 free, quint32 total) {
        return sys::Storage(id::Component(component), sys::StorageFlags(), free, total);
    };
    // The list is extended and not cleared, so the second message carries the camera entry and two
    // onboard computer entries. The camera's sizes must not reach the onboard computer, and of its
    // own two entries the later one, 300 free of 400, replaces 100 of 200.
    kelnetqt::Vector<sys::Storage, 10> list;
    list.append(storage(id::Component::Camera, 1, 2));
    drone.system.sendStorages(sys::Storages(list), DroneSide::Stamped, DroneSide::at(2));
    EXPECT_FALSE(robot.storages()->obc()->capacity().isValid()) << "no onboard computer: nothing changes";

    list.append(storage(id::Component::OnBoardComputer, 100, 200));
    list.append(storage(id::Component::OnBoardComputer, 300, 400));
    drone.system.sendStorages(sys::Storages(list), DroneSide::Stamped, DroneSide::at(3));
    EXPECT_EQ(robot.storages()->obc()->capacity(), DataSize(400, KB, true)) << "the last entry stays";
    EXPECT_EQ(robot.storages()->obc()->freeSpace(), DataSize(300, KB, true));
}

TEST_F(ProtocolFeed, ThermalFrameKeepsRawCounts)
{
    kelnetqt::Array<quint16, 19200> pixels;
    // The pattern makes neighbouring pixels differ and runs through the 16-bit range: i = 9362
    // gives 65535, and i = 9363 wraps to 6. A frame shifted by a pixel or a row, or passed through
    // a colour conversion, would therefore not match.
    for (int i = 0; i < 19200; ++i)
        pixels[i] = quint16(i * 7 + 1);
    drone.thermal.sendThermalFrame160x120(thm::ThermalFrame160x120(thm::FrameInfos(55, 1), thm::FrameInfos(), pixels),
                                          DroneSide::Stamped, DroneSide::at(9));
    ASSERT_EQ(robot.thermalFrames()->size(), 1);
    const VideoFrame frame = robot.thermalFrames()->at(0);
    EXPECT_EQ(frame.timeStamp(), us(9));
    EXPECT_EQ(frame.frameId(), 55u);
    // RGB16 serves here as a container of 16 bits per pixel; the values are raw counts, not
    // colours.
    ASSERT_EQ(frame.image().format(), QImage::Format_RGB16);
    ASSERT_EQ(frame.image().size(), QSize(160, 120));
    // Samples the corners and the pixels next to them. Going from x = 159 in row 0 (index 159) to
    // x = 0 in row 1 (index 160) would reveal a wrong row length, and (119, 159) reaches the last
    // index, 19199.
    for (int y : {0, 1, 119})
        for (int x : {0, 1, 159})
            EXPECT_EQ(reinterpret_cast<const quint16*>(frame.image().constScanLine(y))[x], pixels[y * 160 + x]);
}

TEST_F(ProtocolFeed, RadiationMeasures)
{
    rad::SensorStatus saturated;
    saturated.setSaturation(true);
    // Varies rate, dose and status and holds the other arguments fixed. The rates 1.5 and 0.25 are
    // exact in binary, so converting from float to double does not disturb the equality checks.
    const auto measure = [](float rate, float dose, rad::SensorStatus status) {
        return rad::Measure(0, kelnetqt::String<8>(), rate, dose, status, 0, 0);
    };
    // A saturated measure is kept in the series with its numbers, but its rate and dose are marked
    // invalid and it does not raise hasRadiation. The order matters: sent after the good measure,
    // it could not show that the flag stays false.
    drone.radiation.sendMeasure(measure(1.5f, 3, saturated), DroneSide::Stamped, DroneSide::at(1));
    EXPECT_EQ(robot.radiationSensor()->type(), 4);
    EXPECT_FALSE(robot.hasRadiation());
    ASSERT_EQ(robot.radiationLevel()->size(), 1);
    EXPECT_EQ(robot.radiationLevel()->at(0),
              RadiationLevel(us(1), RadiationDoseRate(1.5, uSvh, false), RadiationDose(3, uSv, false)));

    drone.radiation.sendMeasure(measure(0.25f, 4, rad::SensorStatus()), DroneSide::Stamped, DroneSide::at(2));
    EXPECT_TRUE(robot.hasRadiation());
    ASSERT_EQ(robot.radiationLevel()->size(), 2);
    EXPECT_EQ(robot.radiationLevel()->at(1),
              RadiationLevel(us(2), RadiationDoseRate(0.25, uSvh, true), RadiationDose(4, uSv, true)));
}

// Calls the time rule directly, without sending a message. A valid time of the sample wins over
// the header, the header's 42 fills in for an invalid one, and with neither the result is invalid.
TEST_F(ProtocolFeed, SampleTimeRule)
{
    kelnetqt::Header stamped;
    stamped.setTimestamp(kelnetqt::Timestamp(42));
    EXPECT_EQ(TestableFeed::time(stamped, Time()), us(42));
    EXPECT_EQ(TestableFeed::time(stamped, Time(3, sec, true)), Time(3, sec, true));
    EXPECT_FALSE(TestableFeed::time(kelnetqt::Header(), Time()).isValid());

    EXPECT_EQ(TestableFeed::extractRobotModel(id::RobotModel::Tarvo1), DroneSpecType::Tarvo1);
    EXPECT_EQ(TestableFeed::extractRobotModel(id::RobotModel::Tarvo3), DroneSpecType::Tarvo3);
    Component component;
    // The return value tells whether there was anything to extract: a default DeviceInfo gives
    // false, a filled one gives true and its model reaches the component.
    EXPECT_FALSE(TestableFeed::extractComponent(id::DeviceInfo(), component));
    EXPECT_TRUE(TestableFeed::extractComponent(
        id::DeviceInfo(id::Device(), QString("m"), QString(), QString(), QString("r")), component));
    EXPECT_EQ(component.model(), "m");
}

TEST_F(ProtocolFeed, SlotsAndConnections)
{
    // The comparison is ordered, so this list follows the declaration order of the slots in
    // KelnetFeed. Adding, renaming or moving a slot there means changing it here too.
    const QStringList expectedSlots = {
        "onCameraStateReceived", "onCameraImuReceived", "onVideoFrameSyncReceived", "onPoiCounterReceived",
        "onObstaclesReceived", "onAttitudeReceived", "onPositionReceived", "onAltitudeReferenceReceived",
        "onHeadingReferenceReceived", "onMapReferenceReceived", "onVideoOffsetReceived", "onRobotReceived",
        "onDeviceInfoReceived", "onStatsReceived", "onStoragesReceived", "onThermalFrameReceived",
        "onRadiationMeasuredReceived"};
    const QMetaObject& meta = KelnetFeed::staticMetaObject;
    QStringList slotNames;
    // Starting at methodOffset skips the methods inherited from QObject. What remains must all be
    // slots with two parameters, so a signal or an invokable method added to the feed fails here.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        EXPECT_EQ(meta.method(i).methodType(), QMetaMethod::Slot);
        EXPECT_EQ(meta.method(i).parameterCount(), 2);
        slotNames << QString::fromLatin1(meta.method(i).name());
    }
    EXPECT_EQ(slotNames, expectedSlots);
    // Equal count and offset mean that the class declares no properties of its own.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_EQ(meta.superClass(), &QObject::staticMetaObject) << "the base feed has no meta object of its own";

    // Every family signal connected to the feed, in the order the feed
    // connects them (families in that order, signals in declaration order).
    const QList<QObject*> families = {endpoint.camera(), endpoint.sensors(), endpoint.survey(),
                                      endpoint.state(), endpoint.identification(), endpoint.system(),
                                      endpoint.thermal(), endpoint.radiation(), endpoint.logbook(),
                                      endpoint.protocol()};
    QStringList connected;
    for (QObject* family : families) {
        const QMetaObject* familyMeta = family->metaObject();
        for (int i = familyMeta->methodOffset(); i < familyMeta->methodCount(); ++i) {
            const QMetaMethod signal = familyMeta->method(i);
            // Disconnecting serves as the probe: it returns true if at least one connection to the
            // feed was removed, and the empty QMetaMethod matches any slot. This takes the feed's
            // connections apart, so no message can be tested after the loop. A signal connected
            // twice would still be listed once.
            if (signal.methodType() == QMetaMethod::Signal && QObject::disconnect(family, signal, &feed, QMetaMethod()))
                connected << QString::fromLatin1(signal.name());
        }
    }
    // Signals missing from this list must have no connection to the feed, which includes
    // everything declared by the logbook and the protocol family.
    EXPECT_EQ(connected, QStringList({"videoOffsetReceived", "videoFrameSyncReceived", "cameraStateReceived",
                                      "cameraImuReceived", "poiCounterReceived", "obstaclesReceived",
                                      "attitudeReceived", "positionReceived", "altitudeReferenceReceived",
                                      "headingReferenceReceived", "mapReferenceReceived", "deviceInfoReceived",
                                      "robotReceived", "storagesReceived", "statsReceived",
                                      "thermalFrame160x120Received", "measureReceived"}));
}
