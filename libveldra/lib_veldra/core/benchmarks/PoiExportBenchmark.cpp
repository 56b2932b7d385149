// The point-of-interest export of 200 pictures (640×480, two annotations
// each) through the central object, from the call to its finished signal,
// beside saving the same drawn images with QImage::save as JPEG at quality
// 100 one after the other, in one run (median of three repetitions); and
// that anchor once more with each file written whole through QSaveFile.

#include <core/CoreNotifier.h>
#include <core/Veldra.h>

#include <missionfixtures/FlightGenerator.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <missiondraw/AnnotationGraphics.h>
#include <notifications/NotificationCenter.h>
#include <tasks/TaskScheduler.h>

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

using namespace korv;

constexpr int Pictures = 200;
const QSize PictureSize(640, 480);

struct PoiFlight
{
    FlightDescriptor descriptor{FlightDescriptorData(QStringLiteral("bench"))};
    PointOfInterestManager pois;
    MapManager maps;
    Flight flight{&descriptor, &pois, &maps};

    PoiFlight() { missionfixtures::fillFlight(flight, Pictures, 1, PictureSize); }
};

PoiFlight& poiFlight()
{
    static PoiFlight flight;
    return flight;
}

void BM_PoiExport(benchmark::State& state)
{
    TaskScheduler scheduler(8.0);
    NotificationCenter center;
    CoreNotifier notifier(&center);
    Veldra veldra(nullptr, &scheduler, nullptr, &center, nullptr);
    veldra.setNotifier(&notifier);
    scheduler.start();
    Flight* flight = &poiFlight().flight;
    for (auto _ : state) {
        QTemporaryDir out;
        QEventLoop loop;
        bool success = false;
        const auto connection =
            QObject::connect(&veldra, &IVeldra::pointsOfInterestExportFinished, [&](bool ok, const QDir&) {
                success = ok;
                loop.quit();
            });
        if (!veldra.exportPointsOfInterest(flight, out.path()))
            state.SkipWithError("export refused");
        else
            loop.exec();
        QObject::disconnect(connection);
        if (!success)
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * Pictures);
}
BENCHMARK(BM_PoiExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// The same drawn images as the export saves them.
QList<QPair<QString, QImage>> drawnImages()
{
    QList<QPair<QString, QImage>> images;
    for (const PointOfInterestManager::NamedPicture& named : poiFlight().pois.allPictures()) {
        QImage image = named.second->resultingImage();
        PictureGraphics::drawAnnotations(image, named.second->annotations());
        images.append({named.first, image});
    }
    return images;
}

void BM_QImageSaveJpeg(benchmark::State& state)
{
    const QList<QPair<QString, QImage>> images = drawnImages();
    for (auto _ : state) {
        QTemporaryDir out;
        const QDir dir(out.path());
        for (const auto& [name, image] : images) {
            if (!image.save(dir.filePath(name), "JPEG", 100))
                state.SkipWithError("save failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * Pictures);
}
BENCHMARK(BM_QImageSaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// The anchor again, each file written whole through QSaveFile (whose commit
// flushes it to the disk), as the export writes them: what whole files cost.
void BM_QImageSaveJpegWhole(benchmark::State& state)
{
    const QList<QPair<QString, QImage>> images = drawnImages();
    for (auto _ : state) {
        QTemporaryDir out;
        const QDir dir(out.path());
        for (const auto& [name, image] : images) {
            QSaveFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG", 100) || !file.commit())
                state.SkipWithError("save failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * Pictures);
}
BENCHMARK(BM_QImageSaveJpegWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace
