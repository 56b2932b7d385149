// One drive scan of the model-2 importer (both searches over the mounted
// drives, candidates and selections kept) beside
// QStorageInfo::mountedVolumes() alone, on this machine's drives.
#include <lumerismodel/Tarvo2FlightImporterModel.h>

#include <QStorageInfo>

#include <benchmark/benchmark.h>

namespace {

void BM_DetectDrives(benchmark::State& state)
{
    korv::Tarvo2FlightImporterModel importer(nullptr, nullptr);
    for (auto _ : state) {
        importer.detectDrives();
        benchmark::DoNotOptimize(importer.candidateLogsPaths().size());
    }
}
BENCHMARK(BM_DetectDrives)->Unit(benchmark::kMicrosecond);

void BM_MountedVolumes(benchmark::State& state)
{
    for (auto _ : state) {
        const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
        benchmark::DoNotOptimize(volumes.size());
    }
}
BENCHMARK(BM_MountedVolumes)->Unit(benchmark::kMicrosecond);

} // namespace
