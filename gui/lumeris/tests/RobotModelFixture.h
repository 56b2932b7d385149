#pragma once

// A recorded flight for the robot model's tests: log times 10, 11 and 12 s,
// the video starting at log time 10 s (video time = log time - 10 s).

#include <robot/Robot.h>
#include <unitsview/MeasurementSystemModel.h>

#include <gtest/gtest.h>

namespace korv::test {

inline Time seconds(double value) { return Time(value, sec, true); }

class RobotModelFixture : public ::testing::Test
{
protected:
    RobotModelFixture()
    {
        robot.setVideoOffset(seconds(10));
        // The drone: camera pitch, range, pose and radiation at 10, 11, 12 s.
        const QQuaternion east = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
        const QQuaternion west = QQuaternion::fromAxisAndAngle(0, 0, 1, -90);
        const double pitch[] = {-10, -20, -30};
        const double range[] = {1, 1, 2};
        const QVector3D position[] = {{1, 0, 0}, {3, 4, 1}, {0, 0, 1}};
        const QQuaternion orientation[] = {QQuaternion(), east, west};
        const quint16 thermalMin[] = {100, 200, 300};
        const quint16 thermalMax[] = {900, 800, 700};
        for (int i = 0; i < 3; ++i) {
            const Time t = seconds(10 + i);
            robot.editCameraState()->editPitch()->append(TimeStampedData<Angle>(t, Angle(pitch[i], deg, true)));
            robot.editCameraRange()->append(CameraRange(t, Length(range[i], m, true), Length(), 3));
            robot.editPosition()->append(Position(t, position[i], orientation[i]));
            robot.editThermalFramesInfo()->append(ThermalFrameInfo(t, thermalMin[i], thermalMax[i]));
            robot.editRadiationLevel()->append(RadiationLevel(t, RadiationDoseRate(i + 1, uSvh, true),
                                                              RadiationDose(10 * (i + 1), uSv, true)));
        }
        // With an unknown drone type the camera sits at the drone's position.
        robot.updateCameraPositionSource();
        robot.computeThermalVideoMinMax();
        robot.setHasRadiation(true);
        robot.editReferences()->addPositionRef(Position(seconds(10.5), QVector3D(0, 0, 1), QQuaternion()));
        robot.editReferences()->addPositionRef(Position(seconds(12), QVector3D(0, 0, 2), QQuaternion()));

        Identification* identification = robot.editIdentification();
        identification->setRobotType(DroneSpecType::Tarvo3);
        identification->editRobot()->setSerialNumber(QStringLiteral("T3-0042"));
        identification->editRobot()->setFirmwareVersion(QStringLiteral("2024.02"));
        identification->editObc()->setFirmwareVersion(QStringLiteral("obc-7"));
        identification->editAvionics()->setFirmwareVersion(QStringLiteral("av-3"));
        *robot.editRadiationSensor() = RadiationSensor::get(2);
        robot.editStatistics()->setTotalFlightDuration(Time(7200, sec, true));
        robot.editStatistics()->setTotalFlightCount(12);
    }

    // Every test starts and ends in metric units, sievert and rem alike.
    ~RobotModelFixture() override { MeasurementSystemModel::destroy(); }

    Robot robot;
};

} // namespace korv::test
