// The 3D view of a flight at the size users record, drawn by Qt Quick in a
// 1600 x 900 window: a map folder with a cloud of VELDRA_BENCH_POINTS points
// (3,000,000 unless set) as an ASCII PCD and a trajectory, and a drone.
//   BM_OpenMap       from handing the maps to the scene to the first frame
//                    showing the whole cloud; the anchor BM_PcdDecode is
//                    `PcdLoader::decode` of the same file alone, whose own
//                    anchor BM_PlainParse reads the same lines with
//                    `std::from_chars` into plain arrays. It also reports the
//                    memory the open scene holds per point, steady
//                    (`steady_B_per_point`, resident size once drawn) and at
//                    its peak (`peak_B_per_point`), over the empty scene's,
//                    and the part of the time until the cloud was in the
//                    scene (`read_ms`); the rest is its upload and drawing.
//   BM_Playback/0|1  ten seconds of playback: a 30 Hz clock moves the
//                    drone's log time as the video's ticker does; counts the
//                    positions taken per second, without the map (0, the
//                    anchor) and with it (1).
//   BM_Idle          the window open, nothing moving, five seconds: the
//                    heartbeat's own longest gap on this machine now.
// Each reports the longest gap of a 10 ms heartbeat timer on the GUI thread
// (`longest_gap_ms`); playback also the frames shown per second. The fixture is written into $VELDRA_BENCH_DIR (the
// temporary folder when unset), which must exist. With
// VELDRA_BENCH_SCREENSHOT set, the window showing the scene with its map is
// also saved once at 1600 x 900 into that PNG (the camera the scene fits on
// its own).
// Needs OpenGL, e.g. (one command):
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb
//     LIBGL_ALWAYS_SOFTWARE=1 build/benchmarks/viewer_playback_bench --benchmark_repetitions=3
#include <veldrabench/Bench.h>
#include <veldrabench/Heartbeat.h>
#include <veldrabench/PeakMemory.h>

#include <viewer/FramebufferObjectItem.h>
#include <viewer/Viewer3dModel.h>

#include <mission/MapManager.h>
#include <robot/Robot.h>
#include <scenedata/MapData.h>
#include <scenedata/PcdLoader.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using namespace korv;

constexpr double TrajectorySeconds = 180.0;
const QSize WindowSize(1600, 900);

int pointCount()
{
    const int points = qEnvironmentVariableIntValue("VELDRA_BENCH_POINTS");
    return points > 0 ? points : 3000000;
}

/// The map folder, written once: a cloud over a 200 m x 200 m x 30 m box,
/// recorded over three minutes, and the drone's path over it.
QString mapFolder()
{
    static const QString folder = [] {
        const QString base = QFileInfo(veldrabench::largeFile(QStringLiteral("x"))).absolutePath();
        if (!QFileInfo(base).isDir()) {
            std::fprintf(stderr, "The benchmark folder %s does not exist\n", qPrintable(base));
            std::exit(1);
        }
        const QString path = veldrabench::largeFile(QStringLiteral("viewer_playback_%1").arg(pointCount()));
        QDir dir(path);
        const QString cloud = dir.filePath(QStringLiteral("cloud.pcd"));
        if (QFileInfo(cloud).size() > 0)
            return path;
        if (!dir.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "Cannot make %s\n", qPrintable(path));
            std::exit(1);
        }
        QFile pcd(cloud);
        if (!pcd.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(cloud));
            std::exit(1);
        }
        const int count = pointCount();
        QByteArray text = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z rgb\n"
                          "SIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH "
            + QByteArray::number(count) + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS "
            + QByteArray::number(count) + "\nDATA ascii\n";
        QRandomGenerator random(42);
        for (int i = 0; i < count; ++i) {
            const double x = random.bounded(200.0);
            const double y = random.bounded(200.0);
            const double z = random.bounded(30.0);
            text += QByteArray::number(x, 'f', 4) + ' ' + QByteArray::number(y, 'f', 4) + ' '
                + QByteArray::number(z, 'f', 4) + ' ' + QByteArray::number(random.bounded(0x1000000)) + '\n';
            if (text.size() > (1 << 22)) {
                pcd.write(text);
                text.clear();
            }
        }
        pcd.write(text);
        QFile trajectory(dir.filePath(QStringLiteral("path.traj")));
        if (!trajectory.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "Cannot write the trajectory in %s\n", qPrintable(path));
            std::exit(1);
        }
        trajectory.write("t x y z qx qy qz qw\n");
        for (int i = 0; i <= int(TrajectorySeconds * 10); ++i) {
            const double t = i / 10.0;
            trajectory.write(QByteArray::number(t) + ' ' + QByteArray::number(100 + 80 * std::cos(t / 20)) + ' '
                             + QByteArray::number(100 + 80 * std::sin(t / 20)) + " 15 0 0 0 1\n");
        }
        return path;
    }();
    return folder;
}

using veldrabench::Heartbeat;

/// A window showing one scene, with or without its map.
struct View
{
    QQuickWindow window;
    FramebufferObjectItem* item = nullptr;
    std::unique_ptr<Viewer3dModel> viewer;
    std::unique_ptr<MapManager> maps;
    Robot robot;

    View()
    {
        window.resize(WindowSize);
        item = new FramebufferObjectItem(window.contentItem());
        item->setSize(QSizeF(WindowSize));
        window.show();
    }

    /// A fresh scene; with the map, the cloud is read as the flight opens it.
    void open(bool withMap)
    {
        item->setModel(nullptr);
        viewer = std::make_unique<Viewer3dModel>();
        maps = std::make_unique<MapManager>();
        viewer->setRobot(&robot);
        viewer->setRobotLogTime(Time(0, sec, true));
        item->setModel(viewer.get());
        if (withMap) {
            MapData* map = MapManager::loadMapFolder(mapFolder(), Time(0, sec, true), false);
            if (!map || !maps->add(map)) {
                std::fprintf(stderr, "Cannot load the map folder %s\n", qPrintable(mapFolder()));
                std::exit(1);
            }
        }
        viewer->setMaps(maps.get());
    }

    /// Turns the event loop until a frame showing every point is shown
    /// after `ready` holds (a large cloud fills in over several frames).
    template <typename Ready>
    void waitForFrame(Ready ready)
    {
        QEventLoop loop;
        bool armed = false;
        auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (armed && item->drawnWhole())
                loop.quit();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!armed && ready()) {
                armed = true;
                item->update();
            }
        });
        poll.start(1);
        loop.exec();
        QObject::disconnect(connection);
    }
};

View& view()
{
    static View* shown = [] {
        auto* v = new View;
        qAddPostRoutine([] { delete shown; });
        return v;
    }();
    return *shown;
}

/// Medians come with the minimum and the maximum of the repetitions.
benchmark::internal::Benchmark* withSpread(benchmark::internal::Benchmark* bench)
{
    return bench->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void BM_PlainParse(benchmark::State& state)
{
    const QString cloud = QDir(mapFolder()).filePath(QStringLiteral("cloud.pcd"));
    for (auto _ : state) {
        QFile file(cloud);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the cloud");
            return;
        }
        std::vector<float> xyz;
        std::vector<quint32> colours;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const char* at = line.constData();
            const char* end = at + line.size();
            float v[3];
            quint32 colour = 0;
            bool ok = true;
            for (float& value : v) {
                const auto [next, error] = std::from_chars(at, end, value);
                ok = ok && error == std::errc() && next < end && *next == ' ';
                at = next + 1;
            }
            ok = ok && std::from_chars(at, end, colour).ec == std::errc();
            if (ok) {
                xyz.insert(xyz.end(), {v[0], v[1], v[2]});
                colours.push_back(colour);
            }
        }
        if (colours.size() != size_t(pointCount())) {
            state.SkipWithError("the cloud was not read whole");
            return;
        }
    }
    state.SetLabel("anchor of the decode");
}
BENCHMARK(BM_PlainParse)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

void BM_PcdDecode(benchmark::State& state)
{
    const QString cloud = QDir(mapFolder()).filePath(QStringLiteral("cloud.pcd"));
    for (auto _ : state) {
        const QList<ColoredDataPoint> points = PcdLoader::decode(cloud, nullptr, {}, QQuaternion());
        if (points.size() != pointCount()) {
            state.SkipWithError("the cloud was not read whole");
            return;
        }
    }
    state.SetLabel("anchor");
}
BENCHMARK(BM_PcdDecode)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

void BM_OpenMap(benchmark::State& state)
{
    View& shown = view();
    mapFolder();
    double longest = 0.0;
    double steady = 0.0;
    double peak = 0.0;
    double read = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        shown.open(false);
        shown.waitForFrame([] { return true; });
        const qint64 empty = veldrabench::resetPeak();
        state.ResumeTiming();
        Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        shown.open(true);
        shown.waitForFrame([&] {
            if (shown.viewer->visiblePointCount() != pointCount())
                return false;
            read = double(clock.elapsed());
            return true;
        });
        longest = heartbeat.longestMs();
        steady = double(veldrabench::statusKiB("VmRSS:") - empty) * 1024.0 / pointCount();
        peak = double(veldrabench::statusKiB("VmHWM:") - empty) * 1024.0 / pointCount();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["read_ms"] = read;
    state.counters["steady_B_per_point"] = steady;
    state.counters["peak_B_per_point"] = peak;
}
BENCHMARK(BM_OpenMap)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

void BM_Playback(benchmark::State& state)
{
    const bool withMap = state.range(0) != 0;
    View& shown = view();
    shown.open(withMap);
    shown.waitForFrame([&] { return !withMap || shown.viewer->visiblePointCount() == pointCount(); });
    double rate = 0.0;
    double frameRate = 0.0;
    double longest = 0.0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        int positions = 0;
        int frames = 0;
        const auto counting = QObject::connect(&shown.window, &QQuickWindow::frameSwapped, [&] { ++frames; });
        QElapsedTimer clock;
        clock.start();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            const double played = double(clock.elapsed()) / 1000.0;
            shown.viewer->setRobotLogTime(Time(std::fmod(played * 5.0, TrajectorySeconds), sec, true));
            ++positions;
            if (played >= 10.0)
                loop.quit();
        });
        ticker.start(33);
        loop.exec();
        QObject::disconnect(counting);
        rate = positions / (double(clock.elapsed()) / 1000.0);
        frameRate = frames / (double(clock.elapsed()) / 1000.0);
        longest = heartbeat.longestMs();
    }
    state.counters["positions_per_s"] = rate;
    state.counters["frames_per_s"] = frameRate;
    state.counters["longest_gap_ms"] = longest;
    state.SetLabel(withMap ? "with the map" : "anchor: without the map");
}
BENCHMARK(BM_Playback)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

void BM_Idle(benchmark::State& state)
{
    View& shown = view();
    double longest = 0.0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        longest = heartbeat.longestMs();
    }
    state.counters["longest_gap_ms"] = longest;
    state.SetLabel(shown.viewer ? "anchor of the gaps" : "anchor of the gaps (no scene)");
}
BENCHMARK(BM_Idle)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    const QString screenshot = qEnvironmentVariable("VELDRA_BENCH_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        View& shown = view();
        shown.open(true);
        shown.waitForFrame([&] { return shown.viewer->visiblePointCount() == pointCount(); });
        // The window as drawn, through whichever render loop Qt Quick runs.
        if (shown.window.grabWindow().save(screenshot, "PNG"))
            std::fprintf(stderr, "Wrote %s\n", qPrintable(screenshot));
        else
            return 1;
    }
    return veldrabench::runBenchmarks(argc, argv);
}
