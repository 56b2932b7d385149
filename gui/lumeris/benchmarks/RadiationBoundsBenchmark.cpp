// The radiation chart's bounds over 10^5 records: the computation the worker
// runs (lowest and highest dose rate and time), and the whole path through
// the thread pool and the watcher, beside two std::minmax_element calls on
// plain arrays of the same dose rates and times, in one run.

#include <lumerismodel/RadiationChartModel.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <vector>

using namespace korv;

namespace {

constexpr int kRecords = 100000;

struct Series
{
    TimeVector<RadiationLevel> levels;
    std::vector<double> rates;
    std::vector<double> times;
};

const Series& series()
{
    static const Series s = [] {
        Series series;
        for (int i = 0; i < kRecords; ++i) {
            const double rate = 0.05 + (i * 37 % 1000) * 0.1;
            const double time = 5.0 + i * 0.5;
            series.levels.append(RadiationLevel(Time(time, sec, true), RadiationDoseRate(rate, uSvh, true),
                                                RadiationDose(i * 0.01, uSv, true)));
            series.rates.push_back(rate);
            series.times.push_back(time);
        }
        return series;
    }();
    return s;
}

void BM_RadiationBoundsComputation(benchmark::State& state)
{
    const Series& s = series();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RadiationChartModel::minMaxDoseRate(s.levels, mremh));
        benchmark::DoNotOptimize(RadiationChartModel::minMaxTime(s.levels, 5.0));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RadiationBoundsComputation);

// Through the model: the recomputation started by boundsChanged, run on the
// global thread pool and delivered by the watcher.
void BM_RadiationBoundsThroughTheWatcher(benchmark::State& state)
{
    const Series& s = series();
    RadiationChartModel model;
    model.setRadiationData(&s.levels, Time(5, sec, true));
    for (auto _ : state) {
        emit model.boundsChanged();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(model.maxDoseRate());
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RadiationBoundsThroughTheWatcher)->UseRealTime();

// The anchor.
void BM_MinMaxElement(benchmark::State& state)
{
    const Series& s = series();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::minmax_element(s.rates.begin(), s.rates.end()));
        benchmark::DoNotOptimize(std::minmax_element(s.times.begin(), s.times.end()));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel("anchor");
}
BENCHMARK(BM_MinMaxElement);

} // namespace
