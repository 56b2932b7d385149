// Measurement arithmetic beside the same loops over plain numbers: the
// inertial passes compare and subtract a time per sample.
#include <units/Length.h>
#include <units/Time.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdint>
#include <vector>

namespace {

// Shared by all benchmarks here, so that their items per second can be compared directly.
constexpr int SampleCount = 1000000;

// Strictly rising times, each 4,000,000 to 4,001,999 ns after the one before. The fixed seed gives
// the Time and the plain loop the same data in each run.
std::vector<std::int64_t> sampleNanoseconds()
{
    QRandomGenerator random(7);
    std::vector<std::int64_t> samples(SampleCount);
    // The LL suffixes make this a 64-bit product: 1.7e18 fits in int64_t but not in an int.
    std::int64_t t = 1700000000LL * 1000000000LL;
    for (auto& s : samples) {
        t += 4000000 + random.bounded(2000);
        s = t;
    }
    return samples;
}

// Converts to seconds in a double. Near 1.7e9 s neighbouring doubles are about 240 ns apart, so
// these times are slightly rounded, which is small beside the 4 ms steps.
std::vector<korv::Time> sampleTimes()
{
    std::vector<korv::Time> times;
    times.reserve(SampleCount);
    for (std::int64_t ns : sampleNanoseconds())
        times.emplace_back(ns / 1e9, korv::sec, true);
    return times;
}

// Per sample: interval to the previous sample, order check, duplicate check.
void TimeSubtractCompareFuzzy(benchmark::State& state)
{
    // Built before the timed loop, so only the arithmetic is measured.
    const std::vector<korv::Time> times = sampleTimes();
    const korv::Time tolerance(1.0, korv::usec, true);
    const korv::Time gap(5.0, korv::msec, true);
    for (auto _ : state) {
        int out = 0;
        for (std::size_t i = 1; i < times.size(); ++i) {
            const korv::Time d = times[i] - times[i - 1];
            // The comparisons are added up instead of branched on. With steps of about 4 ms, a gap
            // of 5 ms and a tolerance of 1 us, none of the three is true for this data.
            out += d > gap;
            out += times[i] < times[i - 1];
            out += times[i].fuzzyEquals(times[i - 1], tolerance);
        }
        // Keeps the sum in use, otherwise the compiler could drop the whole loop.
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(TimeSubtractCompareFuzzy)->Unit(benchmark::kMillisecond);

void PlainNanosecondsSubtractCompareFuzzy(benchmark::State& state)
{
    const std::vector<std::int64_t> ns = sampleNanoseconds();
    // The same limits as in the Time version, in nanoseconds: 1 us and 5 ms.
    const std::int64_t tolerance = 1000;
    const std::int64_t gap = 5000000;
    for (auto _ : state) {
        int out = 0;
        for (std::size_t i = 1; i < ns.size(); ++i) {
            const std::int64_t d = ns[i] - ns[i - 1];
            out += d > gap;
            out += ns[i] < ns[i - 1];
            out += (d < 0 ? -d : d) <= tolerance;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(PlainNanosecondsSubtractCompareFuzzy)->Unit(benchmark::kMillisecond);

// Values from 0 up to but not including 100, the same in each run because of the fixed seed.
std::vector<double> sampleValues()
{
    QRandomGenerator random(11);
    std::vector<double> values(SampleCount);
    for (auto& v : values)
        v = random.generateDouble() * 100.0;
    return values;
}

// Common body of the two length benchmarks, which differ only in the source unit. The lengths and
// the output buffer are prepared outside the timed loop.
void convertLengthsToMillimetres(benchmark::State& state, const korv::Unit<korv::LengthDimension>* from)
{
    std::vector<korv::Length> lengths;
    lengths.reserve(SampleCount);
    for (double v : sampleValues())
        lengths.emplace_back(v, from, true);
    std::vector<double> out(SampleCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < lengths.size(); ++i)
            out[i] = lengths[i].value(korv::mm);
        benchmark::DoNotOptimize(out.data());
        // Together with the line above, this makes the compiler treat the buffer as read, so the
        // writes of each pass must really happen.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}

// Inches to millimetres: a multiplication and a division by the exact ratio.
void LengthConvertInchesToMillimetres(benchmark::State& state)
{
    convertLengthsToMillimetres(state, korv::in);
}
BENCHMARK(LengthConvertInchesToMillimetres)->Unit(benchmark::kMillisecond);

// Metres to millimetres: one multiplication.
void LengthConvertMetresToMillimetres(benchmark::State& state)
{
    convertLengthsToMillimetres(state, korv::m);
}
BENCHMARK(LengthConvertMetresToMillimetres)->Unit(benchmark::kMillisecond);

// Baseline for the inch conversion: the same number of values, multiplied by a bare factor.
void PlainDoubleMultiply(benchmark::State& state)
{
    const std::vector<double> values = sampleValues();
    std::vector<double> out(SampleCount);
    double factor = 25.4;
    // Hides the factor's value from the optimiser, so it cannot be folded in as a constant.
    benchmark::DoNotOptimize(factor);
    for (auto _ : state) {
        for (std::size_t i = 0; i < values.size(); ++i)
            out[i] = values[i] * factor;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(PlainDoubleMultiply)->Unit(benchmark::kMillisecond);

} // namespace
