// A robot model over a robot filled by the recorded-log feed from a packet log
// that the runtime's own logger wrote: the logged values come back at their
// times (video time = log time - the logged video offset).

#include "DroneSide.h"

#include <lumerismodel/RobotModel.h>

#include <connection/KelnetEndpoint.h>
#include <kelnetqt/ExplicitLogger.h>
#include <robot/Robot.h>
#include <telemetryfeed/KelnetLogFeed.h>
#include <unitsview/MeasurementSystemModel.h>

#include <QTemporaryDir>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

using feedtest::DroneSide;
using namespace korv;

namespace {

cam::CameraState cameraState(qint8 pitch)
{
    return cam::CameraState(cam::VideoOutputMode(), cam::ExposureMode(), 100, 800, cam::WhiteBalanceMode(), 0, 0,
                            pitch, cam::Ev(), cam::CameraStatus(), cam::CameraErrors(), 0, cam::ResolutionMode(), 0, 0,
                            0, 0, 0, cam::ImageOrientation());
}

rad::Measure measure(float doseRate, float dose)
{
    return rad::Measure(0, QStringLiteral("R1"), doseRate, dose, rad::SensorStatus(), doseRate, dose);
}

constexpr quint64 Ms = 1000; // microseconds

} // namespace

TEST(RobotLogFeedTest, LoggedValuesAtTheirTimes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("flight.kvn"));
    {
        DroneSide drone;
        kelnetqt::ExplicitLogger logger;
        for (const kelnetqt::FamilyDispatcher* family : drone.dispatcher.families())
            logger.addFamily(family);
        QObject::connect(&drone.dispatcher, &kelnetqt::GlobalDispatcher::packetOutput, &logger,
                         &kelnetqt::Logger::packetInput);
        logger.start(path);

        id::Robot identity;
        identity.setModel(id::RobotModel::Tarvo3);
        identity.editRobot().setSerialNumber(QStringLiteral("T3-LOG"));
        identity.editRobot().setFirmwareVersion(QStringLiteral("2024.05"));
        drone.identification.sendRobot(identity, DroneSide::Stamped, DroneSide::at(1 * Ms));
        // The video starts at log time 1 s.
        drone.camera.sendVideoOffset(cam::VideoOffset(1000 * Ms), DroneSide::Stamped, DroneSide::at(2 * Ms));
        // Records at log times 2, 3 and 4 s.
        const qint8 pitch[] = {-15, -40, -90};
        const float range[] = {2.5f, 3.0f, 1.25f};
        const float rate[] = {0.5f, 8.0f, 2.0f};
        const float dose[] = {1.0f, 1.5f, 2.25f};
        for (int i = 0; i < 3; ++i) {
            const auto at = DroneSide::at(quint64(2000 + 1000 * i) * Ms);
            drone.camera.sendCameraState(cameraState(pitch[i]), DroneSide::Stamped, at);
            drone.survey.sendObstacles(surv::Obstacles(qual::FloatValue(range[i], qual::Status())), DroneSide::Stamped,
                                       at);
            drone.radiation.sendMeasure(measure(rate[i], dose[i]), DroneSide::Stamped, at);
        }
        // The drone placed itself on a map at log time 2.5 s.
        drone.state.sendMapReference(st::MapReference(qual::Vector3(0, 0, 1, qual::Status()),
                                                      qual::Quaternion(1, 0, 0, 0, qual::Status())),
                                     DroneSide::Stamped, DroneSide::at(2500 * Ms));
        logger.stop();
    }

    Robot robot;
    KelnetEndpoint endpoint;
    KelnetLogFeed feed(&robot, &endpoint);
    ASSERT_TRUE(feed.load(path, TaskInfoPtr::create()));

    RobotModel model;
    model.setRobot(&robot);
    EXPECT_EQ(model.robotId(), "T3-LOG");
    EXPECT_EQ(model.robotType(), DroneSpecType::Tarvo3);
    EXPECT_EQ(model.firmwareVersion(), "2024.05");
    EXPECT_TRUE(model.radiationAvailable());
    EXPECT_EQ(model.radiationModel()->rowCount(), 3);

    struct Case
    {
        double video; // seconds
        double pitch;
        double distanceCm;
        double rate;
        double dose;
        QVector3D reference;
    };
    const Case cases[] = {
        {1.0, -15, 250, 0.5, 1.0, {}},        // on the first records (log 2 s), before the map reference
        {2.0, -40, 300, 8.0, 1.5, {0, 0, 1}}, // on the second (log 3 s)
        {3.0, -90, 125, 2.0, 2.25, {0, 0, 1}}, // on the last (log 4 s)
        {2.4, -40, 300, 8.0, 1.5, {0, 0, 1}}, // nearer the second
        {0.0, -15, 250, 0.5, 1.0, {}},        // before the log: the first records
        {9.0, -90, 125, 2.0, 2.25, {0, 0, 1}}, // after it: the last
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(model.fetchData(Time(c.video, sec, true))) << c.video;
        EXPECT_EQ(model.cameraPitch()->value(), c.pitch) << c.video;
        EXPECT_DOUBLE_EQ(model.cameraDistance()->value(), c.distanceCm) << c.video;
        EXPECT_DOUBLE_EQ(model.radiationDoseRate()->value(), c.rate) << c.video;
        EXPECT_DOUBLE_EQ(model.radiationDose()->value(), c.dose) << c.video;
        EXPECT_EQ(model.positionReference(), c.reference) << c.video;
    }
    EXPECT_EQ(model.cameraDistance()->text(), "125");
    EXPECT_DOUBLE_EQ(model.radiationModel()->doseRateAtTime(1.5), 4.25) << "halfway between 0.5 and 8";
    MeasurementSystemModel::destroy();
}
