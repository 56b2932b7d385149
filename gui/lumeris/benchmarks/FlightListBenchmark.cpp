// The flight lists: 10 000 flights arriving in one `flightsAdded`, sorted by
// date and filtered on video, beside a QSortFilterProxyModel sorting and
// filtering a QStandardItemModel of the same rows; select-all on 1 000 and
// 10 000 rows (tick all, then untick all) beside two `dataChanged` over the
// same table, and beside ticking the rows one by one; the recent flights'
// search proxy over the 10 000 rows of the real flight table (its first
// search, then later keys), beside QSortFilterProxyModel searching every
// column of the same table for the same texts.
#include <lumerismodel/FlightDescriptorItemModel.h>
#include <lumerismodel/FlightDescriptorListModel.h>
#include <lumerismodel/FlightDescriptorModel.h>

#include <controlitems/GenericProxyModel.h>
#include <mission/FlightDescriptor.h>
#include <robot/FlightDescriptorData.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

namespace {

using namespace korv;

FlightDescriptorData flight(int i)
{
    FlightDescriptorData data(QStringLiteral("flight-%1").arg(i, 6, 10, QLatin1Char('0')));
    data.editRobot()->setRobotType(i % 2 ? DroneSpecType::Tarvo2 : DroneSpecType::Tarvo3);
    // Dates out of order, some equal, so the sort has work to do.
    data.setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64((i * 7919) % 5000) * 60));
    data.setMission(QStringLiteral("Inspection %1").arg(i % 97), QStringLiteral("Flight"), i, data.dateTime());
    if (i % 10 != 0)
        data.setVideoFilesPaths({QStringLiteral("/videos/%1.MP4").arg(i)});
    return data;
}

QList<FlightDescriptor*> descriptors(int count)
{
    QList<FlightDescriptor*> list;
    for (int i = 0; i < count; ++i)
        list << new FlightDescriptor(flight(i));
    return list;
}

void BM_FlightsAddedSortedAndFiltered(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<FlightDescriptorList>();
        FlightDescriptorListModel model(list.get());
        const QList<FlightDescriptor*> flights = descriptors(count);
        state.ResumeTiming();
        list->add(flights);
        benchmark::DoNotOptimize(model.proxy()->rowCount());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FlightsAddedSortedAndFiltered)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StandardItemModelSortedAndFiltered(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel source(count, 9);
        for (int i = 0; i < count; ++i) {
            const FlightDescriptorData data = flight(i);
            source.setItem(i, 1, new QStandardItem);
            source.item(i, 1)->setData(data.dateTime(), Qt::DisplayRole);
            source.setItem(i, 3, new QStandardItem(data.uuid()));
            source.setItem(i, 5, new QStandardItem(data.flightDisplay()));
            source.setItem(i, 7, new QStandardItem(data.videoFilesPaths().isEmpty() ? QStringLiteral("false")
                                                                                   : QStringLiteral("true")));
        }
        QSortFilterProxyModel proxy;
        proxy.setFilterKeyColumn(7);
        proxy.setFilterFixedString(QStringLiteral("true"));
        proxy.sort(1, Qt::DescendingOrder);
        state.ResumeTiming();
        proxy.setSourceModel(&source);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StandardItemModelSortedAndFiltered)->Arg(10000)->Unit(benchmark::kMillisecond);

/// A list model of `count` flights, all with video, over its own list.
struct Table
{
    explicit Table(int count) : model(&list)
    {
        QList<FlightDescriptor*> flights = descriptors(count);
        for (FlightDescriptor* each : flights)
            each->editFlight().setVideoFilesPaths({QStringLiteral("/v.MP4")});
        list.add(flights);
    }

    FlightDescriptorList list;
    FlightDescriptorListModel model;
};

void BM_SelectAll(benchmark::State& state)
{
    Table table(int(state.range(0)));
    for (auto _ : state) {
        table.model.selectAll(true);
        table.model.selectAll(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TwoDataChangedOverTheTable(benchmark::State& state)
{
    Table table(int(state.range(0)));
    FlightDescriptorItemModel* items = table.model.itemModel();
    const QModelIndex first = items->index(0, 0);
    const QModelIndex last = items->index(items->rowCount() - 1, items->columnCount() - 1);
    for (auto _ : state) {
        Q_EMIT items->dataChanged(first, last);
        Q_EMIT items->dataChanged(first, last);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_TwoDataChangedOverTheTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// What select-all costs without batching: one notification per row.
void BM_TickRowsOneByOne(benchmark::State& state)
{
    Table table(int(state.range(0)));
    const QList<FlightDescriptorModel*> rows = table.model.itemModel()->flights();
    for (auto _ : state) {
        for (bool select : {true, false})
            for (FlightDescriptorModel* row : rows)
                row->setSelected(select);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_TickRowsOneByOne)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The flight table of the library with `count` flights, made once.
FlightDescriptorListModel& searchedLibrary()
{
    static FlightDescriptorList list;
    static FlightDescriptorListModel model(&list);
    static const bool filled = [] {
        list.add(descriptors(10000));
        return true;
    }();
    Q_UNUSED(filled)
    return model;
}

// What a user types: the first key, then the next ones.
const QString kKeys[] = {QStringLiteral("i"), QStringLiteral("in"), QStringLiteral("ins"),
                         QStringLiteral("inspection 4"), QStringLiteral("inspection 42")};

/// A fresh search proxy's first key: every row's texts are read.
void BM_SearchFirstKey(benchmark::State& state)
{
    QAbstractItemModel* table = searchedLibrary().model();
    for (auto _ : state) {
        state.PauseTiming();
        auto proxy = std::make_unique<GenericProxyModel>(table, nullptr);
        state.ResumeTiming();
        proxy->setSearch(kKeys[0]);
        benchmark::DoNotOptimize(proxy->rowCount());
        state.PauseTiming();
        proxy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchFirstKey)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// The keys after the first, on the same proxy.
void BM_SearchLaterKeys(benchmark::State& state)
{
    GenericProxyModel proxy(searchedLibrary().model(), nullptr);
    proxy.setSearch(kKeys[0]);
    size_t key = 1;
    for (auto _ : state) {
        proxy.setSearch(kKeys[key]);
        benchmark::DoNotOptimize(proxy.rowCount());
        key = key % 4 + 1;
    }
}
BENCHMARK(BM_SearchLaterKeys)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// The anchor: QSortFilterProxyModel, sorted on column 0, searching every
/// column of the same table (display role, any case) for the same keys.
void BM_QSortFilterProxyModelSameTable(benchmark::State& state)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(searchedLibrary().model());
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.sort(0);
    size_t key = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(kKeys[key]);
        benchmark::DoNotOptimize(proxy.rowCount());
        key = (key + 1) % 5;
    }
}
BENCHMARK(BM_QSortFilterProxyModelSameTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

