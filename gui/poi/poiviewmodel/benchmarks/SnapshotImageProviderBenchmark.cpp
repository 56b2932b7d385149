// The snapshot provider's tile of a 3840 × 2160 picture, 200 requests per
// iteration, each asked as the engine asks and waited for (its answer comes
// from the provider's threads through the event loop), beside
// QImage::scaledToWidth alone on the same picture.
#include <poiviewmodel/SnapshotImageProvider.h>

#include <mission/ISnapshot.h>

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>

#include <memory>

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
    for (auto _ : state) {
        for (int i = 0; i < Requests; ++i) {
            const std::unique_ptr<QQuickImageResponse> response(
                provider.requestImageResponse(QStringLiteral("3/bench/tile"), QSize(-1, -1)));
            QEventLoop loop;
            QObject::connect(response.get(), &QQuickImageResponse::finished, &loop, &QEventLoop::quit);
            loop.exec();
            const std::unique_ptr<QQuickTextureFactory> tile(response->textureFactory());
            benchmark::DoNotOptimize(tile.get());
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
