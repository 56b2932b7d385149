// The 3D view of a flight at the size users record, drawn by Qt Quick in a
// 1600 x 900 window: a map folder with a cloud of VELDRA_BENCH_POINTS points
// (3,000,000 unless set) as an ASCII PCD and a trajectory, and a drone.
//   BM_OpenMap       from handing the maps to the scene to the first frame
//                    showing the whole cloud, the view filling the window,
//                    each repetition in a process of its own (this program,
//                    started with VELDRA_BENCH_OPEN_MAP_ONCE set) once its
//                    empty scene is drawn; the anchor BM_PcdDecode is
//                    `PcdLoader::decode` of the same file alone as the view
//                    calls it (each point taken into arrays as it is read,
//                    none kept in a list), whose own anchor BM_PlainParse is
//                    a floor: the file read in blocks and its numbers split
//                    by `std::from_chars` into arrays made at the cloud's
//                    size. It also reports the memory the open scene holds
//                    over that process's empty scene, steady (`steady_*`,
//                    resident size once drawn) and at its peak (`peak_*`),
//                    each as a fixed part (`*_fixed_MB`) and a part per
//                    point (`*_B_per_point`), told apart by a second open of
//                    a tenth of the points; and the part of the time until
//                    the cloud was in the scene (`read_ms`), the rest being
//                    its upload and drawing.
//   BM_Playback/0|1  ten seconds of a 1080p30 video played as a flight's
//                    video page shows it: the 3D view on the left third of
//                    the window, the video's picture beside it
//                    (`VideoFrameItem` of the Videodeck module over a
//                    `FlightVideoModel`), the drone moved to the video's
//                    time at each of its steps. Counts the pictures of the
//                    video decoded and drawn in a frame the window swapped,
//                    per second (`pictures_per_s`; the video has
//                    `video_fps`), without the map (0, the anchor) and with
//                    it (1); and the window's frames per second.
//   BM_Idle          the window open, nothing moving, five seconds: the
//                    heartbeat's own longest gap on this machine now,
//                    timed from the window's first frame on the screen.
// Each reports the longest gap of a 10 ms heartbeat timer on the GUI thread
// (`longest_gap_ms`). The window draws under the render loop Qt Quick
// chooses, as users run it, even where the environment asks for another (the
// display script of the tests asks for the GUI thread's): BM_Playback and
// BM_Idle report `threaded_render_loop`, 1 when its frames were swapped on a
// render thread of their own. A benchmark that cannot measure (no cloud, no
// video decoded, no picture shown) stops with an error and the program
// fails. The fixtures are written into $VELDRA_BENCH_DIR (the temporary
// folder when unset), which must exist; the video by ffmpeg. With
// VELDRA_BENCH_SCREENSHOT set, the window as playback shows it with the map
// is also saved once at 1600 x 900 into that PNG (the camera the scene fits
// on its own).
// Needs OpenGL, e.g. (one command):
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb
//     LIBGL_ALWAYS_SOFTWARE=1 build/benchmarks/viewer_playback_bench --benchmark_repetitions=3
#include <coretools/ProcessHeap.h>
#include <veldrabench/Bench.h>
#include <veldrabench/Heartbeat.h>
#include <veldrabench/PeakMemory.h>

#include <viewer/FramebufferObjectItem.h>
#include <viewer/Viewer3dModel.h>

#include <mission/MapManager.h>
#include <robot/Robot.h>
#include <scenedata/MapData.h>
#include <scenedata/PcdLoader.h>
#include <videodeckmodel/FlightVideoModel.h>
#include <videofixtures/VideoFixture.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace korv;

constexpr double TrajectorySeconds = 180.0;
const QSize WindowSize(1600, 900);
// The video: 1080p at 30 frames per second, longer than a playback.
constexpr int VideoSeconds = 40;
constexpr int VideoFps = 30;
constexpr int PlaybackMs = 10000;
// How long a wait for a frame may take before the benchmark gives up.
constexpr int FrameWaitMs = 180000;

int pointCount()
{
    const int points = qEnvironmentVariableIntValue("VELDRA_BENCH_POINTS");
    return points > 0 ? points : 3000000;
}

/// Stops the program, saying so, when the folder the fixtures are written
/// into does not exist: nothing is measured without them.
void requireDataFolder()
{
    const QString base = QFileInfo(veldrabench::largeFile(QStringLiteral("x"))).absolutePath();
    if (!QFileInfo(base).isDir()) {
        std::fprintf(stderr, "The benchmark folder %s does not exist\n", qPrintable(base));
        std::exit(1);
    }
}

/// The map folder of a cloud of `count` points, written once: a cloud over a
/// 200 m x 200 m x 30 m box, recorded over three minutes, and the drone's
/// path over it.
QString mapFolder(int count = pointCount())
{
    static std::map<int, QString> written;
    if (const auto found = written.find(count); found != written.end())
        return found->second;
    const QString folder = [count] {
        requireDataFolder();
        const QString path = veldrabench::largeFile(QStringLiteral("viewer_playback_%1").arg(count));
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
    written.emplace(count, folder);
    return folder;
}

using veldrabench::Heartbeat;

/// The video file, written once by ffmpeg; empty when it cannot be.
QString videoFile()
{
    static const QString file = []() -> QString {
        const QString path = veldrabench::largeFile(
            QStringLiteral("viewer_playback_1080p%1_%2s.mp4").arg(VideoFps).arg(VideoSeconds));
        if (QFileInfo(path).size() > 0)
            return path;
        requireDataFolder();
        QString error;
        if (!korv::testing::VideoFixture::makeCounterVideo(path, VideoSeconds, VideoFps, 1920, 1080, &error)) {
            std::fprintf(stderr, "Cannot write the video %s: %s\n", qPrintable(path), qPrintable(error));
            return {};
        }
        return path;
    }();
    return file;
}

/// Counts the pictures of the video item that reach the screen: a picture
/// the item took (its `taken` grew) counts once, at the swap of the first
/// frame synchronised after it. Pictures taken between two frames count
/// once: only the last of them is shown.
class ShownPictures
{
public:
    ShownPictures(QQuickWindow& window, QQuickItem* video) : m_video(video), m_synced(taken())
    {
        // Read while the GUI thread waits for the frame's synchronisation.
        m_connections << QObject::connect(&window, &QQuickWindow::beforeSynchronizing, [this] {
            const int now = taken();
            if (now != m_synced) {
                m_synced = now;
                m_inFrame = true;
            }
        });
        m_connections << QObject::connect(&window, &QQuickWindow::frameSwapped, [this] {
            if (m_inFrame.exchange(false))
                ++m_shown;
        });
    }
    ~ShownPictures()
    {
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    ShownPictures(const ShownPictures&) = delete;
    ShownPictures& operator=(const ShownPictures&) = delete;

    int shown() const { return m_shown; }

private:
    int taken() const { return m_video->property("taken").toInt(); }

    QQuickItem* m_video;
    int m_synced;
    std::atomic<bool> m_inFrame{false};
    std::atomic<int> m_shown{0};
    QList<QMetaObject::Connection> m_connections;
};

/// A window showing one scene, with or without its map, alone or beside the
/// video as a flight's video page shows them.
struct View
{
    QQmlEngine engine;
    FlightVideoModel videoModel;
    QQuickWindow window;
    FramebufferObjectItem* item = nullptr;
    std::unique_ptr<QQuickItem> video;
    std::unique_ptr<Viewer3dModel> viewer;
    std::unique_ptr<MapManager> maps;
    Robot robot;
    QString error; // why the view cannot show the video
    bool firstFrameShown = false;
    // Whether the window's frames are swapped on a thread of their own (Qt
    // Quick's threaded render loop) rather than the GUI thread (the basic
    // loop); -1 before the first.
    std::atomic<int> renderThread{-1};

    View()
    {
        window.resize(WindowSize);
        // Around the video's picture, black as the flight's player.
        window.setColor(Qt::black);
        item = new FramebufferObjectItem(window.contentItem());
        // The video's item of the Videodeck module, counting the pictures it
        // takes from its model.
        engine.addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
        QQmlComponent component(&engine);
        component.setData("import Videodeck 1.0\n"
                          "VideoFrameItem { property int taken: 0; onPendingChanged: if (!pending) ++taken }\n",
                          QUrl());
        video.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!video) {
            error = QStringLiteral("the Videodeck module is not there: ") + component.errorString();
        } else {
            video->setParentItem(window.contentItem());
            video->setProperty("model", QVariant::fromValue(static_cast<VideoModel*>(&videoModel)));
        }
        QObject::connect(&videoModel, &VideoModel::timePositionChanged, &videoModel, [this] {
            if (viewer)
                viewer->setRobotLogTime(Time(videoModel.timePosition(), sec, true));
        });
        showVideo(false);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { firstFrameShown = true; });
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] { renderThread = QThread::currentThread() != window.thread() ? 1 : 0; }, Qt::DirectConnection);
        window.show();
    }
    ~View()
    {
        video.reset();
        item->setModel(nullptr);
    }

    /// The 3D view fills the window, or takes its left third with the video
    /// beside it.
    void showVideo(bool shown)
    {
        const qreal split = shown ? std::round(WindowSize.width() / 3.0) : WindowSize.width();
        item->setPosition(QPointF(0, 0));
        item->setSize(QSizeF(split, WindowSize.height()));
        if (video) {
            video->setVisible(shown);
            video->setPosition(QPointF(split, 0));
            video->setSize(QSizeF(WindowSize.width() - split, WindowSize.height()));
        }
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

    /// The video's picture at its start shown: false, with `error` set, when
    /// it cannot be.
    bool showVideoStart()
    {
        if (!video)
            return false;
        const QString file = videoFile();
        if (file.isEmpty()) {
            error = QStringLiteral("the video could not be written");
            return false;
        }
        videoModel.setState(VideoModel::Pause);
        videoModel.setRgb({file});
        // The video is read on a worker: its duration comes once it is read.
        QElapsedTimer reading;
        reading.start();
        while (videoModel.readingFiles() && reading.elapsed() < FrameWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        videoModel.seek(0);
        if (videoModel.duration() <= 0) {
            error = QStringLiteral("the video does not read: ") + file;
            return false;
        }
        showVideo(true);
        if (!waitForFrame([this] {
                return !video->property("pending").toBool() && !video->property("frameSize").toSize().isEmpty();
            })) {
            error = QStringLiteral("no picture of the video was shown");
            return false;
        }
        return true;
    }

    /// Turns the event loop until a frame showing every point is shown
    /// after `ready` holds (a large cloud fills in over several frames);
    /// false when none is within `FrameWaitMs`.
    template <typename Ready>
    bool waitForFrame(Ready ready)
    {
        QEventLoop loop;
        bool armed = false;
        bool shown = false;
        auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (armed && item->drawnWhole()) {
                shown = true;
                loop.quit();
            }
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!armed && ready()) {
                armed = true;
                item->update();
            }
        });
        poll.start(1);
        QTimer::singleShot(FrameWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        return shown;
    }

    /// Waits for the window's first frame on the screen: until then the
    /// window is being mapped and its drawing set up, which is no gap of an
    /// open window.
    bool waitForFirstFrame()
    {
        QElapsedTimer clock;
        clock.start();
        while (!firstFrameShown && clock.elapsed() < FrameWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return firstFrameShown;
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

/// Medians come with the minimum and the maximum of the repetitions; the time
/// is the real time, or the one the benchmark gives (`manualTime`).
benchmark::internal::Benchmark* withSpread(benchmark::internal::Benchmark* bench, bool manualTime = false)
{
    if (manualTime)
        bench->UseManualTime();
    else
        bench->UseRealTime();
    return bench->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

/// The anchor of the decode, a floor for any reading of the same text: the
/// file read in blocks of a mebibyte into one buffer, each line split into
/// its four numbers by `std::from_chars` into arrays made at the cloud's size
/// before the timing (positions and colours), nothing else kept per point.
void BM_PlainParse(benchmark::State& state)
{
    const QString cloud = QDir(mapFolder()).filePath(QStringLiteral("cloud.pcd"));
    const size_t count = size_t(pointCount());
    constexpr size_t BlockSize = size_t(1) << 20;
    constexpr std::string_view DataLine = "\nDATA ascii\n";
    std::vector<char> block(BlockSize);
    std::vector<float> xyz(3 * count);
    std::vector<quint32> colours(count);
    for (auto _ : state) {
        QFile file(cloud);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the cloud");
            return;
        }
        size_t points = 0;
        size_t kept = 0; // bytes of an unfinished line carried to the block's start
        bool inData = false;
        bool wrong = false;
        qint64 read = 0;
        while (!wrong && (read = file.read(block.data() + kept, qint64(BlockSize - kept))) > 0) {
            const char* at = block.data();
            const char* const end = at + kept + size_t(read);
            if (!inData) {
                const char* const data = std::search(at, end, DataLine.begin(), DataLine.end());
                if (data == end) {
                    wrong = true; // the header is longer than a block
                    break;
                }
                at = data + DataLine.size();
                inData = true;
            }
            // Whole lines only: the last, unfinished one waits for the next block.
            const char* const last = std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(at), '\n').base();
            while (at < last && points < count) {
                float* const position = xyz.data() + 3 * points;
                for (int axis = 0; axis < 3; ++axis)
                    at = std::from_chars(at, last, position[axis]).ptr + 1;
                const auto [next, error] = std::from_chars(at, last, colours[points]);
                if (error != std::errc()) {
                    wrong = true;
                    break;
                }
                at = next + 1;
                ++points;
            }
            kept = size_t(end - last);
            std::memmove(block.data(), last, kept);
        }
        if (wrong || points != count) {
            state.SkipWithError("the cloud was not read whole");
            return;
        }
        benchmark::DoNotOptimize(xyz.data());
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(cloud).size());
    state.SetLabel("anchor of the decode: plain reading");
}
BENCHMARK(BM_PlainParse)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

/// `PcdLoader::decode` of the map's cloud as the 3D view calls it: each point
/// taken as the reader offers it into arrays made at the cloud's size (its
/// position and its time), the predicate keeping none in the reader's list.
void BM_PcdDecode(benchmark::State& state)
{
    const QString cloud = QDir(mapFolder()).filePath(QStringLiteral("cloud.pcd"));
    const size_t count = size_t(pointCount());
    for (auto _ : state) {
        std::vector<float> xyz;
        std::vector<float> times;
        xyz.reserve(3 * count);
        times.reserve(count);
        const QList<ColoredDataPoint> listed = PcdLoader::decode(
            cloud, nullptr,
            [&](ColoredDataPoint& point) {
                const QVector3D& v = point.v();
                xyz.insert(xyz.end(), {v.x(), v.y(), v.z()});
                times.push_back(float(point.timeRecorded().value(sec)));
                return false;
            },
            QQuaternion());
        if (!listed.isEmpty() || times.size() != count) {
            state.SkipWithError("the cloud was not read whole");
            return;
        }
        benchmark::DoNotOptimize(xyz.data());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(cloud).size());
    state.SetLabel("anchor of the open's read");
}
BENCHMARK(BM_PcdDecode)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

/// What one open of the map measured.
struct OpenFigures
{
    double openMs = 0;
    double readMs = 0;
    double longestGapMs = 0;
    double steadyBytes = 0; // resident once drawn, over the empty scene
    double peakBytes = 0;   // the peak until then, over the empty scene
};

/// Opens the map once in this process, its empty scene drawn first: the
/// figures, or an error.
bool openMapOnce(OpenFigures& figures, QString& error)
{
    View& shown = view();
    shown.showVideo(false);
    shown.open(false);
    if (!shown.waitForFrame([] { return true; })) {
        error = QStringLiteral("the empty scene was not drawn");
        return false;
    }
    const qint64 empty = veldrabench::resetPeak();
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    shown.open(true);
    const bool drawn = shown.waitForFrame([&] {
        if (shown.viewer->visiblePointCount() != pointCount())
            return false;
        figures.readMs = double(clock.elapsed());
        return true;
    });
    figures.openMs = double(clock.elapsed());
    if (!drawn) {
        error = QStringLiteral("the cloud was not drawn whole");
        return false;
    }
    figures.longestGapMs = heartbeat.longestMs();
    figures.steadyBytes = double(veldrabench::statusKiB("VmRSS:") - empty) * 1024.0;
    figures.peakBytes = double(veldrabench::statusKiB("VmHWM:") - empty) * 1024.0;
    return true;
}

// The environment variable that makes this program open the map once and
// print its figures ("open-map <open ms> <read ms> <gap ms> <steady bytes>
// <peak bytes>"), for BM_OpenMap.
const char OpenMapOnce[] = "VELDRA_BENCH_OPEN_MAP_ONCE";

/// Opens the map of `count` points in a process of its own (this program
/// with `OpenMapOnce` set): its figures, or false.
bool openMapInProcess(int count, OpenFigures& figures)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(OpenMapOnce), QStringLiteral("1"));
    environment.insert(QStringLiteral("VELDRA_BENCH_POINTS"), QString::number(count));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {});
    const bool ended = process.waitForFinished(FrameWaitMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
    if (!ended || words.size() != 6 || words[0] != "open-map")
        return false;
    figures = {words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), words[4].toDouble(),
               words[5].toDouble()};
    return true;
}

/// Each repetition opens the map in a process of its own (nothing of the
/// previous repetition's scene is in its memory or its caches), and a tenth
/// of its points in another: the memory the open scene holds is a fixed part
/// (the drawing's own buffers, the driver's) and a part per point, told
/// apart by the two sizes (`*_fixed_MB`, `*_B_per_point`).
void BM_OpenMap(benchmark::State& state)
{
    const int count = pointCount();
    const int small = std::max(1, count / 10);
    mapFolder(count);
    mapFolder(small);
    OpenFigures figures;
    OpenFigures smaller;
    for (auto _ : state) {
        if (!openMapInProcess(small, smaller) || !openMapInProcess(count, figures)) {
            state.SkipWithError("the process that opens the map did not report it");
            return;
        }
        state.SetIterationTime(figures.openMs / 1000.0);
    }
    state.counters["longest_gap_ms"] = figures.longestGapMs;
    state.counters["read_ms"] = figures.readMs;
    // bytes = fixed + per point × points, through both opens.
    const auto split = [&](const char* name, double whole, double part) {
        const double perPoint = count > small ? (whole - part) / (count - small) : whole / count;
        state.counters[std::string(name) + "_B_per_point"] = perPoint;
        state.counters[std::string(name) + "_fixed_MB"] = (whole - perPoint * count) / 1e6;
    };
    split("steady", figures.steadyBytes, smaller.steadyBytes);
    split("peak", figures.peakBytes, smaller.peakBytes);
    state.SetLabel(QStringLiteral("memory from %1 and %2 points").arg(count).arg(small).toStdString());
}
BENCHMARK(BM_OpenMap)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b, true); });

void BM_Playback(benchmark::State& state)
{
    const bool withMap = state.range(0) != 0;
    View& shown = view();
    shown.open(withMap);
    if (!shown.showVideoStart()) {
        state.SkipWithError(qPrintable(shown.error));
        return;
    }
    if (!shown.waitForFrame([&] { return !withMap || shown.viewer->visiblePointCount() == pointCount(); })) {
        state.SkipWithError("the cloud was not drawn whole");
        return;
    }
    double pictureRate = 0.0;
    double frameRate = 0.0;
    double longest = 0.0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        ShownPictures pictures(shown.window, shown.video.get());
        std::atomic<int> frames{0};
        const auto counting = QObject::connect(&shown.window, &QQuickWindow::frameSwapped, [&] { ++frames; });
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        shown.videoModel.setState(VideoModel::Play);
        QTimer::singleShot(PlaybackMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(clock.elapsed()) / 1000.0;
        const double played = shown.videoModel.timePosition();
        shown.videoModel.setState(VideoModel::Pause);
        QObject::disconnect(counting);
        pictureRate = pictures.shown() / seconds;
        frameRate = frames / seconds;
        longest = heartbeat.longestMs();
        if (pictures.shown() == 0 || played <= 0) {
            state.SkipWithError("the video did not play: no picture of it was shown");
            return;
        }
    }
    shown.showVideo(false);
    state.counters["pictures_per_s"] = pictureRate;
    state.counters["video_fps"] = VideoFps;
    state.counters["frames_per_s"] = frameRate;
    state.counters["longest_gap_ms"] = longest;
    state.counters["threaded_render_loop"] = shown.renderThread.load();
    state.SetLabel(withMap ? "with the map" : "anchor: without the map");
}
BENCHMARK(BM_Playback)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

void BM_Idle(benchmark::State& state)
{
    View& shown = view();
    if (!shown.waitForFirstFrame()) {
        state.SkipWithError("the window showed no frame");
        return;
    }
    double longest = 0.0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        longest = heartbeat.longestMs();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["threaded_render_loop"] = shown.renderThread.load();
    state.SetLabel(shown.viewer ? "anchor of the gaps" : "anchor of the gaps (no scene)");
}
BENCHMARK(BM_Idle)->Apply([](benchmark::internal::Benchmark* b) { withSpread(b); });

} // namespace

int main(int argc, char** argv)
{
    // The program's heap rules, before any thread starts, as its main sets them.
    korv::ProcessHeap::setUp();
    veldrabench::usersRenderLoop();
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    if (qEnvironmentVariableIsSet(OpenMapOnce)) {
        veldrabench::quietLogging();
        OpenFigures figures;
        QString error;
        if (!openMapOnce(figures, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("open-map %f %f %f %f %f\n", figures.openMs, figures.readMs, figures.longestGapMs,
                    figures.steadyBytes, figures.peakBytes);
        return 0;
    }
    const QString screenshot = qEnvironmentVariable("VELDRA_BENCH_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        View& shown = view();
        shown.open(true);
        if (!shown.showVideoStart()) {
            std::fprintf(stderr, "%s\n", qPrintable(shown.error));
            return 1;
        }
        shown.waitForFrame([&] { return shown.viewer->visiblePointCount() == pointCount(); });
        // The window as drawn, through whichever render loop Qt Quick runs.
        if (shown.window.grabWindow().save(screenshot, "PNG"))
            std::fprintf(stderr, "Wrote %s\n", qPrintable(screenshot));
        else
            return 1;
        shown.showVideo(false);
    }
    return veldrabench::runBenchmarks(argc, argv);
}
