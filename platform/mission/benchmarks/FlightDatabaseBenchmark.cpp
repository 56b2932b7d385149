// FlightDatabase::listFlights of 10k flights, the first listing of a freshly
// opened database (cold) and a listing again (warm) apart, beside a bare
// QSqlQuery walking the same rows (path and data read as texts, nothing
// parsed). Run with --benchmark_repetitions=3 or more for medians.
#include <missionfixtures/FlightGenerator.h>

#include <mission/FlightDatabase.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace korv;

constexpr int Flights = 10000;

struct FilledDatabase
{
    QTemporaryDir dir;
    QString file = QDir(dir.path()).filePath(QStringLiteral("flights.sqlite"));
    std::unique_ptr<FlightDatabase> database;

    FilledDatabase() : database(std::make_unique<FlightDatabase>(file))
    {
        for (int n = 0; n < Flights; ++n)
            database->addFlight(missionfixtures::generatedFlight(QDir(dir.path()), n));
    }
};

FilledDatabase& filled()
{
    static FilledDatabase database;
    return database;
}

// Cold: the first listing of a freshly opened database, as at start-up (the
// opening itself is not timed).
void BM_ListFlightsCold(benchmark::State& state)
{
    FilledDatabase& f = filled();
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<FlightDatabase>(f.file);
        state.ResumeTiming();
        const QList<FlightDescriptorData> flights = database->listFlights();
        if (flights.size() != Flights)
            state.SkipWithError("wrong number of flights");
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Flights);
}
BENCHMARK(BM_ListFlightsCold)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Warm: listing again on the same database, nothing changed since the last
// listing.
void BM_ListFlightsWarm(benchmark::State& state)
{
    FilledDatabase& f = filled();
    FlightDatabase database(f.file);
    if (database.listFlights().size() != Flights)
        state.SkipWithError("wrong number of flights");
    for (auto _ : state) {
        const QList<FlightDescriptorData> flights = database.listFlights();
        if (flights.size() != Flights)
            state.SkipWithError("wrong number of flights");
    }
    state.SetItemsProcessed(state.iterations() * Flights);
}
BENCHMARK(BM_ListFlightsWarm)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareQuerySameRows(benchmark::State& state)
{
    FilledDatabase& f = filled();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(f.file);
        db.open();
    }
    for (auto _ : state) {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("bare")));
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT path, data FROM flight ORDER BY path"));
        int rows = 0;
        qsizetype bytes = 0;
        while (query.next()) {
            bytes += query.value(0).toString().size() + query.value(1).toString().size();
            ++rows;
        }
        benchmark::DoNotOptimize(bytes);
        if (rows != Flights)
            state.SkipWithError("wrong number of rows");
    }
    state.SetItemsProcessed(state.iterations() * Flights);
}
BENCHMARK(BM_BareQuerySameRows)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
