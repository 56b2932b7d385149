// The helpers every benchmark program shares: a benchmark that cannot
// measure fails its program, and a memory baseline does not hold what was
// freed before it.
#include <veldrabench/PeakMemory.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct RunCase
{
    const char* filter;
    int exitCode;
    const char* named; // on standard error; empty: nothing named
};

class RunBenchmarks : public testing::TestWithParam<RunCase>
{
};

// A benchmark stopped with an error makes the program fail and is named;
// one that measured does not.
TEST_P(RunBenchmarks, ExitsNonZeroWhenABenchmarkCouldNotMeasure)
{
    const RunCase& run = GetParam();
    QProcess program;
    program.start(QStringLiteral(TWO_BENCHMARKS), {QStringLiteral("--benchmark_filter=") + QLatin1String(run.filter)});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), run.exitCode) << errors.constData();
    if (*run.named)
        EXPECT_TRUE(errors.contains(run.named)) << errors.constData();
    else
        EXPECT_FALSE(errors.contains("Not measured")) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Filters, RunBenchmarks,
                         testing::Values(RunCase{"^BM_Measures", 0, ""},
                                         RunCase{"^BM_CannotMeasure", 1,
                                                 "Not measured: BM_CannotMeasure/iterations:1: its fixture is missing"},
                                         RunCase{"^BM_", 1, "Not measured: BM_CannotMeasure"}));

// Memory freed before the baseline and made again after it counts as added:
// the heap does not keep the freed blocks resident for the next ones.
TEST(PeakMemory, MemoryFreedBeforeTheBaselineCountsWhenMadeAgain)
{
    constexpr size_t Block = 4096; // below the size the C library maps apart
    constexpr size_t Blocks = 16384; // 64 MiB
    const auto make = [](size_t count) {
        std::vector<char*> blocks;
        blocks.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            auto* block = static_cast<char*>(std::malloc(Block));
            std::memset(block, 1, Block);
            blocks.push_back(block);
        }
        return blocks;
    };
    const auto release = [](const std::vector<char*>& blocks) {
        for (char* block : blocks)
            std::free(block);
    };
    std::vector<char*> before = make(Blocks + 1);
    // The last block made stays in use above the others: the heap's end
    // cannot shrink.
    char* kept = before.back();
    before.pop_back();
    release(before);

    const qint64 baselineKiB = veldrabench::resetPeak();
    const std::vector<char*> after = make(Blocks);
    const qint64 addedKiB = veldrabench::statusKiB("VmRSS:") - baselineKiB;
    const qint64 peakKiB = veldrabench::peakAddedKiB(baselineKiB);
    release(after);
    std::free(kept);

    EXPECT_GE(addedKiB, 48 * 1024);
    EXPECT_GE(peakKiB, 48 * 1024);
}

} // namespace
