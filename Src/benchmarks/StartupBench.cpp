// The program's start-up, timed from outside: from the moment a process is
// started to the first frame its main window draws with a signed-in user and
// the flight library on the home page, with no stored flight and with
// 10 000; beside it, in the same run, the anchor: a program that links Qt
// only, whose bare QQmlApplicationEngine shows an empty window, to its first
// frame. Each iteration starts a fresh process (lumerisdesk_startup_probe,
// which runs the program's own body with the same libraries, or
// lumerisdesk_bare_window) on a prepared HOME; the libraries the loader
// brings before main are counted (`ldd`) and reported beside the times.
// With 10 000 flights the program also times the keys typed into the home
// page's search box, to the frame that shows each result.
// BM_OpenRealSizeFlight opens a flight of the size users record, as the Open
// button does, with a 10 ms heartbeat timer on the GUI thread: its longest
// gap from the open to the first frames showing the video, the whole cloud
// and the drone's log, then over 3 s from a seek to the middle of its video
// and over 3 s from its close, beside the same heartbeat's longest gap over
// the idle window just before, in the same program (the anchor). The flight is
// written once into $VELDRA_BENCH_DIR (the temporary folder when unset) by
// the project's writers and ffmpeg: a packet log of VELDRA_BENCH_LOG_MB
// megabytes (199 unless set) from the runtime's logger, VELDRA_BENCH_VIDEO_S
// seconds (180) of 1080p30 video and a map whose ASCII PCD holds
// VELDRA_BENCH_POINTS points (3,000,000).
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

/// The flight file of the real-size flight, written on first request; empty
/// when it cannot be.
QString realSizeFlight()
{
    static const QString file = []() -> QString {
        const int megabytes = envOr("VELDRA_BENCH_LOG_MB", 199);
        const int seconds = envOr("VELDRA_BENCH_VIDEO_S", 180);
        const int points = envOr("VELDRA_BENCH_POINTS", 3000000);
        const QDir root(veldrabench::largeFile(
            QStringLiteral("open_flight_%1MB_%2s_%3").arg(megabytes).arg(seconds).arg(points)));
        // An odd number: a drone of the packet-log kind.
        korv::FlightDescriptorData data = korv::missionfixtures::generatedFlight(root, 1);
        data.setDuration(korv::Time(seconds, korv::sec, true));
        data.setHasMap(true);
        data.setHasThermal(false);
        if (QFileInfo(data.ekvoFilePath()).size() > 0)
            return data.ekvoFilePath();
        const QDir folder = QFileInfo(data.ekvoFilePath()).absoluteDir();
        const QString cloud = QStringLiteral("maps/big/cloud.pcd");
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
        return data.ekvoFilePath();
    }();
    return file;
}

/// A HOME of its own with a signed-in (local) user and `flights` stored
/// flights, made once per count.
class Home
{
public:
    explicit Home(int flights)
    {
        const QDir home(m_dir.path());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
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
        if (m_ready && flights > 0) {
            korv::FlightDatabase database(korv::FlightDatabase::defaultDatabaseFilePath());
            m_ready = korv::missionfixtures::generateFlights(QDir(home.filePath(QStringLiteral("flights"))),
                                                             flights, &database)
                == flights;
        }
    }
    bool ready() const { return m_ready; }
    const QProcessEnvironment& environment() const { return m_environment; }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    bool m_ready = false;
};

/// The libraries the dynamic loader brings in before `program`'s main.
int librariesAtStart(const QString& program, const QProcessEnvironment& environment)
{
    QProcess ldd;
    ldd.setProcessEnvironment(environment);
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(60000) || ldd.exitCode() != 0)
        return -1;
    return int(ldd.readAllStandardOutput().count('\n'));
}

/// One start: the seconds from starting the process to its first frame, or
/// a negative value.
double startOnce(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = startupbench::monotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-frame "))
            return double(line.mid(12).toLongLong() - started) / 1e9;
    }
    return -1;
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

void timeStarts(benchmark::State& state, const char* program, int flights, const QString& preload = QString())
{
    Home* home = &homeWith(flights);
    if (!home->ready()) {
        state.SkipWithError("the HOME could not be prepared");
        return;
    }
    const QString path = QString::fromUtf8(program);
    QProcessEnvironment environment = home->environment();
    if (!preload.isEmpty())
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
    for (auto _ : state) {
        const double seconds = startOnce(path, environment);
        if (seconds < 0) {
            state.SkipWithError("the program did not draw its window");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["libraries_before_main"] = librariesAtStart(path, environment);
}

/// The anchor: a Qt-only program showing an empty window.
void BM_BareEngineWindowFirstFrame(benchmark::State& state)
{
    timeStarts(state, BARE_WINDOW, 0);
}

void BM_ProgramFirstFrameEmptyLibrary(benchmark::State& state)
{
    timeStarts(state, STARTUP_PROBE, 0);
}

void BM_ProgramFirstFrame10kFlights(benchmark::State& state)
{
    timeStarts(state, STARTUP_PROBE, 10000);
}

/// The median, the smallest and the largest of `values` (not empty), in ms.
void countFigures(benchmark::State& state, const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::string prefix(name);
    state.counters[prefix + "_median_ms"] = values[values.size() / 2] * 1e3;
    state.counters[prefix + "_min_ms"] = values.front() * 1e3;
    state.counters[prefix + "_max_ms"] = values.back() * 1e3;
}

/// The first key typed into the home page's search box with 10 000 flights
/// in the library, to the frame that shows its result (the box's 50 ms
/// debounce included), one program per iteration. The box is clicked into
/// 300 ms before the key, as a user does before typing. Counters over the
/// iterations: the first key, the later keys' longest time, an idle frame of
/// the same window, and the anchor: a QSortFilterProxyModel searching the same
/// flight table for the same first text in the same program; and the first
/// key's median over the anchor's.
void BM_SearchFirstKeyToFrame10kFlights(benchmark::State& state)
{
    const Home& home = homeWith(10000);
    if (!home.ready()) {
        state.SkipWithError("the HOME could not be prepared");
        return;
    }
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("LUMERISDESK_PROBE_KEYS"), QStringLiteral("i,in,ins,insp,inspection 4"));
    std::vector<double> first;
    std::vector<double> later;
    std::vector<double> idle;
    std::vector<double> anchor;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(STARTUP_PROBE), {});
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not take the keys");
            return;
        }
        const size_t firstBefore = first.size();
        const size_t anchorBefore = anchor.size();
        double laterMax = 0;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const double seconds = double(line.mid(line.lastIndexOf(' ') + 1).toLongLong()) / 1e9;
            if (line.startsWith("key ")) {
                if (first.size() == firstBefore) {
                    state.SetIterationTime(seconds);
                    first.push_back(seconds);
                } else {
                    laterMax = std::max(laterMax, seconds);
                }
            } else if (line.startsWith("idle ")) {
                idle.push_back(seconds);
            } else if (line.startsWith("anchor ")) {
                anchor.push_back(seconds);
            }
        }
        if (first.size() == firstBefore || anchor.size() == anchorBefore) {
            state.SkipWithError("no key or no anchor was timed");
            return;
        }
        later.push_back(laterMax);
    }
    countFigures(state, "first_key", first);
    countFigures(state, "later_keys_max", later);
    countFigures(state, "idle_frame", idle.empty() ? std::vector<double>{0} : idle);
    countFigures(state, "anchor", anchor);
    state.counters["first_key_per_anchor"] = state.counters["first_key_median_ms"] / state.counters["anchor_median_ms"];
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
    const QString flight = realSizeFlight();
    const Home& home = homeWith(0);
    if (flight.isEmpty() || !home.ready()) {
        state.SkipWithError("the flight or the HOME could not be prepared");
        return;
    }
    QProcessEnvironment environment = home.environment();
    // Qt Quick's own choice of render loop, as the program runs for its users
    // (the display script asks for the GUI thread's loop, for the tests).
    environment.remove(QStringLiteral("QSG_RENDER_LOOP"));
    environment.remove(QStringLiteral("QSG_USE_SIMPLE_ANIMATION_DRIVER"));
    environment.insert(QStringLiteral("LUMERISDESK_PROBE_OPEN"), flight);
    environment.insert(QStringLiteral("LUMERISDESK_PROBE_POINTS"),
                       QString::number(envOr("VELDRA_BENCH_POINTS", 3000000)));
    std::map<std::string, std::vector<double>> figures;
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
            if (words.size() == 2)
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
    for (const char* name : {"open-gap", "idle-gap", "video", "3d", "log", "seek-gap", "close-gap"}) {
        if (!figures[name].empty())
            countFigures(state, name, figures[name]);
    }
    const double idle = std::max(1.0, double(state.counters["idle-gap_median_ms"]));
    state.counters["open_per_idle_gap"] = state.counters["open-gap_median_ms"] / idle;
    state.counters["seek_per_idle_gap"] = state.counters["seek-gap_median_ms"] / idle;
    state.counters["close_per_idle_gap"] = state.counters["close-gap_median_ms"] / idle;
}

} // namespace

// Anchor first, then the program, interleaved by the repetitions.
BENCHMARK(BM_BareEngineWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramFirstFrameEmptyLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramFirstFrame10kFlights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRealSizeFlight)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchFirstKeyToFrame10kFlights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramFirstFrameEmptyLibraryCodecsAtStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv)
{
    veldrabench::quietLogging();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumeris"));
    return veldrabench::runBenchmarks(argc, argv);
}
