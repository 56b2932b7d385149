// FlightModel::onTimeChanged (run by the video's offset change: the robot
// model's fetch, the log time handed to the 3D view, the thermal range handed
// to the video) over six series of 10^6 samples each, beside
// RobotModel::fetchData alone at the same log times, in one run. The log
// time of each step comes from the drone's video offset.

#include <lumerismodel/FlightModel.h>
#include <lumerismodel/RobotModel.h>

#include "RobotSeries.h"

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <videodeckmodel/FlightVideoModel.h>

#include <benchmark/benchmark.h>

using namespace korv;

namespace {

Time seconds(double value)
{
    return Time(value, sec, true);
}

void BM_OnTimeChanged(benchmark::State& state)
{
    const bench::RobotSeries& series = bench::robotSeries();
    Robot* robot = series.robot.get();
    FlightDescriptor descriptor(FlightDescriptorData(QStringLiteral("bench")));
    PointOfInterestManager pois;
    MapManager maps;
    Flight flight(&descriptor, &pois, &maps);
    flight.setRobot(robot);
    FlightModel model(&flight, nullptr);
    size_t q = 0;
    double videoOffset = 0.0;
    for (auto _ : state) {
        robot->setVideoOffset(seconds(series.queries[q]));
        videoOffset = videoOffset == 0.0 ? 1.0 : 0.0;
        model.video()->setOffsetSec(videoOffset);
        q = (q + 1) % series.queries.size();
    }
    benchmark::DoNotOptimize(model.currentTime().value(sec));
    robot->setVideoOffset(seconds(0));
    state.SetLabel("6 series of 10^6 samples");
}
BENCHMARK(BM_OnTimeChanged);

// The anchor: the robot model's fetch alone, at the same log times.
void BM_FetchDataAlone(benchmark::State& state)
{
    const bench::RobotSeries& series = bench::robotSeries();
    Robot* robot = series.robot.get();
    RobotModel model;
    model.setRobot(robot);
    size_t q = 0;
    for (auto _ : state) {
        robot->setVideoOffset(seconds(series.queries[q]));
        benchmark::DoNotOptimize(model.fetchData(seconds(0)));
        q = (q + 1) % series.queries.size();
    }
    robot->setVideoOffset(seconds(0));
    state.SetLabel("anchor");
}
BENCHMARK(BM_FetchDataAlone);

} // namespace
