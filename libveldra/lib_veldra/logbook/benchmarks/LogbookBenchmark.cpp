// The store against Debian's sqlite3 tool running the same statements on the
// same file layout: 2,000 insertions of 30 KB flight data JSON each, the list of
// flights to upload, and 2,000 upload marks. The tool's times include starting
// its process once per series; it runs each statement on its own, as the store
// does, with the values written into the statement text.

#include "support/FlightSamples.h"
#include "support/SqliteCli.h"

#include <logbook/FlightLogbookDatabase.h>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using korv::FlightLogbookDatabase;
using korv::logbooktest::sampleFlightData;
using korv::logbooktest::SqliteCli;

namespace {

constexpr int kFlights = 2000;
constexpr int kDataSize = 30 * 1024;

QString uidOf(int i)
{
    return QStringLiteral("flight-%1").arg(i, 5, 10, QLatin1Char('0'));
}

const QList<korv::IFlightLogbookDatabase::Flight>& flights()
{
    static const auto all = [] {
        QList<korv::IFlightLogbookDatabase::Flight> list;
        for (int i = 0; i < kFlights; ++i) {
            korv::IFlightLogbookDatabase::Flight flight;
            flight.uid = uidOf(i);
            flight.version = 1;
            flight.flightData = sampleFlightData(flight.uid, kDataSize);
            list.append(flight);
        }
        return list;
    }();
    return all;
}

QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString insertScript()
{
    QString script;
    for (const auto& flight : flights())
        script += QStringLiteral("INSERT INTO flight VALUES (%1, %2, %3, 0);\n")
                      .arg(sqlText(flight.uid))
                      .arg(flight.version)
                      .arg(sqlText(flight.flightData));
    return script;
}

QString uploadedScript()
{
    QString script;
    for (const auto& flight : flights())
        script += QStringLiteral("UPDATE flight SET uploaded = 1 WHERE uid = %1;\n").arg(sqlText(flight.uid));
    return script;
}

/// A fresh file with the current schema, made by the store.
QString freshFile(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("logbook.sqlite"));
    QFile::remove(file);
    FlightLogbookDatabase db(file);
    return file;
}

void fill(const QString& file)
{
    FlightLogbookDatabase db(file);
    for (const auto& flight : flights())
        db.addFlight(flight);
}

void resetUploaded(const QString& file)
{
    SqliteCli::run(file, QStringLiteral("UPDATE flight SET uploaded = 0;"));
}

void runCli(benchmark::State& state, const QString& file, const QString& script)
{
    const SqliteCli::Result result = SqliteCli::run(file, script);
    if (result.exitCode != 0)
        state.SkipWithError(qPrintable(result.err));
}

void BM_Store_AddFlight(benchmark::State& state)
{
    QTemporaryDir dir;
    flights();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<FlightLogbookDatabase>(freshFile(dir));
        state.ResumeTiming();
        for (const auto& flight : flights())
            if (!db->addFlight(flight))
                state.SkipWithError("addFlight failed");
    }
    state.SetItemsProcessed(state.iterations() * kFlights);
}

void BM_Cli_Insert(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString script = insertScript();
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = freshFile(dir);
        state.ResumeTiming();
        runCli(state, file, script);
    }
    state.SetItemsProcessed(state.iterations() * kFlights);
}

void BM_Store_GetFlightsToUpload(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = freshFile(dir);
    fill(file);
    FlightLogbookDatabase db(file);
    for (auto _ : state) {
        const auto list = db.getFlightsToUpload();
        if (list.size() != kFlights)
            state.SkipWithError("wrong number of flights");
        benchmark::DoNotOptimize(list);
    }
}

void BM_Cli_SelectToUpload(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = freshFile(dir);
    fill(file);
    for (auto _ : state)
        runCli(state, file, QStringLiteral("SELECT uid, version, flightData FROM flight WHERE uploaded = 0;"));
}

void BM_Store_SetFlightUploaded(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = freshFile(dir);
    fill(file);
    for (auto _ : state) {
        state.PauseTiming();
        resetUploaded(file);
        auto db = std::make_unique<FlightLogbookDatabase>(file);
        state.ResumeTiming();
        for (const auto& flight : flights())
            if (!db->setFlightUploaded(flight.uid))
                state.SkipWithError("setFlightUploaded failed");
    }
    state.SetItemsProcessed(state.iterations() * kFlights);
}

void BM_Cli_SetUploaded(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = freshFile(dir);
    fill(file);
    const QString script = uploadedScript();
    for (auto _ : state) {
        state.PauseTiming();
        resetUploaded(file);
        state.ResumeTiming();
        runCli(state, file, script);
    }
    state.SetItemsProcessed(state.iterations() * kFlights);
}

} // namespace

BENCHMARK(BM_Store_AddFlight)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Cli_Insert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Store_GetFlightsToUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cli_SelectToUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Store_SetFlightUploaded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Cli_SetUploaded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Leave the per-flight debug line out of the measure.
[[maybe_unused]] static const bool s_quietDatabase = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("logbook.database.debug=false"));
    return true;
}();
