// The program's start-up: from the call of its body to the moment the main
// view has set `applicationLoaded.loaded` (the splash's `loaded` follows it),
// with an empty flight database and with 10 000 stored flights; beside it,
// in the same run, a bare QQmlApplicationEngine loading an empty window in a
// fresh QApplication (the anchor). Each iteration starts a whole program on
// a temporary HOME and shuts it down again; only the start-up is timed.
//
// Needs a display; run it on one of its own, as the GUI tests do:
//     bash cmake/VeldraQuickTest.sh build/benchmarks/lumerisdesk_startup_bench
#include "lumerisdesk/Program.h"

#include <mission/FlightDatabase.h>
#include <missionfixtures/FlightGenerator.h>
#include <veldrabench/Bench.h>

#include <QApplication>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

/// The benchmark's HOME, made once: the settings' folder it holds is kept
/// by Qt for the life of the process.
QTemporaryDir* homeRoot()
{
    static QTemporaryDir root;
    return &root;
}

/// Data folders of their own (where the flight database lives) for as long
/// as it lives, inside the benchmark's HOME.
class Home
{
public:
    Home() : m_dir(QDir(homeRoot()->path()).filePath(QStringLiteral("data-XXXXXX")))
    {
        const QDir data(m_dir.path());
        qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("share")).toUtf8());
        qputenv("XDG_CACHE_HOME", data.filePath(QStringLiteral("cache")).toUtf8());
    }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

private:
    QTemporaryDir m_dir;
};

/// Stores `count` flights (folders, flight files and database rows) where
/// the program finds them on this HOME.
bool storeFlights(const Home& home, int count)
{
    int argc = 1;
    char name[] = "lumerisdesk_startup_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumeris"));
    korv::FlightDatabase database(korv::FlightDatabase::defaultDatabaseFilePath());
    return korv::missionfixtures::generateFlights(QDir(home.path(QStringLiteral("flights"))), count, &database)
        == count;
}

/// Turns the event loop until `done` answers true (at most a minute).
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool splashLoaded()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("splash") && window->property("loaded").toBool())
            return true;
    }
    return false;
}

/// One start of the program: the seconds to `loaded`, or a negative value.
double startProgram()
{
    QByteArray program("lumerisdesk");
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    QElapsedTimer clock;
    double seconds = -1;
    lumerisdesk::RunOptions options;
    options.eventLoop = [&](QApplication&) {
        if (spinUntil(splashLoaded))
            seconds = double(clock.nsecsElapsed()) / 1e9;
        return 0;
    };
    clock.start();
    if (lumerisdesk::run(argc, argv, options) != 0)
        return -1;
    return seconds;
}

void programStartup(benchmark::State& state, int flights)
{
    Home home;
    if (flights > 0 && !storeFlights(home, flights)) {
        state.SkipWithError("the flights could not be stored");
        return;
    }
    for (auto _ : state) {
        const double seconds = startProgram();
        if (seconds < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ProgramStartupEmptyDatabase(benchmark::State& state)
{
    programStartup(state, 0);
}

void BM_ProgramStartup10kFlights(benchmark::State& state)
{
    programStartup(state, 10000);
}

/// The anchor: a fresh application whose bare engine loads an empty window.
void BM_BareEngineEmptyWindow(benchmark::State& state)
{
    Home home;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QByteArray program("bare");
        char* argv[] = {program.data(), nullptr};
        int argc = 1;
        QApplication app(argc, argv);
        QQmlApplicationEngine engine;
        engine.loadData("import QtQuick\nimport QtQuick.Window\nWindow { visible: true; width: 1000; height: 600 }\n");
        if (engine.rootObjects().isEmpty()) {
            state.SkipWithError("the empty window did not load");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_BareEngineEmptyWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramStartupEmptyDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramStartup10kFlights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    veldrabench::quietLogging();
    const QDir home(homeRoot()->path());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    // The screens' modules, where the build puts them.
    if (!qEnvironmentVariableIsSet("QML_IMPORT_PATH"))
        qputenv("QML_IMPORT_PATH", VELDRA_PLUGINS_DIR);
    return veldrabench::runBenchmarks(argc, argv);
}
