// The search proxy over a 10 000 x 9 table beside QSortFilterProxyModel's
// fixed-string filter on one column of the same table.
#include <controlitems/GenericProxyModel.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

namespace {

// Builds the table on the first call and hands the same instance to both benchmarks, which fetch
// it before their timed loops, so filling the 90 000 items is not measured. It is never deleted.
QStandardItemModel* table()
{
    static QStandardItemModel* model = [] {
        auto* m = new QStandardItemModel(10000, 9);
        for (int row = 0; row < 10000; ++row) {
            for (int column = 0; column < 9; ++column) {
                // The site number runs from 0 to 96, so "site 42" occurs in rows 42, 139, ...
                // 9936: 103 of the 10 000.
                const QString text = column == 0 ? QStringLiteral("Flight %1 over site %2").arg(row).arg(row % 97)
                                                 : QStringLiteral("cell %1-%2").arg(row).arg(column);
                m->setItem(row, column, new QStandardItem(text));
            }
        }
        return m;
    }();
    return model;
}

const QString kSearches[] = {QStringLiteral("site 42"), QStringLiteral("SITE 13")};

void BM_GenericProxyModelSearch(benchmark::State& state)
{
    korv::GenericProxyModel proxy(table(), nullptr);
    int i = 0;
    for (auto _ : state) {
        // Alternating the two texts makes each iteration change the search rather than set the
        // current one again.
        proxy.setSearch(kSearches[i++ % 2]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_GenericProxyModelSearch)->Unit(benchmark::kMillisecond);

void BM_QSortFilterProxyModelFixedString(benchmark::State& state)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(table());
    proxy.setFilterKeyColumn(0);
    // The filter is case sensitive by default, and "SITE 13" would then match no row.
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.sort(0);
    int i = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(kSearches[i++ % 2]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_QSortFilterProxyModelFixedString)->Unit(benchmark::kMillisecond);

} // namespace
