// RobotModel::fetchData over six series of 10^6 samples each (camera pitch,
// range, pose, map reference, thermal range, radiation), beside six
// std::lower_bound calls on plain arrays of the same time stamps, at the same
// times, in one run.

#include <lumerismodel/RobotModel.h>

#include "RobotSeries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace korv;

namespace {

using Flight = korv::bench::RobotSeries;
const Flight& flight()
{
    return korv::bench::robotSeries();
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
