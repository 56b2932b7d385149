// The 3D view's frame as the window shows it, beside a bare draw of the same
// points with the same camera (the anchor), for clouds of 1 M, 3 M and 10 M
// points spread over a 100 m x 100 m x 20 m box, drawn as sprites (0) and as
// discs (1).
//   BM_WindowFrame/<points>/<shading>  a `FramebufferObjectItem` filling a
//       1600 x 900 Qt Quick window over the scene, under the render loop Qt
//       Quick chooses (as users run it, whatever the environment asks). Each
//       iteration takes a zoom step (the wheel's, in and out by turns) and
//       times it to the swap of the first window frame that shows the whole
//       picture of the new camera (`window_*_ms`); then the same points are
//       drawn bare with the new camera (`bare_*_ms`): one vertex buffer of
//       their positions, made before the timing, the same point shaders and
//       uniforms, cleared, drawn by one `glDrawArrays(GL_POINTS)` into a
//       framebuffer of the view's size and finished (`glFinish`). Both are
//       timed by turns in one run, so each figure meets the same load; the
//       medians' ratio is `window_per_bare`, and the one-minute load average
//       at the end is `load`. Standard error says when each zoom step was
//       taken ("zoom at <CLOCK_MONOTONIC nanoseconds>"), to place what is
//       read from the X server's frame buffer beside it.
// The clouds are written into $VELDRA_BENCH_DIR (the temporary folder when
// unset); the program stops with an error when they cannot be. Needs OpenGL
// and a display of 1600 x 900 at least, e.g. (one command):
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
//     build/benchmarks/viewer_bench
#include <coretools/ProcessHeap.h>
#include <veldrabench/Bench.h>

#include <viewer/FramebufferObjectItem.h>
#include <viewer/SceneRenderer_p.h>
#include <viewer/Viewer3dModel.h>

#include <mission/MapManager.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

using namespace korv;

const QSize WindowSize(1600, 900);
// How long a zoom step may take to be shown whole before the benchmark gives up.
constexpr int FrameWaitMs = 120000;
constexpr int Iterations = 7;

/// Ends the program with an error: a benchmark without its data measures nothing.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "viewer_bench: %s\n", qPrintable(why));
    std::exit(1);
}

/// CLOCK_MONOTONIC in nanoseconds, the clock other processes read too.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// A scene of `count` points spread over a 100 m x 100 m x 20 m box.
struct Scene
{
    MapManager maps;
    Viewer3dModel viewer;

    explicit Scene(int count)
    {
        viewer.setMaps(&maps);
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

/// The anchor: the scene's points drawn bare, in an OpenGL context and a
/// framebuffer of their own, with the point shaders the renderer uses.
class BareDraw
{
public:
    BareDraw(const SceneFrame& frame, const QSize& size, bool discs) : m_size(size)
    {
        m_surface.create();
        if (!m_context.create() || !m_context.makeCurrent(&m_surface))
            return;
        m_target = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
        m_program = SceneRenderer::pointProgram(discs, frame.coloring);
        if (!m_program)
            return;
        // Positions only, three floats a point, as a plain program keeps them.
        std::vector<float> xyz;
        for (const SceneGeometry::Cloud& cloud : frame.geometry->clouds) {
            for (const CloudPoint& point : *cloud.points)
                xyz.insert(xyz.end(), {point.x, point.y, point.z});
            m_pointSize = cloud.pointSize;
        }
        m_count = GLsizei(xyz.size() / 3);
        m_positions.create();
        m_positions.bind();
        m_positions.allocate(xyz.data(), int(xyz.size() * sizeof(float)));
        m_positions.release();
        m_ready = true;
        m_context.doneCurrent();
    }
    ~BareDraw()
    {
        if (!m_context.makeCurrent(&m_surface))
            return;
        m_target.reset();
        m_positions.destroy();
        m_program.reset();
        m_context.doneCurrent();
    }
    BareDraw(const BareDraw&) = delete;
    BareDraw& operator=(const BareDraw&) = delete;

    bool ready() const { return m_ready; }

    /// Milliseconds to clear and draw every point with the frame's camera,
    /// colours and shading, finished.
    double drawMs(const SceneFrame& frame)
    {
        m_context.makeCurrent(&m_surface);
        QOpenGLExtraFunctions* gl = m_context.extraFunctions();
        QElapsedTimer clock;
        clock.start();
        m_target->bind();
        gl->glViewport(0, 0, m_size.width(), m_size.height());
        gl->glClearColor(0.1f, 0.12f, 0.18f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glEnable(0x8642); // GL_PROGRAM_POINT_SIZE
        m_program->bind();
        SceneRenderer::setPointUniforms(*m_program, frame, m_size, m_pointSize);
        m_positions.bind();
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl->glDrawArrays(GL_POINTS, 0, m_count);
        gl->glFinish();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        gl->glDisableVertexAttribArray(0);
        m_program->release();
        m_target->release();
        m_context.doneCurrent();
        return ms;
    }

private:
    QSize m_size;
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QOpenGLBuffer m_positions{QOpenGLBuffer::VertexBuffer};
    GLsizei m_count = 0;
    float m_pointSize = 1.0f;
    bool m_ready = false;
};

/// The scene in a window of its own, the drawing item filling it.
struct View
{
    const int points;
    std::unique_ptr<Scene> scene;
    QQuickWindow window;
    FramebufferObjectItem* item = nullptr;
    // Zoom steps taken on the GUI thread, and the step of the frame being
    // made, read as it synchronises (the GUI thread waits meanwhile).
    std::atomic<int> steps{0};
    std::atomic<int> syncedStep{-1};

    explicit View(int count) : points(count), scene(std::make_unique<Scene>(count))
    {
        window.resize(WindowSize);
        item = new FramebufferObjectItem(window.contentItem());
        item->setSize(WindowSize);
        item->setModel(&scene->viewer);
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window, [this] { syncedStep = steps.load(); },
            Qt::DirectConnection);
        window.show();
    }
    ~View() { item->setModel(nullptr); }

    /// Takes a zoom step (in, or out) and answers the milliseconds to the
    /// swap of the first frame that shows its whole picture; -1 when none
    /// comes within `FrameWaitMs`.
    double zoomToWholeFrame(bool in)
    {
        QEventLoop loop;
        std::atomic<qint64> shownAt{-1};
        const int step = steps + 1;
        // On the thread that swaps: the frame synchronised after the step,
        // showing its whole picture.
        const auto connection = QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [&, step] {
                if (shownAt < 0 && syncedStep == step && item->drawnWhole()) {
                    shownAt = monotonicNs();
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
        QTimer::singleShot(FrameWaitMs, &loop, &QEventLoop::quit);
        const qint64 asked = monotonicNs();
        std::fprintf(stderr, "zoom at %lld\n", static_cast<long long>(asked));
        steps = step;
        scene->viewer.dolly(in ? 1.0f : -1.0f);
        loop.exec();
        QObject::disconnect(connection);
        return shownAt < 0 ? -1.0 : double(shownAt - asked) / 1e6;
    }
};

/// The window over a scene of `points` points, made on first request; one
/// at a time (the largest scene holds 160 MB).
std::unique_ptr<View>& viewOf(int points)
{
    static std::unique_ptr<View> view;
    // The window and its contexts go while the application still exists.
    static const bool cleared = [] {
        qAddPostRoutine([] { view.reset(); });
        return true;
    }();
    Q_UNUSED(cleared)
    if (!view || view->points != points) {
        view.reset();
        view = std::make_unique<View>(points);
    }
    return view;
}

/// The one-minute load average (0 where it cannot be read).
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0.0;
}

/// The median, the smallest and the largest of `values` (not empty).
void countFigures(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    state.counters[name + "_median_ms"] = values[values.size() / 2];
    state.counters[name + "_min_ms"] = values.front();
    state.counters[name + "_max_ms"] = values.back();
}

void BM_WindowFrame(benchmark::State& state)
{
    const int points = int(state.range(0));
    const bool discs = state.range(1) != 0;
    std::unique_ptr<View>& view = viewOf(points);
    view->scene->viewer.setShadingType(discs ? 1 : 0);
    // The first picture builds the shaders and the drawing thread.
    if (view->zoomToWholeFrame(true) < 0) {
        state.SkipWithError("the window did not show the whole picture");
        return;
    }
    const QSize size = (QSizeF(view->item->size()) * view->window.effectiveDevicePixelRatio()).toSize();
    BareDraw bare(view->scene->viewer.frame(), size, discs);
    if (!bare.ready()) {
        state.SkipWithError("the bare draw has no OpenGL context or shaders");
        return;
    }
    const auto drawBare = [&] {
        return bare.drawMs(view->scene->viewer.frame());
    };
    drawBare();
    std::vector<double> window;
    std::vector<double> anchor;
    bool in = false;
    for (auto _ : state) {
        const double ms = view->zoomToWholeFrame(in);
        if (ms < 0) {
            state.SkipWithError("the window did not show the whole picture");
            return;
        }
        in = !in;
        state.SetIterationTime(ms / 1000.0);
        window.push_back(ms);
        anchor.push_back(drawBare());
    }
    countFigures(state, "window", window);
    countFigures(state, "bare", anchor);
    state.counters["window_per_bare"] = state.counters["window_median_ms"] / state.counters["bare_median_ms"];
    state.counters["points"] = view->scene->viewer.visiblePointCount();
    state.counters["load"] = loadAverage();
    const QSGRendererInterface* api = view->window.rendererInterface();
    state.SetLabel(std::string(discs ? "discs" : "sprites") + ", anchor: bare draw; "
                   + (api && api->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL" : "not OpenGL"));
}
BENCHMARK(BM_WindowFrame)
    ->ArgsProduct({{1000000, 3000000, 10000000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Iterations);

} // namespace

int main(int argc, char** argv)
{
    // The program's heap rules, before any thread starts, as its main sets them.
    korv::ProcessHeap::setUp();
    veldrabench::usersRenderLoop();
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return veldrabench::runBenchmarks(argc, argv);
}
