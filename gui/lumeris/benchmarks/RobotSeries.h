#pragma once

// A drone's data model with six series of 10^6 samples each (camera pitch,
// range, pose, map reference, thermal range, radiation) at slightly
// different rates, the series' time stamps as plain arrays, and query times
// spread over the flight in a scrambled order. Made once per program.

#include <robot/Robot.h>

#include <memory>
#include <vector>

namespace korv::bench {

constexpr int kSamples = 1000000;
constexpr int kQueries = 4096;

struct RobotSeries
{
    std::unique_ptr<Robot> robot;
    std::vector<double> stamps[6]; // seconds, one array per series
    std::vector<double> queries;   // video seconds (the video offset is 0)
};

inline const RobotSeries& robotSeries()
{
    static const RobotSeries f = [] {
        RobotSeries flight;
        flight.robot = std::make_unique<Robot>();
        Robot& robot = *flight.robot;
        robot.setVideoOffset(Time(0, sec, true));
        for (int i = 0; i < kSamples; ++i) {
            // The series run at slightly different rates, as a drone's do.
            const double t[6] = {i * 0.010, i * 0.011, i * 0.010, i * 0.012, i * 0.009, i * 0.013};
            robot.editCameraState()->editPitch()->append(
                TimeStampedData<Angle>(Time(t[0], sec, true), Angle(i % 90, deg, true)));
            robot.editCameraRange()->append(
                CameraRange(Time(t[1], sec, true), Length(1 + i % 7, m, true), Length(), 3));
            robot.editPosition()->append(Position(Time(t[2], sec, true), QVector3D(i * 1e-3f, 1, 2),
                                                  QQuaternion::fromAxisAndAngle(0, 0, 1, float(i % 360))));
            robot.editReferences()->addPositionRef(Position(Time(t[3], sec, true), QVector3D(0, 0, 1), QQuaternion()));
            robot.editThermalFramesInfo()->append(ThermalFrameInfo(Time(t[4], sec, true), quint16(i % 100), 60000));
            robot.editRadiationLevel()->append(RadiationLevel(
                Time(t[5], sec, true), RadiationDoseRate(i % 50, uSvh, true), RadiationDose(i * 0.01, uSv, true)));
            for (int s = 0; s < 6; ++s)
                flight.stamps[s].push_back(t[s]);
        }
        robot.updateCameraPositionSource();
        // Times spread over the flight, in a scrambled order.
        for (int q = 0; q < kQueries; ++q)
            flight.queries.push_back(double((q * 7919) % kQueries) / kQueries * kSamples * 0.01);
        return flight;
    }();
    return f;
}

} // namespace korv::bench
