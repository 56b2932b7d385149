// The flight page's radiation panel over 10^5 records (the radiation chart
// model of a drone model, the series drawn with OpenGL on a logarithmic
// axis, markers, range selector and mouse handler): the time from loading
// the panel to its first frame, and a hover (the mouse moved over the chart,
// the point label updated and the frame drawn), each beside a plain Qt Charts
// line series of the same points on the same axes in the same run.
//
// Needs a display with OpenGL (run it under xvfb-run); a QApplication, as
// Qt Charts wants one.
#include <lumerismodel/RadiationChartModel.h>
#include <lumerismodel/RobotModel.h>
#include <robot/Robot.h>
#include <veldrabench/Bench.h>

#include <QApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>
#include <QUrl>
#include <QtCharts/QXYSeries>
#include <benchmark/benchmark.h>

#include <memory>

using namespace korv;

namespace {

constexpr int kRecords = 100000;

// The drone model holding the records: 0.5 s apart, rates between 0.05 and
// 100 uSv/h.
struct Drone
{
    Drone()
    {
        TimeVector<RadiationLevel>* levels = robot.editRadiationLevel();
        for (int i = 0; i < kRecords; ++i)
            levels->append(RadiationLevel(Time(5.0 + i * 0.5, sec, true),
                                          RadiationDoseRate(0.05 + (i * 37 % 1000) * 0.1, uSvh, true),
                                          RadiationDose(i * 0.01, uSv, true)));
        robot.setHasRadiation(true);
        model.setRobot(&robot);
        // The bounds arrive through the thread pool.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    Robot robot;
    RobotModel model;
};

Drone& drone()
{
    static Drone d;
    return d;
}

// The panel's flight: the drone model and what the panel reads beside it.
const char* const kPanel = R"(
import QtQuick
import Lumeris 1.0

RadiationPanel {
    width: 1200
    height: 400
    flight: QtObject {
        property var robot: droneModel
        property real currentVideoTimeDouble: 1000
        property var snapshots: QtObject { property var proxy: null }
        property var video: QtObject { function seek(time) {} }
    }
}
)";

const char* const kPlain = R"(
import QtQuick
import QtCharts

ChartView {
    property alias series: series
    width: 1200
    height: 400
    legend.visible: false
    ValueAxis { id: axisX; min: 0; max: 50010 }
    LogValueAxis { id: axisY; min: 0.01; max: 120 }
    LineSeries { id: series; axisX: axisX; axisY: axisY; color: "red" }
}
)";

class Scene
{
public:
    explicit Scene(bool panel)
    {
        m_engine.addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
        m_engine.rootContext()->setContextProperty(QStringLiteral("droneModel"), &drone().model);
        QQmlComponent component(&m_engine);
        component.setData(panel ? kPanel : kPlain, QUrl(QStringLiteral("file:///radiation-benchmark.qml")));
        m_item.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_item) {
            m_error = component.errorString();
            return;
        }
        if (!panel) {
            // The same points, handed over at once.
            auto* series = qobject_cast<QXYSeries*>(m_item->property("series").value<QObject*>());
            const RadiationChartModel* model = drone().model.radiationModel();
            QList<QPointF> points;
            points.reserve(model->rowCount());
            for (int row = 0; row < model->rowCount(); ++row)
                points << QPointF(model->data(model->index(row, 0)).toDouble(), model->data(model->index(row, 1)).toDouble());
            series->replace(points);
        }
        m_window.resize(1200, 400);
        m_item->setParentItem(m_window.contentItem());
        m_window.show();
        m_window.grabWindow();
    }

    QString error() const { return m_error; }

    // Moves the mouse to the next position across the chart and draws.
    void hoverAndDraw()
    {
        m_x = m_x >= 1100 ? 100 : m_x + 37;
        const QPointF position(m_x, 200);
        QMouseEvent move(QEvent::MouseMove, position, position, m_window.mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &move);
        m_window.grabWindow();
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_item;
    QString m_error;
    double m_x = 100;
};

void firstFrame(benchmark::State& state, bool panel)
{
    drone();
    for (auto _ : state) {
        Scene scene(panel);
        if (!scene.error().isEmpty()) {
            state.SkipWithError(qPrintable(scene.error()));
            return;
        }
    }
}

void hover(benchmark::State& state, bool panel)
{
    Scene scene(panel);
    if (!scene.error().isEmpty()) {
        state.SkipWithError(qPrintable(scene.error()));
        return;
    }
    for (auto _ : state)
        scene.hoverAndDraw();
}

void BM_RadiationPanelFirstFrame(benchmark::State& state) { firstFrame(state, true); }
void BM_PlainChartFirstFrame(benchmark::State& state) { firstFrame(state, false); }
void BM_RadiationPanelHover(benchmark::State& state) { hover(state, true); }
void BM_PlainChartHover(benchmark::State& state) { hover(state, false); }

BENCHMARK(BM_RadiationPanelFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainChartFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiationPanelHover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainChartHover)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return veldrabench::runBenchmarks(argc, argv);
}
