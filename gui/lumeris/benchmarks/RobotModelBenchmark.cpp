// RobotModel::fetchData over six series of 10^6 samples each (camera pitch,
// range, pose, map reference, thermal range, radiation), beside six
// std::lower_bound calls on plain arrays of the same time stamps, at the same
// times, in one run.

#include <lumerismodel/RobotModel.h>

#include <robot/Robot.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace korv;

namespace {

constexpr int kSamples = 1000000;
constexpr int kQueries = 4096;

struct Flight
{
    std::unique_ptr<Robot> robot;
    std::vector<double> stamps[6]; // seconds, one array per series
    std::vector<double> queries;   // video seconds (the video offset is 0)
};

const Flight& flight()
{
    static const Flight f = [] {
        Flight flight;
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

void BM_FetchData(benchmark::State& state)
{
    const Flight& f = flight();
    RobotModel model;
    model.setRobot(f.robot.get());
    size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.fetchData(Time(f.queries[q], sec, true)));
        q = (q + 1) % f.queries.size();
    }
    state.SetLabel("6 series of 10^6 samples");
}
BENCHMARK(BM_FetchData);

// The anchor: one std::lower_bound per series on the same stamps and times.
void BM_SixLowerBounds(benchmark::State& state)
{
    const Flight& f = flight();
    size_t q = 0;
    for (auto _ : state) {
        const double t = f.queries[q];
        for (const std::vector<double>& stamps : f.stamps)
            benchmark::DoNotOptimize(std::lower_bound(stamps.begin(), stamps.end(), t));
        q = (q + 1) % f.queries.size();
    }
    state.SetLabel("anchor");
}
BENCHMARK(BM_SixLowerBounds);

} // namespace
