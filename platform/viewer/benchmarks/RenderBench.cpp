// Drawing a frame of 1 M and 10 M cloud points beside the same renderer
// drawing an empty scene (the anchor), into a 640 x 480 image. The clouds are
// written into $VELDRA_BENCH_DIR (the temporary folder when unset); the
// program stops with an error when they cannot be. Needs OpenGL: run it on a
// display, e.g.
//   xvfb-run -a env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 build/benchmarks/viewer_bench
#include <veldrabench/Bench.h>

#include <viewer/Viewer3dModel.h>

#include <mission/MapManager.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace korv;

/// Ends the program with an error: a benchmark without its data measures nothing.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "viewer_bench: %s\n", qPrintable(why));
    std::exit(1);
}

/// A scene of `count` points spread over a 100 m x 100 m x 20 m box.
struct Scene
{
    MapManager maps;
    Viewer3dModel viewer;

    explicit Scene(int count)
    {
        viewer.setMaps(&maps);
        if (count == 0)
            return;
        const QString path = veldrabench::largeFile(QStringLiteral("viewer_bench_%1.las").arg(count));
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            fail(QStringLiteral("the data folder %1 does not exist").arg(QFileInfo(path).absolutePath()));
        {
            QList<ColoredDataPoint> points;
            points.reserve(count);
            QRandomGenerator random(42);
            for (int i = 0; i < count; ++i) {
                points.append(ColoredDataPoint(QVector3D(float(random.bounded(100.0)), float(random.bounded(100.0)),
                                                         float(random.bounded(20.0))),
                                               Qt::white, 0.0f, Time(0, sec, true)));
            }
            if (!LasLoader::encode(path, points, 1, nullptr))
                fail(QStringLiteral("cannot write the cloud %1").arg(path));
        }
        auto* map = new MapData(QStringLiteral("bench"), QStringLiteral("bench"), true, QMatrix4x4());
        map->addPointCloud(new PointCloudData(QStringLiteral("cloud"), QStringLiteral("cloud"), path, true,
                                              QMatrix4x4(), 0.05f, map));
        maps.add(map);
        viewer.finishLoading();
        QFile::remove(path);
        if (viewer.visiblePointCount() != count)
            fail(QStringLiteral("the cloud of %1 points was not read whole").arg(count));
    }
};

std::map<int, std::unique_ptr<Scene>>& scenes()
{
    static std::map<int, std::unique_ptr<Scene>> all;
    return all;
}

Scene& sceneOf(int count)
{
    // The scenes hold OpenGL contexts: they go while the application (and
    // its platform) still exists.
    static const bool cleared = [] {
        qAddPostRoutine([] { scenes().clear(); });
        return true;
    }();
    Q_UNUSED(cleared)
    auto& scene = scenes()[count];
    if (!scene)
        scene = std::make_unique<Scene>(count);
    return *scene;
}

void drawFrame(benchmark::State& state, int shading)
{
    Scene& scene = sceneOf(int(state.range(0)));
    scene.viewer.setShadingType(shading);
    const QSize size(640, 480);
    if (scene.viewer.renderImage(size).isNull()) {
        state.SkipWithError("no OpenGL context (run on a display)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.viewer.renderImage(size));
    state.counters["points"] = scene.viewer.visiblePointCount();
}

void BM_DrawSprites(benchmark::State& state)
{
    drawFrame(state, 0);
}
BENCHMARK(BM_DrawSprites)->Arg(0)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawDiscs(benchmark::State& state)
{
    drawFrame(state, 1);
}
BENCHMARK(BM_DrawDiscs)->Arg(0)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
