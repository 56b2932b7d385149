// Saving 100 frames of a 1080p video (4 s at 25 frames per second, every
// frame) as JPEG pictures, against ffmpeg extracting the same frames as JPEG
// in a process of its own, in one run.

#include <videodeck/FrameExporter.h>

#include <videofixtures/VideoFixture.h>

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

constexpr int Fps = 25;
constexpr int Frames = 100;

// The video is made on the first call and shared by both benchmarks. An empty string means that it
// could not be made.
const QString& fixtureVideo()
{
    // Declared before the path, because the lambda below fills this folder.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("counter.mp4"));
        // 100 frames at 25 per second give a length of 4 s.
        return VideoFixture::makeCounterVideo(p, double(Frames) / Fps, Fps, 1920, 1080) ? p : QString();
    }();
    return path;
}

void BM_FrameExporter(benchmark::State& state)
{
    const QString video = fixtureVideo();
    QList<FrameExporter::Frame> frames;
    for (int i = 0; i < Frames; ++i)
        frames.append(FrameExporter::Frame{Time(double(i) / Fps, sec, true), QStringLiteral("f-%1.jpg").arg(i), false});
    // Reading the video's data and mapping the times happen once, outside the timed loop.
    const QList<FrameExporter::Video> groups = FrameExporter::mapTimes(frames, {VideoInfoReader::read(video)});
    if (groups.size() != 1 || groups[0].frames.size() != Frames) {
        state.SkipWithError("fixture video missing");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir out;
        // The export sets the created flags in the group it is given, so each round starts from a
        // fresh copy.
        FrameExporter::Video group = groups[0];
        if (!FrameExporter::exportFrames(group, QDir(out.path()), {}))
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}
BENCHMARK(BM_FrameExporter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegExtract(benchmark::State& state)
{
    const QString video = fixtureVideo();
    for (auto _ : state) {
        QTemporaryDir out;
        QProcess ffmpeg;
        ffmpeg.start(VideoFixture::ffmpeg(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                              video, QStringLiteral("-frames:v"), QString::number(Frames),
                                              QStringLiteral("-q:v"), QStringLiteral("2"),
                                              out.filePath(QStringLiteral("f-%d.jpg"))});
        // The limit is in milliseconds, so one extraction may take up to five minutes.
        if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}
// Wall time is what makes the two comparable: ffmpeg works in a process of its own, whose
// processor time would not count as this one's.
BENCHMARK(BM_FfmpegExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
