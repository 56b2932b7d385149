// The snapshot provider's tile of a 3840 × 2160 picture, 200 requests per
// iteration, beside QImage::scaledToWidth alone on the same picture.
#include <poiviewmodel/SnapshotImageProvider.h>

#include <mission/ISnapshot.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int Requests = 200;

QImage picture()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    return image;
}

void BM_ProviderTile(benchmark::State& state)
{
    korv::Snapshot snapshot(QStringLiteral("bench"), new korv::Picture(picture()));
    korv::SnapshotImageProvider provider;
    QSize size;
    for (auto _ : state) {
        for (int i = 0; i < Requests; ++i) {
            const QImage tile = provider.requestImage(QStringLiteral("3/bench/tile"), &size, QSize(-1, -1));
            benchmark::DoNotOptimize(tile.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * Requests);
}
BENCHMARK(BM_ProviderTile)->Unit(benchmark::kMillisecond);

void BM_ScaledToWidthAlone(benchmark::State& state)
{
    const QImage image = picture();
    for (auto _ : state) {
        for (int i = 0; i < Requests; ++i) {
            const QImage tile = image.scaledToWidth(100, Qt::FastTransformation);
            benchmark::DoNotOptimize(tile.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * Requests);
}
BENCHMARK(BM_ScaledToWidthAlone)->Unit(benchmark::kMillisecond);

} // namespace
