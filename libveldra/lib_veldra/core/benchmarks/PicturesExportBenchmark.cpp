// The point-of-interest export and the report of N points whose pictures are
// W × H PNG files (each point its own file, read as an opened flight reads
// them), through the central object from the call to its finished signal:
// the time, the peak memory the run added (VmHWM over the resident size at
// its start) and the longest gap of the main thread's event loop meanwhile
// (what the window would have waited), in one run each.
//
//   BM_PoiExportFiles/<N>/<W>/<H>
//   BM_ReportFiles/<N>/<W>/<H>/<0: docx, 1: pdf>
//
// Registered at 40 points of 4000 × 3000 (a minute or two each) and at 500
// (ten minutes or more each): pick with --benchmark_filter, for example
// --benchmark_filter='/500/'.

#include <core/CoreNotifier.h>
#include <core/Veldra.h>

#include <mission/Annotation.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <missionfixtures/FlightGenerator.h>
#include <notifications/NotificationCenter.h>
#include <tasks/TaskScheduler.h>

#include <veldrabench/Heartbeat.h>
#include <veldrabench/PeakMemory.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

using namespace korv;

/// A folder of N hard links to one W × H PNG file like a photograph's.
class PictureFiles
{
public:
    PictureFiles(int count, const QSize& size)
    {
        const QString original = m_dir.filePath(QStringLiteral("picture.png"));
        m_ok = missionfixtures::photographLike(size).save(original, "png");
        for (int i = 0; m_ok && i < count; ++i) {
            const QString link = m_dir.filePath(QStringLiteral("picture-%1.png").arg(i));
            m_ok = ::link(QFile::encodeName(original).constData(), QFile::encodeName(link).constData()) == 0;
            m_files.append(link);
        }
    }

    bool ok() const { return m_ok; }
    const QStringList& files() const { return m_files; }

private:
    QTemporaryDir m_dir;
    QStringList m_files;
    bool m_ok = false;
};

/// The central object on a running scheduler and a flight whose points show
/// the pictures, each with a point and a measured line.
struct Scene
{
    TaskScheduler scheduler{8.0};
    NotificationCenter center;
    CoreNotifier notifier{&center};
    Veldra veldra{nullptr, &scheduler, nullptr, &center, nullptr};
    FlightDescriptor descriptor{FlightDescriptorData(QStringLiteral("bench"))};
    PointOfInterestManager pois;
    MapManager maps;
    Flight flight{&descriptor, &pois, &maps};

    explicit Scene(const QStringList& files)
    {
        veldra.setNotifier(&notifier);
        veldra.setReportTemplateFile(QStringLiteral(VELDRA_REPORT_TEMPLATE));
        scheduler.start();
        int n = 0;
        for (const QString& file : files) {
            auto* picture = new Picture;
            picture->setImageFile(file);
            picture->editProperties()->setPixelLength(Length(1, mm, true));
            auto* point = new PointAnnotation(picture->properties());
            point->setPosition(QPointF(500.5, 400.5));
            point->setText(QStringLiteral("Crack"));
            auto* line = new LineAnnotation(picture->properties());
            line->setLine(QLineF(300, 900, 2400, 1200));
            line->setMeasured(true);
            picture->addAnnotation(point);
            picture->addAnnotation(line);
            auto* poi = new PointOfInterest(QStringLiteral("poi-%1").arg(n, 4, 10, QLatin1Char('0')));
            poi->setName(QStringLiteral("Point %1").arg(++n));
            poi->addSnapshot(new Snapshot(poi->id() + QStringLiteral("-s0"), picture));
            pois.addPoi(poi);
        }
    }
};

/// For each iteration, runs `start` (given a folder of its own) and waits
/// for `finished` of the central object, over a scene of the benchmark's
/// pictures (range 0: how many, ranges 1 and 2: their size); the peak
/// memory and the longest gap of the loop as counters.
template <typename Signal>
void measure(benchmark::State& state, Signal finished, const std::function<void(Scene&, const QDir&)>& start)
{
    const PictureFiles files(int(state.range(0)), QSize(int(state.range(1)), int(state.range(2))));
    if (!files.ok()) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    Scene scene(files.files());
    for (auto _ : state) {
        QTemporaryDir out;
        bool success = false;
        const qint64 baseline = veldrabench::resetPeak();
        veldrabench::Heartbeat heartbeat;
        QEventLoop loop;
        const auto connection = QObject::connect(&scene.veldra, finished, [&](bool ok) {
            success = ok;
            loop.quit();
        });
        start(scene, QDir(out.path()));
        loop.exec();
        QObject::disconnect(connection);
        state.counters["peak_MiB"] = double(veldrabench::peakAddedKiB(baseline)) / 1024;
        state.counters["longest_gap_ms"] = heartbeat.longestMs();
        if (!success)
            state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PoiExportFiles(benchmark::State& state)
{
    measure(state, &IVeldra::pointsOfInterestExportFinished,
            [](Scene& scene, const QDir& out) { scene.veldra.exportPointsOfInterest(&scene.flight, out.path()); });
}
BENCHMARK(BM_PoiExportFiles)
    ->Args({40, 4000, 3000})
    ->Args({500, 4000, 3000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ReportFiles(benchmark::State& state)
{
    const bool pdf = state.range(3) != 0;
    measure(state, &IVeldra::exportFinishedCalled, [&state, pdf](Scene& scene, const QDir& out) {
        const QString path = out.filePath(pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.docx"));
        QObject::connect(&scene.veldra, &IVeldra::exportFinishedCalled, &scene.veldra, [&state, path] {
            state.counters["file_MiB"] = double(QFileInfo(path).size()) / 1048576;
        }, Qt::SingleShotConnection);
        scene.veldra.createDocxReport(&scene.flight, path);
    });
}
BENCHMARK(BM_ReportFiles)
    ->Args({40, 4000, 3000, 0})
    ->Args({40, 4000, 3000, 1})
    ->Args({500, 4000, 3000, 0})
    ->Args({500, 4000, 3000, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
