#include <veldrabench/Bench.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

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
            if (!info.exists())
                continue;
            if (first)
                std::fprintf(stderr, "Files this benchmark leaves behind (delete them when done):\n");
            first = false;
            std::fprintf(stderr, "  %s (%.1f MB)\n", qPrintable(path), double(info.size()) / 1e6);
        }
    }

    void add(const QString& path)
    {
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
    static LargeFiles files;
    return files;
}

} // namespace

void quietLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

QString largeFile(const QString& name)
{
    const QString dir = qEnvironmentVariableIsEmpty("VELDRA_BENCH_DIR") ? QDir::tempPath()
                                                                       : qEnvironmentVariable("VELDRA_BENCH_DIR");
    const QString path = QDir(dir).filePath(name);
    largeFiles().add(path);
    return path;
}

int runBenchmarks(int argc, char** argv)
{
    quietLogging();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace veldrabench
