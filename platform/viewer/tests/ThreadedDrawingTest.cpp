// The drawing item under Qt Quick's render loop of its own thread, in a real
// window (Xvfb, Mesa's llvmpipe): the scene is drawn on a further thread and
// the window shows the same picture as one drawn in one go, follows the
// camera, and lets the window go while a large cloud is being drawn; drawn on
// the processor under the program's heap rules, a frame's freed memory stays
// for the next; a cloud it shows holds its points once, 16 bytes each.
#include <viewer/FramebufferObjectItem.h>
#include <viewer/SceneRenderer_p.h>
#include <viewer/Viewer3dModel.h>

#include <coretools/ProcessHeap.h>
#include <mission/MapManager.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <veldratest/LogCapture.h>
#include <veldratest/ProcessMemory.h>

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using namespace korv;

namespace {

// The program's heap rules, set as its main sets them: before any thread
// starts (here, before main).
[[maybe_unused]] const bool heapRulesSet = [] {
    korv::ProcessHeap::setUp();
    return true;
}();

constexpr QSize ViewSize(320, 240);

/// Pixels of `a` and `b` (same size) that differ by more than 16 levels on a
/// channel.
int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 16 || qAbs(qGreen(p) - qGreen(q)) > 16 || qAbs(qBlue(p) - qBlue(q)) > 16)
                ++differing;
        }
    }
    return differing;
}

/// A scene of one cloud of `points` points scattered in a cube, in a window
/// drawn by the threaded render loop.
class ThreadedDrawingTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The render loop is chosen when the first window is made.
        qputenv("QSG_RENDER_LOOP", "threaded");
    }

    void SetUp() override
    {
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
            GTEST_SKIP() << "Qt Quick does not draw through OpenGL here";
        ASSERT_TRUE(m_dir.isValid());
    }

    /// Adds a map with a cloud of `points` points scattered in a cube, all
    /// recorded at one time, and waits until the scene has read it.
    void addCloud(int points)
    {
        QList<ColoredDataPoint> cloud;
        quint32 seed = 12345 + quint32(m_clouds);
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (float(seed >> 8) / float(1 << 24) - 0.5f) * 10.0f;
        };
        for (int i = 0; i < points; ++i) {
            const float x = next();
            const float y = next();
            cloud.append(ColoredDataPoint(QVector3D(x, y, next()), Qt::white, 0.0f, Time(0, sec, true)));
        }
        const QString name = QStringLiteral("cloud%1").arg(m_clouds++);
        const QString path = QDir(m_dir.path()).filePath(name + QStringLiteral(".las"));
        ASSERT_TRUE(LasLoader::encode(path, cloud, 1, nullptr));
        cloud.clear();
        auto* map = new MapData(name, QStringLiteral("Map"), true, QMatrix4x4());
        map->addPointCloud(
            new PointCloudData(QStringLiteral("cloud"), QStringLiteral("Cloud"), path, true, QMatrix4x4(), 1.0f, map));
        const int before = m_viewer.visiblePointCount();
        ASSERT_TRUE(m_maps.add(map));
        m_viewer.setMaps(&m_maps);
        if (m_viewer.isLoading()) {
            QSignalSpy loaded(&m_viewer, &Viewer3dModel::loadingChanged);
            ASSERT_TRUE(loaded.wait(60000));
        }
        ASSERT_EQ(m_viewer.visiblePointCount(), before + points);
    }

    /// The scene in a window drawn by the threaded render loop.
    void showWindow()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(ViewSize);
        m_item = new FramebufferObjectItem(m_window->contentItem());
        m_item->setSize(ViewSize);
        m_item->setModel(&m_viewer);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void makeScene(int points)
    {
        ASSERT_NO_FATAL_FAILURE(addCloud(points));
        ASSERT_NO_FATAL_FAILURE(showWindow());
    }

    /// The model's frame drawn in one go, offscreen, as the window shows it;
    /// the renderer reads the clouds from where `source` says.
    QImage drawnInOneGo(SceneRenderer::CloudSource source = SceneRenderer::CloudSource::Automatic) const
    {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (!context.create() || !context.makeCurrent(&surface))
            return {};
        QImage image;
        {
            QOpenGLFramebufferObject target(ViewSize, QOpenGLFramebufferObject::CombinedDepthStencil);
            target.bind();
            SceneRenderer renderer;
            renderer.setCloudSource(source);
            renderer.render(m_viewer.frame(), ViewSize);
            image = target.toImage(true).convertToFormat(QImage::Format_RGB32);
            target.release();
        }
        context.doneCurrent();
        return image;
    }

    /// Whether the window comes to show `expected` (at most 0.5 % of its
    /// pixels differing) within a minute.
    bool windowComesToShow(const QImage& expected)
    {
        return QTest::qWaitFor(
            [&] {
                m_item->update();
                m_shown = m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return m_shown.size() == expected.size()
                    && differingPixels(m_shown, expected) <= expected.width() * expected.height() / 200;
            },
            60000);
    }

    /// Whether the window comes to show the whole picture of the scene as it
    /// is now, within a minute: a frame made now asks for it, and the item
    /// tells once a frame showed it whole.
    bool windowDrawsTheSceneWhole()
    {
        m_window->grabWindow();
        return QTest::qWaitFor(
            [&] {
                m_item->update();
                return m_item->drawnWhole();
            },
            60000);
    }

    /// Shows a small scene, drawn on the window's drawing thread; skips the
    /// test where OpenGL does not draw on the processor (only there does the
    /// drawing thread set how the process's heaps keep memory).
    void drawOnTheProcessor()
    {
        veldratest::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(makeScene(1000));
        ASSERT_TRUE(windowDrawsTheSceneWhole());
        ASSERT_FALSE(log.find(QtDebugMsg, QStringLiteral("The 3D view is drawn on a thread of its own")).isEmpty());
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        ASSERT_TRUE(context.create() && context.makeCurrent(&surface));
        if (!SceneRenderer::drawsOnTheProcessor())
            GTEST_SKIP() << "OpenGL does not draw on the processor here";
    }

    QTemporaryDir m_dir;
    MapManager m_maps;
    Viewer3dModel m_viewer;
    std::unique_ptr<QQuickWindow> m_window;
    FramebufferObjectItem* m_item = nullptr;
    QImage m_shown;
    int m_clouds = 0;
};

TEST_F(ThreadedDrawingTest, ShowsWhatOneGoDrawsAndFollowsTheCamera)
{
    veldratest::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(makeScene(200'000));
    // The cube's points are of one colour: coloured by their heights, its
    // top and its front differ.
    m_viewer.setColorType(int(PointColoring::Elevation));
    m_viewer.setCameraTop();
    const QImage top = drawnInOneGo();
    ASSERT_FALSE(top.isNull());
    // From buffer objects, or from the scene's memory (as this software
    // renderer draws), the points make one picture.
    EXPECT_EQ(differingPixels(drawnInOneGo(SceneRenderer::CloudSource::BufferObjects), top), 0);
    EXPECT_EQ(differingPixels(drawnInOneGo(SceneRenderer::CloudSource::SceneMemory), top), 0);
    QImage background(ViewSize, QImage::Format_RGB32);
    background.fill(SceneRenderer::Background);
    ASSERT_GT(differingPixels(top, background), 100);
    EXPECT_TRUE(windowComesToShow(top)) << differingPixels(m_shown, top) << " pixels differ";
    EXPECT_TRUE(m_item->drawnWhole());
    EXPECT_FALSE(log.find(QtDebugMsg, QStringLiteral("The 3D view is drawn on a thread of its own")).isEmpty());

    // Another camera: the window does not keep the first picture.
    m_viewer.setCameraFront();
    const QImage front = drawnInOneGo();
    ASSERT_GT(differingPixels(front, top), ViewSize.width() * ViewSize.height() / 100);
    EXPECT_TRUE(windowComesToShow(front)) << differingPixels(m_shown, front) << " pixels differ";
}

TEST_F(ThreadedDrawingTest, TheWindowGoesWhileACloudIsDrawn)
{
    veldratest::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(makeScene(1'000'000));
    m_viewer.setCameraTop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !log.find(QtDebugMsg, QStringLiteral("The 3D view is drawn on a thread of its own")).isEmpty(); },
        60000));
    m_viewer.setCameraFront();
    m_item->update();
    // The item, its renderer and its drawing thread go with the window,
    // whatever the thread is drawing, without a hang or a warning of the
    // viewer's.
    m_window.reset();
    for (const veldratest::LogCapture::Entry& entry : log.find(QtWarningMsg, QString()))
        EXPECT_NE(entry.category, QStringLiteral("viewer.default")) << entry.text.toStdString();
}

TEST_F(ThreadedDrawingTest, WhileDrawingOnTheProcessorAThreadsHeapKeepsWhatItFreed)
{
    if (veldratest::heapHeld() < 0)
        GTEST_SKIP() << "the C library does not say what its heap holds";
    ASSERT_NO_FATAL_FAILURE(drawOnTheProcessor());
    if (IsSkipped())
        return;
    // What the software renderer takes for a frame of a large cloud and
    // frees when the frame is finished: many blocks of 64 KiB, here on a
    // thread of its own, more than one of a thread's heaps holds. What it
    // freed stays with the process for the next frame, rather than being
    // handed back to the system and every page of it faulted in again.
    constexpr size_t Block = 64 << 10;
    constexpr int Blocks = 1536;
    qint64 taken = 0;
    qint64 kept = 0;
    std::thread([&] {
        std::vector<void*> blocks;
        const qint64 before = veldratest::heapHeld();
        for (int i = 0; i < Blocks; ++i)
            blocks.push_back(std::malloc(Block));
        taken = veldratest::heapHeld() - before;
        for (void* block : blocks)
            std::free(block);
        kept = veldratest::heapHeld() - before;
    }).join();
    ASSERT_GE(taken, qint64(Block) * Blocks);
    EXPECT_GE(kept, taken - (16 << 20)) << "of " << taken << " bytes taken, " << kept << " kept";
}

TEST_F(ThreadedDrawingTest, WhileDrawingOnTheProcessorPicturesComeFromTheHeaps)
{
    if (veldratest::heapMapped() < 0)
        GTEST_SKIP() << "the C library does not say what its heap holds";
    ASSERT_NO_FATAL_FAILURE(drawOnTheProcessor());
    if (IsSkipped())
        return;
    // A playing video's pictures, 1080p in four bytes a pixel, taken and
    // freed on a thread of their own, more of them than one of a thread's
    // heaps holds: once some were freed, the next ones come from the heaps,
    // not each mapped, faulted in and unmapped on its own.
    constexpr size_t Picture = 1920 * 1080 * 4;
    constexpr int Pictures = 12;
    qint64 mapped = 0;
    std::thread([&] {
        for (int round = 0; round < 2; ++round) {
            std::vector<char*> pictures;
            const qint64 before = veldratest::heapMapped();
            for (int i = 0; i < Pictures; ++i) {
                pictures.push_back(static_cast<char*>(std::malloc(Picture)));
                pictures.back()[Picture - 1] = 1;
            }
            mapped = veldratest::heapMapped() - before;
            for (char* picture : pictures)
                std::free(picture);
        }
    }).join();
    EXPECT_LT(mapped, qint64(Picture)) << mapped / qint64(Picture) << " of " << Pictures
                                       << " pictures were mapped on their own";
}

TEST_F(ThreadedDrawingTest, ACloudShownHoldsSixteenBytesAPoint)
{
    if (veldratest::heapInUse() < 0)
        GTEST_SKIP() << "the C library does not say what its heap holds";
    veldratest::LogCapture log;
    // What a cloud's points take, however many there are: the growth from a
    // cloud shown to a larger one shown beside it. Each point's position and
    // colour take 16 bytes, and points recorded at one time keep no time
    // each. The heap is read once the window that showed the cloud is gone:
    // while its context lives, the software renderer keeps the points it
    // binned for its last frames (tens of megabytes after a large cloud,
    // more or less as its threads kept up, whatever the cloud's size), which
    // are not the cloud's.
    std::vector<qint64> held;
    for (const int points : {200'000, 2'000'000}) {
        ASSERT_NO_FATAL_FAILURE(addCloud(points));
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(windowDrawsTheSceneWhole());
        m_item = nullptr;
        m_window.reset();
        // What is still in flight (a reader given up later, an object
        // deleted later) is not the cloud's: the least of a few looks.
        qint64 least = veldratest::heapInUse();
        for (int look = 0; look < 5; ++look) {
            QTest::qWait(50);
            least = std::min(least, veldratest::heapInUse());
        }
        held.push_back(least);
    }
    const double perPoint = double(held[1] - held[0]) / 2'000'000.0;
    std::cout << "A cloud shown: " << perPoint << " bytes a point" << std::endl;
    EXPECT_LE(perPoint, 17.0);
    // The window drew the points where the scene keeps them: it made no copy
    // of them in buffer objects (which this software renderer would keep in
    // this process's heap only while the window lives).
    EXPECT_FALSE(log.find(QtDebugMsg, QStringLiteral("Clouds are drawn from the scene's memory")).isEmpty());
    EXPECT_TRUE(log.find(QtDebugMsg, QStringLiteral("Clouds are drawn from buffer objects")).isEmpty());
}

} // namespace
