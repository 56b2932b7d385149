// LAS writing and reading of 10 million points: points/s, MB/s and the peak
// memory above the process's memory before the operation.
//
// The files stay in $VELDRA_BENCH_DIR (default: the temporary folder) as
// scenedata-bench-f<format>.las (about 300 MB each). The reading is timed
// beside the independent reader copc on the same file, in the same run
// (BM_LasRead_Copc: `node tools/node/lascheck/lascheck.js summary <file>`, its
// own time for reading the file and every point's fields, and its peak
// resident size), when node and the npm package are there.

#include <scenedata/LasLoader.h>
#include <veldrabench/Bench.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using korv::ColoredDataPoint;
using korv::LasLoader;

namespace {

constexpr int PointCount = 10'000'000;

const QList<ColoredDataPoint>& points()
{
    static const QList<ColoredDataPoint> cloud = [] {
        QRandomGenerator random(7);
        QList<ColoredDataPoint> list;
        list.reserve(PointCount);
        for (int i = 0; i < PointCount; ++i) {
            const QVector3D v(float(random.bounded(1000.0) - 500.0), float(random.bounded(1000.0) - 500.0),
                              float(random.bounded(100.0)));
            list.append(ColoredDataPoint(v, QColor::fromRgba64(quint16(i), quint16(i >> 8), quint16(i >> 16)),
                                         float(i & 0xFFFF), korv::Time(1.7e9 + i * 1e-5, korv::sec, true)));
        }
        return list;
    }();
    return cloud;
}

QString benchPath(int format)
{
    return veldrabench::largeFile(QString("scenedata-bench-f%1.las").arg(format));
}

/// A kB figure of /proc/self/status ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0.0;
}

/// Resets the peak resident size to the current one and answers the current one.
double resetPeakMegabytes()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMegabytes("VmRSS");
}

void report(benchmark::State& state, double bytesPerIteration, double baseMegabytes)
{
    const double iterations = double(state.iterations());
    state.counters["points/s"] = benchmark::Counter(PointCount * iterations, benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(bytesPerIteration / 1e6 * iterations, benchmark::Counter::kIsRate);
    state.counters["peakMB_above_base"] = statusMegabytes("VmHWM") - baseMegabytes;
    state.counters["fileMB"] = bytesPerIteration / 1e6;
}

void BM_LasWrite(benchmark::State& state)
{
    const int format = int(state.range(0));
    const auto& cloud = points();
    const QString path = benchPath(format);
    const double base = resetPeakMegabytes();
    for (auto _ : state) {
        if (!LasLoader::encode(path, cloud, format, nullptr))
            state.SkipWithError("writing failed");
    }
    report(state, double(QFileInfo(path).size()), base);
}

void BM_LasRead(benchmark::State& state)
{
    const int format = int(state.range(0));
    const QString path = benchPath(format);
    if (!QFile::exists(path) && !LasLoader::encode(path, points(), format, nullptr)) {
        state.SkipWithError("writing failed");
        return;
    }
    const double base = resetPeakMegabytes();
    for (auto _ : state) {
        const auto read = LasLoader::decode(path, nullptr);
        if (read.size() != PointCount)
            state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(read.constData());
    }
    report(state, double(QFileInfo(path).size()), base);
}

/// Times copc reading the same file, by its own clock.
void BM_LasRead_Copc(benchmark::State& state)
{
    const int format = int(state.range(0));
    const QString path = benchPath(format);
    if (!QFile::exists(path) && !LasLoader::encode(path, points(), format, nullptr)) {
        state.SkipWithError("writing failed");
        return;
    }
    double peak = 0.0;
    for (auto _ : state) {
        QProcess node;
        node.start(QStringLiteral("node"), {QStringLiteral(SCENEDATA_LASCHECK), QStringLiteral("summary"), path});
        if (!node.waitForFinished(600000) || node.exitCode() != 0) {
            state.SkipWithError("copc could not read the file (is node there?)");
            return;
        }
        const QJsonObject summary = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        if (summary["header"]["pointCount"].toInt() != PointCount) {
            state.SkipWithError("copc read another number of points");
            return;
        }
        state.SetIterationTime(summary["seconds"].toDouble());
        peak = std::max(peak, summary["peakRssMegabytes"].toDouble());
    }
    const double iterations = double(state.iterations());
    state.counters["points/s"] = benchmark::Counter(PointCount * iterations, benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(double(QFileInfo(path).size()) / 1e6 * iterations, benchmark::Counter::kIsRate);
    state.counters["peakMB_process"] = peak;
}

} // namespace

BENCHMARK(BM_LasWrite)->Arg(1)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each reader in turn on each file, so that both see the same load of the machine.
BENCHMARK(BM_LasRead)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LasRead_Copc)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LasRead)->Arg(3)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LasRead_Copc)->Arg(3)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

