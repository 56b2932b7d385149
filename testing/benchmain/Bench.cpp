/*
 * Runs a Google Benchmark program and turns benchmark errors into a failing exit code. A reporter
 * wrapped around the library's display reporter passes everything on and collects the errors,
 * which are printed once the runs are over. Separately, paths handed out by largeFile() gather in
 * one process-wide list, whose destructor reports the files still on disk at exit.
 */
#include <veldrabench/Bench.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace veldrabench {

namespace {

// Lists the large files when the program ends.
class LargeFiles
{
public:
    ~LargeFiles()
    {
        bool first = true;
        for (const QString& path : std::as_const(m_paths)) {
            const QFileInfo info(path);
            // A path is recorded before its file is written, so it may never have come into being,
            // or may be gone again.
            if (!info.exists())
                continue;
            if (first)
                std::fprintf(stderr, "Files this benchmark leaves behind (delete them when done):\n");
            first = false;
            // Megabytes are decimal: 2,500,000 bytes print as 2.5 MB.
            std::fprintf(stderr, "  %s (%.1f MB)\n", qPrintable(path), double(info.size()) / 1e6);
        }
    }

    void add(const QString& path)
    {
        // Benchmarks may ask for paths from several threads; a path asked for again is listed
        // once.
        const QMutexLocker lock(&m_mutex);
        if (!m_paths.contains(path))
            m_paths.append(path);
    }

private:
    QMutex m_mutex;
    QStringList m_paths;
};

LargeFiles& largeFiles()
{
    // Built on the first call, so a program that never asks for a large file prints no list.
    static LargeFiles files;
    return files;
}

/// Shows the runs as Google Benchmark would (its display reporter, as the
/// arguments chose it) and notes whether any of them stopped with an error.
class ErrorNotingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit ErrorNotingReporter(benchmark::BenchmarkReporter* shown) : m_shown(shown) {}

    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // An entry reads like "BM_CannotMeasure/iterations:1: its fixture is missing".
        for (const Run& run : runs) {
            if (run.error_occurred)
                m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    const std::vector<std::string>& failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter* m_shown;
    std::vector<std::string> m_failed;
};

} // namespace

void quietLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

void usersRenderLoop()
{
    qunsetenv("QSG_RENDER_LOOP");
    qunsetenv("QSG_USE_SIMPLE_ANIMATION_DRIVER");
}

QString largeFile(const QString& name)
{
    // An empty variable counts as unset.
    const QString dir = qEnvironmentVariableIsEmpty("VELDRA_BENCH_DIR") ? QDir::tempPath()
                                                                       : qEnvironmentVariable("VELDRA_BENCH_DIR");
    const QString path = QDir(dir).filePath(name);
    largeFiles().add(path);
    return path;
}

int runBenchmarks(int argc, char** argv)
{
    quietLogging();
    // Takes the arguments it knows out of argv, so whatever remains is unrecognized. It must also
    // precede the creation of the display reporter, which depends on the parsed flags.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ErrorNotingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed().empty())
        return 0;
    // A figure that could not be measured is a failure, not a skipped line.
    for (const std::string& failure : reporter.failed())
        std::fprintf(stderr, "Not measured: %s\n", failure.c_str());
    return 1;
}

} // namespace veldrabench
