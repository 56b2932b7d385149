// The frame time of the Videodeck timeline while it scrolls, with 500
// snapshot tiles (a picture and a description each) beside the same timeline
// without tiles, drawn by Qt Quick's software renderer.
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each tile sits in the middle of its equal share of the duration: with 500 tiles over 1000, tile
// 0 is at 1, tile 1 at 3 and the last at 999. With no tiles no delegate is made, so the division
// by zero is not reached.
const char* const kDocument = R"(
import QtQuick
import Videodeck 1.0 as V

V.Timeline {
    id: timeline
    property int tiles: 0
    property string picture
    width: 1200
    height: 112
    duration: 1000
    zoom: 20
    model: tiles
    delegate: V.TimelineElement {
        required property int index
        time: (index + 0.5) * timeline.duration / timeline.tiles
        width: 100
        height: parent ? parent.height : 0
        Rectangle { anchors.fill: parent; color: "#808080" }
        Image { anchors.fill: parent; source: timeline.picture; fillMode: Image.PreserveAspectCrop }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 20
            color: "#202020"
            opacity: 0.8
            Text { anchors.fill: parent; text: "Snapshot " + index; color: "white"; elide: Text.ElideRight }
        }
    }
}
)";

// Holds a shown window with one timeline in it. Construction can fail, so error() must be checked
// first: scrollAndDraw() uses the timeline without a test.
class TimelineScene
{
public:
    explicit TimelineScene(int tiles)
    {
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        const QString path = m_dir.filePath(QStringLiteral("tile.png"));
        picture.save(path);

        // The import path has to be known before the document is loaded, or its Videodeck import
        // cannot be resolved.
        m_engine.addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
        QQmlComponent component(&m_engine);
        component.setData(kDocument, QUrl(QStringLiteral("file:///timeline-benchmark.qml")));
        m_timeline.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_timeline) {
            m_error = component.errorString();
            return;
        }
        // The picture is set before the tile count, so the delegates find their image source in
        // place when they are created.
        m_timeline->setProperty("picture", QUrl::fromLocalFile(path));
        m_timeline->setProperty("tiles", tiles);
        m_window.resize(1200, 112);
        m_timeline->setParentItem(m_window.contentItem());
        m_window.show();
        m_window.grabWindow(); // the first frame loads the pictures
    }

    QString error() const { return m_error; }

    // Scrolls by one step (around the content) and draws the frame.
    void scrollAndDraw()
    {
        // Here width is the furthest scroll offset, not the view's width. If it were 100, the
        // offsets would run 50, 100, 0, 50; content no wider than the view stays at 0.
        const double width = m_timeline->property("contentWidth").toDouble() - m_timeline->width();
        m_x = m_x + 50 > width ? 0 : m_x + 50;
        m_timeline->setProperty("contentX", m_x);
        benchmark::DoNotOptimize(m_window.grabWindow());
    }

private:
    // Members are destroyed in reverse order: the timeline goes before its window and engine, and
    // the folder holding the picture goes last. The timeline needs its own pointer because
    // setParentItem() sets only the visual parent.
    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_timeline;
    QString m_error;
    double m_x = 0;
};

// Both benchmarks share this body, so their difference is the cost of the tiles. The static
// initialiser runs once per process, and the scene is built outside the timed loop.
void scroll(benchmark::State& state, int tiles)
{
    // The same renderer on every machine, chosen before the first window.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software)
    TimelineScene scene(tiles);
    if (!scene.error().isEmpty()) {
        state.SkipWithError(scene.error().toUtf8().constData());
        return;
    }
    for (auto _ : state)
        scene.scrollAndDraw();
}

void BM_TimelineScrollWith500Tiles(benchmark::State& state) { scroll(state, 500); }
BENCHMARK(BM_TimelineScrollWith500Tiles)->Unit(benchmark::kMillisecond);

void BM_TimelineScrollWithoutTiles(benchmark::State& state) { scroll(state, 0); }
BENCHMARK(BM_TimelineScrollWithoutTiles)->Unit(benchmark::kMillisecond);

} // namespace
