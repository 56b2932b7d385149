// Showing a 1080p colour frame with a thermal layer over it (640 × 512,
// half opaque, IronBow): seeking anywhere and composing, and stepping to the
// next frame and composing as playing does, against OpenCV's own reader
// decoding the next frame of the same colour video, in one run.

#include <videodeckmodel/FlightVideoModel.h>

#include <videofixtures/VideoFixture.h>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

constexpr int Fps = 25;
constexpr double Seconds = 4;

struct Fixture
{
    QString colour;
    QString thermal;
};

const Fixture& fixture()
{
    static QTemporaryDir dir;
    static const Fixture videos = [] {
        const QString colour = dir.filePath(QStringLiteral("colour.mp4"));
        const QString thermal = dir.filePath(QStringLiteral("thermal.mp4"));
        if (!VideoFixture::makeCounterVideo(colour, Seconds, Fps, 1920, 1080) ||
            !VideoFixture::makeRampVideo(thermal, Seconds, Fps, 640, 512))
            return Fixture{};
        return Fixture{colour, thermal};
    }();
    return videos;
}

bool prepare(FlightVideoModel& model, benchmark::State& state)
{
    const Fixture& videos = fixture();
    if (videos.colour.isEmpty()) {
        state.SkipWithError("fixture videos missing");
        return false;
    }
    model.setRgb({videos.colour});
    model.setThermal({videos.thermal});
    model.setDisplayMode(FlightVideoModel::Both);
    model.setThermalOpaque(false);
    if (model.frame().size() != QSize(1920, 1080)) {
        state.SkipWithError("no picture");
        return false;
    }
    return true;
}

// Jumps of 1.37 s around the 4 s video: each a seek, forward or back.
void BM_SeekAndCompose(benchmark::State& state)
{
    FlightVideoModel model;
    if (!prepare(model, state))
        return;
    double t = 0;
    for (auto _ : state) {
        t += 1.37;
        if (t >= Seconds)
            t -= Seconds;
        model.seek(t);
        benchmark::DoNotOptimize(model.frame().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekAndCompose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NextFrameAndCompose(benchmark::State& state)
{
    FlightVideoModel model;
    if (!prepare(model, state))
        return;
    int frame = 0;
    for (auto _ : state) {
        if (++frame >= Seconds * Fps) {
            state.PauseTiming();
            frame = 0;
            model.seek(0);
            model.frame();
            state.ResumeTiming();
        }
        model.seek(double(frame) / Fps);
        benchmark::DoNotOptimize(model.frame().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextFrameAndCompose)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: cv::VideoCapture::read of the next frame of the colour video.
void BM_OpenCvReadNext(benchmark::State& state)
{
    const Fixture& videos = fixture();
    cv::VideoCapture capture(videos.colour.toStdString(), cv::CAP_FFMPEG);
    if (videos.colour.isEmpty() || !capture.isOpened()) {
        state.SkipWithError("fixture video missing");
        return;
    }
    cv::Mat image;
    for (auto _ : state) {
        if (!capture.read(image)) {
            state.PauseTiming();
            capture.set(cv::CAP_PROP_POS_FRAMES, 0);
            state.ResumeTiming();
            capture.read(image);
        }
        benchmark::DoNotOptimize(image.data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenCvReadNext)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
