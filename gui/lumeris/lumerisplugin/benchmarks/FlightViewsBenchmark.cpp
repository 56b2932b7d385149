// The flight library views over 10 000 flights beside the same views over
// 100: the time to the first frame (creating the view in a window and
// rendering it once) and the time of one frame while scrolling (the view
// moved by 300 pixels, then rendered). Then one keystroke in the recent
// flights' search over 10 000 flights (the search the box runs, then the
// grid's next frame; and the search alone) beside QSortFilterProxyModel's
// fixed-string filter on one column of the same flights' texts. Rendering
// is Qt Quick's software renderer on the offscreen platform, one frame at a
// time (grabWindow), so the figures compare the views, not a graphics card.
#include <lumerismodel/FlightDescriptorListModel.h>

#include <mission/FlightDescriptor.h>
#include <robot/FlightDescriptorData.h>
#include <units/Time.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace korv;

FlightDescriptorData flight(int i)
{
    FlightDescriptorData data(QStringLiteral("flight-%1").arg(i, 6, 10, QLatin1Char('0')));
    data.editRobot()->setRobotType(i % 2 ? DroneSpecType::Tarvo2 : DroneSpecType::Tarvo3);
    data.setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64((i * 7919) % 5000) * 60));
    data.setMission(QStringLiteral("Inspection %1").arg(i % 97), QStringLiteral("Flight"), i, data.dateTime());
    data.setFlightCount(i % 12);
    data.setDuration(Time(double(60 + i % 600), sec, true));
    data.setVideoFilesPaths({QStringLiteral("/videos/%1.MP4").arg(i)});
    data.setHasThermal(i % 3 == 0);
    data.setHasMap(i % 5 == 0);
    return data;
}

// A window holding one flight view over `count` flights.
class ViewFixture
{
public:
    ViewFixture(const char* view, int count)
    {
        static const bool software = (QQuickWindow::setGraphicsApi(QSGRendererInterface::Software), true);
        Q_UNUSED(software)
        QCoreApplication::setOrganizationName(QStringLiteral("VeldraBench"));
        QCoreApplication::setApplicationName(QStringLiteral("FlightViews"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QList<FlightDescriptor*> flights;
        for (int i = 0; i < count; ++i)
            flights << new FlightDescriptor(flight(i));
        m_list.add(flights);
        m_engine.addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
        m_engine.rootContext()->setContextProperty(QStringLiteral("flightList"), &m_model);
        m_component = std::make_unique<QQmlComponent>(&m_engine);
        m_component->setData(QByteArray("import QtQuick\nimport Lumeris 1.0\n") + view +
                                 " { anchors.fill: parent; model: flightList" +
                                 (QByteArray(view) == "RecentFlights" ? "" : "; identifier: 'bench_view'") + " }\n",
                             QUrl());
        if (!m_component->isReady())
            qFatal("%s", qPrintable(m_component->errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1900, 1000);
        m_window->show();
    }

    // Creates the view in the window and renders its first frame.
    void create()
    {
        m_view.reset(qobject_cast<QQuickItem*>(m_component->create()));
        if (!m_view)
            qFatal("%s", qPrintable(m_component->errorString()));
        m_view->setParentItem(m_window->contentItem());
        frame();
    }

    void destroy() { m_view.reset(); }

    QQuickItem* view() const { return m_view.get(); }

    // Moves the view's list by `step` pixels (back to the top at the end)
    // and renders.
    void scroll(qreal step)
    {
        QObject* list = m_view->property("listView").value<QObject*>();
        if (!list)
            list = m_view->property("gridView").value<QObject*>();
        const qreal contentHeight = list->property("contentHeight").toReal();
        const qreal height = list->property("height").toReal();
        const qreal originY = list->property("originY").toReal();
        qreal y = list->property("contentY").toReal() + step;
        if (y > originY + contentHeight - height)
            y = originY;
        list->setProperty("contentY", y);
        frame();
    }

    void frame() { benchmark::DoNotOptimize(m_window->grabWindow()); }

private:
    // The views keep their sort choice in the settings store: a folder of the run's own.
    QTemporaryDir m_settings;
    FlightDescriptorList m_list;
    FlightDescriptorListModel m_model{&m_list};
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_view;
};

void firstFrame(benchmark::State& state, const char* view)
{
    ViewFixture fixture(view, int(state.range(0)));
    for (auto _ : state) {
        fixture.create();
        state.PauseTiming();
        fixture.destroy();
        state.ResumeTiming();
    }
}

void scrollFrame(benchmark::State& state, const char* view)
{
    ViewFixture fixture(view, int(state.range(0)));
    fixture.create();
    for (auto _ : state)
        fixture.scroll(300);
}

void BM_FlightListView_FirstFrame(benchmark::State& state) { firstFrame(state, "FlightListView"); }
void BM_FlightGridView_FirstFrame(benchmark::State& state) { firstFrame(state, "FlightGridView"); }
void BM_FlightListView_ScrollFrame(benchmark::State& state) { scrollFrame(state, "FlightListView"); }
void BM_FlightGridView_ScrollFrame(benchmark::State& state) { scrollFrame(state, "FlightGridView"); }

// One keystroke: the search box's text and the search it runs (what its
// short typing delay ends in), alternating between two texts.
const QString kSearches[] = {QStringLiteral("Inspection 42"), QStringLiteral("INSPECTION 13")};

void searchKeystroke(benchmark::State& state, bool render)
{
    ViewFixture fixture("RecentFlights", int(state.range(0)));
    fixture.create();
    auto* search = fixture.view()->findChild<QQuickItem*>(QStringLiteral("search"));
    if (!search)
        qFatal("no search box");
    QObject* field = search->childItems().value(0);
    QObject* proxy = search->property("proxy").value<QObject*>();
    int i = 0;
    for (auto _ : state) {
        const QString& text = kSearches[i++ % 2];
        field->setProperty("text", text);
        proxy->setProperty("search", text);
        if (render)
            fixture.frame();
    }
}

void BM_RecentFlights_SearchKeystroke(benchmark::State& state) { searchKeystroke(state, true); }
void BM_RecentFlights_SearchOnly(benchmark::State& state) { searchKeystroke(state, false); }

void BM_QSortFilterProxyModel_FixedString(benchmark::State& state)
{
    const int count = int(state.range(0));
    QStandardItemModel source(count, 1);
    for (int i = 0; i < count; ++i)
        source.setItem(i, 0, new QStandardItem(flight(i).flightDisplay()));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterKeyColumn(0);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    int i = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(kSearches[i++ % 2]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}

BENCHMARK(BM_RecentFlights_SearchKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentFlights_SearchOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSortFilterProxyModel_FixedString)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FlightListView_FirstFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightGridView_FirstFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightListView_ScrollFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightGridView_ScrollFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
