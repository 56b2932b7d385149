// Frame extraction of 60 s of 1920 x 1080 H.264 at 30 fps into 960 x 540 grey
// PNG images, beside ffmpeg writing the same images
// (-vf scale=960:540,format=gray), in the same run: frames per second, CPU
// time and peak memory added.

#include "../tests/TestEngine.h"

#include <tasks/TaskInfo.h>
#include <veldrabench/Bench.h>
#include <veldrabench/PeakMemory.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace korv;

namespace {

// 60 s at 30 fps gives 1800 frames. The number has to agree with duration=60 and rate=30 in
// video() and with the 30 in the requested frame times.
constexpr int kFrames = 1800;

const QString& video()
{
    // The static initialiser encodes the clip on the first call and reuses a file left by an
    // earlier run. Both benchmarks call video() before their loop, so the encoding stays out of
    // the timing.
    static const QString path = [] {
        const QString file = veldrabench::largeFile(QStringLiteral("viomapping-60s-1080p.MOV"));
        if (!QFile::exists(file)) {
            QProcess::execute(QStringLiteral(VIOMAPPING_BENCH_FFMPEG),
                              {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60",
                               "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "veryfast", file});
        }
        return file;
    }();
    return path;
}

double childrenCpuSeconds()
{
    // RUSAGE_CHILDREN covers children that have ended and been waited for. The difference around a
    // run is therefore right only because QProcess::execute blocks until ffmpeg has ended.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ExtractVideoFrames(benchmark::State& state)
{
    const QString& path = video();
    QList<MaskedFrame> frames;
    // Frame k is asked for at k * 1000 / 30 ms: frame 30 at 1000 ms, and the last one, 1799, at
    // about 59967 ms, still inside the clip.
    for (int k = 0; k < kFrames; ++k)
        frames.append(MaskedFrame(Time(k * 1000.0 / 30, msec, true)));
    const qint64 baseline = veldrabench::resetPeak();
    for (auto _ : state) {
        QTemporaryDir dir;
        TestEngine engine(false);
        auto task = TaskInfoPtr::create();
        if (!engine.extractVideoFrames(true, {path}, QDir(dir.path()), Time(), Time(), frames, task))
            state.SkipWithError(task->message().toUtf8().constData());
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_KiB"] = double(veldrabench::peakAddedKiB(baseline));
}

void BM_FfmpegPngs(benchmark::State& state)
{
    const QString& path = video();
    double cpu = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const double before = childrenCpuSeconds();
        QProcess::execute(QStringLiteral(VIOMAPPING_BENCH_FFMPEG),
                          {"-v", "error", "-threads", "1", "-i", path, "-vf", "scale=960:540,format=gray",
                           dir.filePath("%d.png")});
        cpu += childrenCpuSeconds() - before;
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["child_cpu_s"] = cpu / state.iterations();
}

} // namespace

// Wall time is needed for both: ffmpeg works in a child process, so rates taken over this
// process's own CPU time would come out far too high.
BENCHMARK(BM_ExtractVideoFrames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FfmpegPngs)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
