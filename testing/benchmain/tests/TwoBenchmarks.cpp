// A benchmark program of two benchmarks, one that measures and one that
// cannot, for the tests of the shared main's exit code.
#include <veldrabench/Bench.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_Measures(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_Measures)->Iterations(1);

void BM_CannotMeasure(benchmark::State& state)
{
    state.SkipWithError("its fixture is missing");
    for (auto _ : state) {
    }
}
BENCHMARK(BM_CannotMeasure)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return veldrabench::runBenchmarks(argc, argv);
}
