// The lidar export of a 1 GiB bag file with three metadata files, beside `cp`
// of the same four files to the same disk, in the same run. The export writes
// each file whole (temporary name, flush to disk, rename); `cp` leaves its
// data in the page cache, so `cp` followed by `sync` of the copies is timed
// as well. The bag is made on the first run and left for later runs
// (veldrabench::largeFile); the copies are removed at the end.
//
// Run: build/benchmarks/lidarexport_benchmarks (VELDRA_BENCH_DIR picks the
// disk; the default is the temporary folder).

#include <lidarexport/VarazivExporter.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/TaskInfo.h>
#include <veldrabench/Bench.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

using namespace korv;

namespace {

constexpr qint64 bagSize = qint64(1) << 30;

struct Flight
{
    FlightDescriptorData data;
    QStringList files;
    qint64 bytes = 0;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The flight's files: the bag (filled with a varying pattern, 16 MiB at a
// time) and three small metadata files.
const Flight& flight()
{
    static Flight f;
    if (!f.files.isEmpty())
        return f;
    const QString folder = veldrabench::largeFile("lidarexport-flight");
    QDir().mkpath(folder);
    const QString bag = QDir(folder).filePath("obc.bag");
    if (QFileInfo(bag).size() != bagSize) {
        QFile file(bag);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("Cannot write %s", qPrintable(bag));
        QByteArray block(16 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < bagSize; written += block.size()) {
            for (int i = 0; i < block.size(); i += 8) {
                const quint64 word = quint64(written + i) * 0x9E3779B97F4A7C15ull;
                memcpy(block.data() + i, &word, 8);
            }
            if (file.write(block) != block.size())
                qFatal("Cannot write %s", qPrintable(bag));
        }
    }
    QStringList metadata;
    for (const char* name : {"lidar_calibration.yaml", "lidar_sensor.json", "lidar_extrinsics.yaml"}) {
        const QString path = QDir(folder).filePath(name);
        writeFile(path, QByteArray(4096, 'm'));
        metadata << path;
    }
    f.data.setObcBagFilePath(bag);
    f.data.setLidarMetadataFilesPaths(metadata);
    f.files = QStringList{bag} + metadata;
    for (const QString& path : std::as_const(f.files))
        f.bytes += QFileInfo(path).size();
    return f;
}

// Folders of the copies, beside the flight on the same disk; removed when the
// program ends.
QString targetFolder(const QString& name)
{
    static struct Folders
    {
        QStringList paths;
        ~Folders()
        {
            for (const QString& path : std::as_const(paths))
                QDir(path).removeRecursively();
        }
    } folders;
    const QString path = QFileInfo(veldrabench::largeFile("lidarexport-flight")).dir().filePath(name);
    if (!folders.paths.contains(path))
        folders.paths << path;
    return path;
}

bool runCp(const QStringList& files, const QString& folder, bool sync)
{
    QProcess cp;
    cp.start("cp", QStringList{"--"} + files + QStringList{folder});
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        return false;
    if (!sync)
        return true;
    QStringList copies;
    for (const QString& path : files)
        copies << QDir(folder).filePath(QFileInfo(path).fileName());
    QProcess syncer;
    syncer.start("sync", QStringList{"--"} + copies);
    return syncer.waitForFinished(-1) && syncer.exitCode() == 0;
}

void BM_ExportLidarData(benchmark::State& state)
{
    const Flight& f = flight();
    const QString folder = targetFolder("lidarexport-export");
    ::sync();
    for (auto _ : state) {
        const auto task = QSharedPointer<TaskInfo>::create();
        if (!VarazivExporter::exportLidarData(f.data, folder, task)) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_Cp(benchmark::State& state)
{
    const Flight& f = flight();
    const QString folder = targetFolder("lidarexport-cp");
    QDir().mkpath(folder);
    ::sync();
    for (auto _ : state) {
        if (!runCp(f.files, folder, state.range(0) != 0)) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

} // namespace

BENCHMARK(BM_ExportLidarData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Cp)->ArgName("sync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
