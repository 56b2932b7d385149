// The program's start-up, timed from outside: from the moment a process is
// started to the first frame its main window draws with a signed-in user and
// the flight library on the home page, and to the moment that window takes
// input (the modal splash has gone), with no stored flight and with 10 000.
// Each iteration starts two fresh processes on a prepared HOME, one after
// the other: first the anchor, a program that links Qt only, whose bare
// QQmlApplicationEngine shows an empty window, to its first frame; then the
// program (lumerisdesk_startup_probe, which runs the program's own body with
// the same libraries). Both report the shared libraries their process maps as
// main starts (those the dynamic loader brought before it), counted beside
// the times.
// With 10 000 flights the program also times the keys typed into the home
// page's search box, to the frame that shows each search's tiles, beside the
// same keys typed into a plain text input filtering a plain grid (the anchor).
// BM_OpenRealSizeFlight opens a flight of the size users record, as the Open
// button does, with a 10 ms heartbeat timer on the GUI thread: its longest
// gap from the open to the first frames showing the video, the whole picture
// of the whole cloud and the drone's log (the window drawing only the frames
// the program asks for), then over 3 s from a seek to the middle of its video,
// over 3 s of playing it on from there and over 3 s from its close, beside
// the same heartbeat's longest gap over the idle window just before, in the
// same program (the anchor). It also reports the program's peak memory with
// the flight open and playing (`peak_*_MB`, the process's resident
// high-water mark; `peak_added_*_MB`, over the idle window's resident size),
// beside the bytes of the flight's log and cloud (`data_MB`, the anchor;
// `peak_per_data`, `peak_added_per_data`). The flight is
// written once into $VELDRA_BENCH_DIR (the temporary folder when unset),
// which must exist, by the project's writers and ffmpeg: a packet log of
// VELDRA_BENCH_LOG_MB megabytes (199 unless set) from the runtime's logger,
// VELDRA_BENCH_VIDEO_S seconds (180) of 1080p30 video and a map whose ASCII
// PCD holds VELDRA_BENCH_POINTS points (3,000,000).
// Every program it starts draws under Qt Quick's own choice of render loop
// and animation driver, as users run it (threaded where the OpenGL driver
// allows it), not the GUI thread's loop the display script asks for; each
// benchmark's `threaded_render_loop` says whether every first frame it saw
// was drawn on a render thread of its own.
// A benchmark that cannot measure (its HOME or its flight cannot be made, a
// program does not show what it waits for) stops with an error, and the
// program then fails.
//
// Needs a display; run it on one of its own, as the GUI tests do:
//     bash cmake/VeldraQuickTest.sh build/benchmarks/lumerisdesk_startup_bench
#include "FirstFrame.h"

#include <cloudaccount/User.h>
#include <cloudaccount/UserFile.h>
#include <ingest/FlightFileEnvelope.h>
#include <mission/FlightDatabase.h>
#include <missionfixtures/FlightGenerator.h>
#include <syntheticlog/SyntheticLog.h>
#include <veldrabench/Bench.h>
#include <videofixtures/VideoFixture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int envOr(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

/// An ASCII PCD of `count` coloured points over a 200 m x 200 m x 30 m box.
bool writeCloud(const QString& path, int count)
{
    QFile pcd(path);
    if (!pcd.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z rgb\n"
                      "SIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH "
        + QByteArray::number(count) + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS " + QByteArray::number(count)
        + "\nDATA ascii\n";
    QRandomGenerator random(42);
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        text += QByteArray::number(random.bounded(200.0), 'f', 4) + ' ' + QByteArray::number(random.bounded(200.0), 'f', 4)
            + ' ' + QByteArray::number(random.bounded(30.0), 'f', 4) + ' '
            + QByteArray::number(random.bounded(0x1000000)) + '\n';
        if (text.size() > (1 << 22)) {
            ok = ok && pcd.write(text) == text.size();
            text.clear();
        }
    }
    return ok && pcd.write(text) == text.size() && pcd.flush();
}

/// The real-size flight, written on first request.
struct RealSizeFlight
{
    QString file;         // its flight file; empty when it cannot be written
    qint64 dataBytes = 0; // its log's and its cloud's, which its open reads
};

const RealSizeFlight& realSizeFlight()
{
    static const RealSizeFlight flight = []() -> RealSizeFlight {
        const int megabytes = envOr("VELDRA_BENCH_LOG_MB", 199);
        const int seconds = envOr("VELDRA_BENCH_VIDEO_S", 180);
        const int points = envOr("VELDRA_BENCH_POINTS", 3000000);
        const QString base = QFileInfo(veldrabench::largeFile(QStringLiteral("x"))).absolutePath();
        if (!QFileInfo(base).isDir()) {
            std::fprintf(stderr, "The benchmark folder %s does not exist\n", qPrintable(base));
            return {};
        }
        const QDir root(veldrabench::largeFile(
            QStringLiteral("open_flight_%1MB_%2s_%3").arg(megabytes).arg(seconds).arg(points)));
        // An odd number: a drone of the packet-log kind.
        korv::FlightDescriptorData data = korv::missionfixtures::generatedFlight(root, 1);
        data.setDuration(korv::Time(seconds, korv::sec, true));
        data.setHasMap(true);
        data.setHasThermal(false);
        const QDir folder = QFileInfo(data.ekvoFilePath()).absoluteDir();
        const QString cloud = QStringLiteral("maps/big/cloud.pcd");
        const auto written = [&] {
            return RealSizeFlight{data.ekvoFilePath(), QFileInfo(data.flightLogFilePath()).size()
                                                           + QFileInfo(folder.filePath(cloud)).size()};
        };
        if (QFileInfo(data.ekvoFilePath()).size() > 0)
            return written();
        QString error;
        // The timed mix writes about 0.386 MB per second of flight.
        const syntheticlog::Options log{int(megabytes / 0.386 * 1000), 1};
        if (!folder.mkpath(QStringLiteral("maps/big")) || !writeCloud(folder.filePath(cloud), points)
            || syntheticlog::writeLog(data.flightLogFilePath(), log, &error).isEmpty()
            || !korv::testing::VideoFixture::makeCounterVideo(data.videoFilesPaths().value(0), seconds, 30, 1920,
                                                              1080, &error)
            || !korv::FlightFileEnvelope::writeFixture(
                data.ekvoFilePath(), data, korv::FlightFileEnvelope::CurrentVersion,
                korv::missionfixtures::flightWithOneCloud(QStringLiteral("big"), QStringLiteral("maps/big"), cloud,
                                                          QStringLiteral("cloud")))) {
            std::fprintf(stderr, "Cannot write the flight in %s: %s\n", qPrintable(folder.path()), qPrintable(error));
            return {};
        }
        return written();
    }();
    return flight;
}

/// A HOME of its own with a signed-in (local) user and `flights` stored
/// flights, made once per count.
class Home
{
public:
    explicit Home(int flights)
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no folder for it: ") + m_dir.errorString();
            return;
        }
        const QDir home(m_dir.path());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        m_environment.insert(QStringLiteral("LUMERISDESK_PROBE_FLIGHTS"), QString::number(flights));
        // The screens' modules, where the build puts them.
        if (!m_environment.contains(QStringLiteral("QML_IMPORT_PATH")))
            m_environment.insert(QStringLiteral("QML_IMPORT_PATH"), QStringLiteral(VELDRA_PLUGINS_DIR));
        // The data folders as the program finds them on that HOME.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, m_environment.value(QLatin1String(name)).toUtf8());
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(data);
        m_ready = korv::UserFile::save(korv::User(QStringLiteral("local-bench"), QStringLiteral("Bench"),
                                                  korv::Credentials()),
                                       QDir(data).filePath(QStringLiteral("user.dat")));
        if (!m_ready) {
            m_error = QStringLiteral("its user file could not be written");
            return;
        }
        if (flights > 0) {
            korv::FlightDatabase database(korv::FlightDatabase::defaultDatabaseFilePath());
            m_ready = korv::missionfixtures::generateFlights(QDir(home.filePath(QStringLiteral("flights"))),
                                                             flights, &database)
                == flights;
            if (!m_ready)
                m_error = QStringLiteral("its flights could not be stored");
        }
    }
    bool ready() const { return m_ready; }
    /// Why the HOME is not ready.
    QString error() const { return QStringLiteral("the HOME could not be prepared: ") + m_error; }
    const QProcessEnvironment& environment() const { return m_environment; }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    bool m_ready = false;
    QString m_error;
};

/// What one start of a probe printed.
struct Start
{
    double firstFrame = -1; // seconds from the start to the first frame
    double input = -1;      // seconds from the start to the window taking input
    int libraries = -1;     // mapped as main started
    bool renderThread = false; // the first frame drawn on a thread of its own
};

/// Whether `words` are a probe's line "render-thread <1|0>"; `threaded`
/// then stays true only when that frame was drawn on a render thread of its
/// own (Qt Quick's threaded loop, which users get).
bool noteRenderThread(const QList<QByteArray>& words, bool& threaded)
{
    if (words.size() != 2 || words[0] != "render-thread")
        return false;
    threaded = threaded && words[1] == "1";
    return true;
}

/// One start of `program`; a negative first frame when it failed.
Start startOnce(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = startupbench::monotonicNs();
    process.start(program, {});
    Start start;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return start;
    start.renderThread = true;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2 || noteRenderThread(words, start.renderThread))
            continue;
        const double seconds = double(words[1].toLongLong() - started) / 1e9;
        if (words[0] == "first-frame")
            start.firstFrame = seconds;
        else if (words[0] == "input")
            start.input = seconds;
        else if (words[0] == "libraries-at-main")
            start.libraries = words[1].toInt();
    }
    return start;
}

/// The HOME with `flights` stored flights, made on first request.
Home& homeWith(int flights)
{
    static std::map<int, std::unique_ptr<Home>> homes;
    std::unique_ptr<Home>& home = homes[flights];
    if (!home)
        home = std::make_unique<Home>(flights);
    return *home;
}

/// The median, the smallest and the largest of `values` (not empty), in ms
/// of seconds given, or in the unit `suffix` names of values `scale` times
/// smaller.
void countFigures(benchmark::State& state, const char* name, std::vector<double> values,
                  const char* suffix = "_ms", double scale = 1e3)
{
    std::sort(values.begin(), values.end());
    const std::string prefix(name);
    state.counters[prefix + "_median" + suffix] = values[values.size() / 2] * scale;
    state.counters[prefix + "_min" + suffix] = values.front() * scale;
    state.counters[prefix + "_max" + suffix] = values.back() * scale;
}

/// Starts the anchor, then the program, at each iteration; the iteration's
/// time is the program's first frame. Counters: the program's first frame and
/// the moment its window takes input, the anchor's first frame (medians,
/// minima and maxima), the libraries each maps as main starts, and whether
/// every first frame of both was drawn on a render thread of its own.
void timeStarts(benchmark::State& state, const char* program, int flights, const QString& preload = QString())
{
    Home* home = &homeWith(flights);
    if (!home->ready()) {
        state.SkipWithError(qPrintable(home->error()));
        return;
    }
    const QString path = QString::fromUtf8(program);
    QProcessEnvironment environment = home->environment();
    if (!preload.isEmpty())
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
    std::vector<double> firstFrame;
    std::vector<double> input;
    std::vector<double> anchor;
    int libraries = -1;
    int anchorLibraries = -1;
    bool threaded = true;
    for (auto _ : state) {
        const Start bare = startOnce(QStringLiteral(BARE_WINDOW), home->environment());
        if (bare.firstFrame < 0 || bare.libraries < 0) {
            state.SkipWithError("the anchor did not draw its window");
            return;
        }
        const Start start = startOnce(path, environment);
        if (start.firstFrame < 0 || start.input < 0 || start.libraries < 0) {
            state.SkipWithError("the program did not draw its window or take input");
            return;
        }
        state.SetIterationTime(start.firstFrame);
        firstFrame.push_back(start.firstFrame);
        input.push_back(start.input);
        anchor.push_back(bare.firstFrame);
        libraries = start.libraries;
        anchorLibraries = bare.libraries;
        threaded = threaded && start.renderThread && bare.renderThread;
    }
    countFigures(state, "first_frame", firstFrame);
    countFigures(state, "input", input);
    countFigures(state, "anchor_first_frame", anchor);
    state.counters["libraries_at_main"] = libraries;
    state.counters["anchor_libraries_at_main"] = anchorLibraries;
    state.counters["threaded_render_loop"] = threaded;
}

void BM_ProgramFirstFrameEmptyLibrary(benchmark::State& state)
{
    timeStarts(state, STARTUP_PROBE, 0);
}

void BM_ProgramFirstFrame10kFlights(benchmark::State& state)
{
    timeStarts(state, STARTUP_PROBE, 10000);
}

/// The first key typed into the home page's search box with 10 000 flights
/// in the library, to the frame that shows its search's tiles (the box's
/// typing delay included), one program per iteration. The box is clicked
/// into 300 ms before the key, as a user does before typing. Counters over
/// the iterations: the first key, the later keys' longest time, an idle
/// frame of the same window; the anchor's first key and later keys' longest
/// time (the same keys into a plain text input filtering a plain grid over
/// the same flight table, after the same typing delay, in the same program);
/// the typing delay both include; and the first key's median over the
/// anchor's.
void BM_SearchFirstKeyToFrame10kFlights(benchmark::State& state)
{
    const Home& home = homeWith(10000);
    if (!home.ready()) {
        state.SkipWithError(qPrintable(home.error()));
        return;
    }
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("LUMERISDESK_PROBE_KEYS"), QStringLiteral("i,in,ins,insp,inspection 4"));
    // The first key's time and the later keys' longest, of the program and
    // of the anchor.
    std::map<std::string, std::vector<double>> figures;
    std::vector<double> idle;
    double typingDelayMs = -1;
    bool threaded = true;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(STARTUP_PROBE), {});
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not take the keys");
            return;
        }
        std::map<std::string, std::vector<double>> keys;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (noteRenderThread(line.split(' '), threaded))
                continue;
            const QByteArray kind = line.left(line.indexOf(' '));
            const QByteArray value = line.mid(line.lastIndexOf(' ') + 1);
            if (kind == "key" || kind == "anchor")
                keys[kind.toStdString()].push_back(double(value.toLongLong()) / 1e9);
            else if (kind == "idle")
                idle.push_back(double(value.toLongLong()) / 1e9);
            else if (kind == "typing-delay-ms")
                typingDelayMs = value.toDouble();
        }
        if (keys["key"].size() < 2 || keys["anchor"].size() != keys["key"].size() || typingDelayMs < 0) {
            state.SkipWithError("the keys were not timed in the program and in the anchor");
            return;
        }
        state.SetIterationTime(keys["key"].front());
        for (const char* kind : {"key", "anchor"}) {
            const std::vector<double>& times = keys[kind];
            figures[std::string(kind) + "_first"].push_back(times.front());
            figures[std::string(kind) + "_later_max"].push_back(*std::max_element(times.begin() + 1, times.end()));
        }
    }
    countFigures(state, "first_key", figures["key_first"]);
    countFigures(state, "later_keys_max", figures["key_later_max"]);
    countFigures(state, "idle_frame", idle.empty() ? std::vector<double>{0} : idle);
    countFigures(state, "anchor_first_key", figures["anchor_first"]);
    countFigures(state, "anchor_later_keys_max", figures["anchor_later_max"]);
    state.counters["typing_delay_ms"] = typingDelayMs;
    state.counters["threaded_render_loop"] = threaded;
    state.counters["first_key_per_anchor"] =
        state.counters["first_key_median_ms"] / state.counters["anchor_first_key_median_ms"];
}

/// The same start with OpenCV's image codecs and video input loaded before
/// main, as a program linking them directly would: what loading them on
/// first use saves.
void BM_ProgramFirstFrameEmptyLibraryCodecsAtStart(benchmark::State& state)
{
    timeStarts(state, STARTUP_PROBE, 0, QStringLiteral("libopencv_imgcodecs.so.406:libopencv_videoio.so.406"));
}

/// The real-size flight opened in the program, one program per iteration.
void BM_OpenRealSizeFlight(benchmark::State& state)
{
    const QString flight = realSizeFlight().file;
    const Home& home = homeWith(0);
    if (flight.isEmpty()) {
        state.SkipWithError("the flight could not be written");
        return;
    }
    if (!home.ready()) {
        state.SkipWithError(qPrintable(home.error()));
        return;
    }
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("LUMERISDESK_PROBE_OPEN"), flight);
    environment.insert(QStringLiteral("LUMERISDESK_PROBE_POINTS"),
                       QString::number(envOr("VELDRA_BENCH_POINTS", 3000000)));
    std::map<std::string, std::vector<double>> figures;
    std::map<std::string, std::vector<double>> megabytes;
    bool threaded = true;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(STARTUP_PROBE), {});
        if (!process.waitForFinished(900000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not show the opened flight");
            return;
        }
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (noteRenderThread(words, threaded))
                continue;
            if (words.size() == 2 && words[0].endsWith("-kib"))
                megabytes[words[0].chopped(4).toStdString()].push_back(words[1].toDouble() * 1024 / 1e6);
            else if (words.size() == 2)
                figures[words[0].toStdString()].push_back(words[1].toDouble() / 1e3);
            else if (words.size() == 3 && words[0] == "gap")
                std::fprintf(stderr, "gap of %s ms at %s ms\n", words[2].constData(), words[1].constData());
        }
        if (figures["open-gap"].empty()) {
            state.SkipWithError("no gap was reported");
            return;
        }
        state.SetIterationTime(figures["open-gap"].back());
    }
    for (const char* name : {"open-gap", "idle-gap", "video", "3d", "log", "seek-gap", "play-gap", "close-gap"}) {
        if (!figures[name].empty())
            countFigures(state, name, figures[name]);
    }
    const double idle = std::max(1.0, double(state.counters["idle-gap_median_ms"]));
    state.counters["open_per_idle_gap"] = state.counters["open-gap_median_ms"] / idle;
    state.counters["seek_per_idle_gap"] = state.counters["seek-gap_median_ms"] / idle;
    state.counters["close_per_idle_gap"] = state.counters["close-gap_median_ms"] / idle;
    state.counters["threaded_render_loop"] = threaded;
    // The memory: the process's peak with the flight open and playing, and
    // what it added over the idle window, beside the bytes of the log and
    // the cloud the open reads.
    const std::vector<double>& peak = megabytes["peak"];
    const std::vector<double>& idleResident = megabytes["rss-idle"];
    if (peak.size() == idleResident.size() && !peak.empty()) {
        std::vector<double> added(peak.size());
        for (size_t i = 0; i < peak.size(); ++i)
            added[i] = peak[i] - idleResident[i];
        countFigures(state, "peak", peak, "_MB", 1);
        countFigures(state, "peak_added", added, "_MB", 1);
        countFigures(state, "resident_playing", megabytes["rss-playing"], "_MB", 1);
        const double data = double(realSizeFlight().dataBytes) / 1e6;
        state.counters["data_MB"] = data;
        state.counters["peak_per_data"] = state.counters["peak_median_MB"] / data;
        state.counters["peak_added_per_data"] = state.counters["peak_added_median_MB"] / data;
    }
}

} // namespace

// Each iteration of a start starts the anchor, then the program.
BENCHMARK(BM_ProgramFirstFrameEmptyLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramFirstFrame10kFlights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRealSizeFlight)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchFirstKeyToFrame10kFlights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramFirstFrameEmptyLibraryCodecsAtStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv)
{
    // Every program started draws under Qt Quick's own choice of loop.
    veldrabench::usersRenderLoop();
    veldrabench::quietLogging();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumeris"));
    return veldrabench::runBenchmarks(argc, argv);
}
