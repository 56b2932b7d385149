// The store against Debian's sqlite3 tool running the same statements on the
// same file layout: 2,000 insertions of 30 KB flight data JSON each, the list of
// flights to upload, and 2,000 upload marks. The tool's times include starting
// its process once per series; it runs each statement on its own, as the store
// does, with the values written into the statement text.
//
// Then the list of flights to upload in a large logbook, 10,000 flights of
// 30 KB of which 10 are not uploaded yet, with and without the partial index
// of pending flights (the index dropped by the tool after the store opened).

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

// Used both to build the samples and to check the results, so a changed count stays consistent.
constexpr int kFlights = 2000;
// 30 * 1024 = 30,720, the size asked for each flight's JSON.
constexpr int kDataSize = 30 * 1024;

// Pads the number to five digits: 7 gives "flight-00007". The large logbook builds its uids in the
// same form in SQL.
QString uidOf(int i)
{
    return QStringLiteral("flight-%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Built on the first call and shared afterwards, so the store and the tool work on the same data.
// A benchmark that times insertions must call it beforehand, or the first pass would include
// making the samples.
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

// Makes an SQL text literal by doubling the single quotes: O'Neil becomes 'O''Neil'. The copy is
// needed because `replace` changes the string it is called on.
QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// One statement per flight and no BEGIN, so the tool commits each row on its own. The last column
// is the uploaded mark, 0 for pending.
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
    // Opened for its side effect: the constructor creates the schema, and the store is closed
    // again when the function returns.
    FlightLogbookDatabase db(file);
    return file;
}

void fill(const QString& file)
{
    FlightLogbookDatabase db(file);
    for (const auto& flight : flights())
        db.addFlight(flight);
}

// Makes all flights pending again, so that each timed pass has the same marks to set.
void resetUploaded(const QString& file)
{
    SqliteCli::run(file, QStringLiteral("UPDATE flight SET uploaded = 0;"));
}

void runCli(benchmark::State& state, const QString& file, const QString& script)
{
    const SqliteCli::Result result = SqliteCli::run(file, script);
    // A failing script marks the benchmark as failed with the tool's own error text, so a quick
    // failure is not reported as a good time.
    if (result.exitCode != 0)
        state.SkipWithError(qPrintable(result.err));
}

void BM_Store_AddFlight(benchmark::State& state)
{
    QTemporaryDir dir;
    // Makes the samples now, outside the timed loop.
    flights();
    for (auto _ : state) {
        state.PauseTiming();
        // Creating the file and opening the store are not timed. The store is closed at the end of
        // the pass, with the clock running, as the tool's time includes closing the file too.
        auto db = std::make_unique<FlightLogbookDatabase>(freshFile(dir));
        state.ResumeTiming();
        for (const auto& flight : flights())
            if (!db->addFlight(flight))
                state.SkipWithError("addFlight failed");
    }
    // Gives the report a rate per flight: 3 passes of 2,000 flights count as 6,000 items.
    state.SetItemsProcessed(state.iterations() * kFlights);
}

void BM_Cli_Insert(benchmark::State& state)
{
    QTemporaryDir dir;
    // The text is put together once before the loop, so the tool's time does not include building
    // it.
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
    // The filling store is closed before the measured one opens. Reading changes nothing, so one
    // filled file serves all passes.
    fill(file);
    FlightLogbookDatabase db(file);
    for (auto _ : state) {
        const auto list = db.getFlightsToUpload();
        // None of the flights has been marked, so the list must hold all 2,000.
        if (list.size() != kFlights)
            state.SkipWithError("wrong number of flights");
        // Keeps the compiler from dropping a result that nothing else uses.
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
        // The previous pass marked every flight, so the marks are cleared while the clock stands.
        // This is done before the store opens the file.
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
    // Like the insertions, one statement per flight, each committed on its own.
    const QString script = uploadedScript();
    for (auto _ : state) {
        state.PauseTiming();
        resetUploaded(file);
        state.ResumeTiming();
        runCli(state, file, script);
    }
    state.SetItemsProcessed(state.iterations() * kFlights);
}

constexpr int kLargeFlights = 10000;
// 10,000 / 10 = 1,000, so a flight is pending when its number divides by 1,000: 0, 1000 and so on
// up to 9000, ten in all.
constexpr int kLargePending = 10;

/// A logbook of `kLargeFlights` flights of 30 KB, every thousandth one not
/// uploaded, written by the tool in one transaction; the store then adds its index.
QString largeLogbook(const QTemporaryDir& dir)
{
    const QString file = freshFile(dir);
    // The marker "%UID%" is left alone by `arg`, which looks for a digit after the percent sign;
    // SQL's `replace` then puts each flight's uid in its place.
    const QString sample = sampleFlightData(QStringLiteral("%UID%"), kDataSize);
    // The recursive query counts from 0 to 9,999. The last column is the result of a comparison: 0
    // (pending) when `i % 1000` is 0, otherwise 1 (uploaded).
    const SqliteCli::Result result = SqliteCli::run(
        file, QStringLiteral("BEGIN;"
                             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                             "INSERT INTO flight SELECT printf('flight-%05d', i), 1, replace(%2, '%UID%', "
                             "printf('flight-%05d', i)), i % %3 != 0 FROM n;"
                             "COMMIT;")
                  .arg(kLargeFlights)
                  .arg(sqlText(sample))
                  .arg(kLargeFlights / kLargePending));
    // An empty name tells the caller that the file could not be written.
    if (result.exitCode != 0)
        return QString();
    return file;
}

void getPendingOfLargeLogbook(benchmark::State& state, bool withIndex)
{
    QTemporaryDir dir;
    const QString file = largeLogbook(dir);
    if (file.isEmpty()) {
        state.SkipWithError("could not write the logbook");
        return;
    }
    FlightLogbookDatabase db(file);
    // The store stays open while the tool drops the index, so its constructor has no chance to add
    // it again before the measure.
    if (!withIndex)
        runCli(state, file, QStringLiteral("DROP INDEX flight_pending_upload;"));
    // Asked for after the drop, so the plan belongs to the file as it is measured, with or without
    // the index.
    const QString plan = SqliteCli::run(file, QStringLiteral("EXPLAIN QUERY PLAN SELECT uid, version, flightData "
                                                             "FROM flight WHERE uploaded = 0;"))
                             .out;
    state.SetLabel(plan.section(QLatin1Char('\n'), -1).toStdString());
    for (auto _ : state) {
        const auto list = db.getFlightsToUpload();
        // Both variants must find the same ten flights; the index may change the time but not the
        // answer.
        if (list.size() != kLargePending)
            state.SkipWithError("wrong number of flights");
        benchmark::DoNotOptimize(list);
    }
}

void BM_Store_GetFlightsToUpload_10kFlights10Pending_NoIndex(benchmark::State& state)
{
    getPendingOfLargeLogbook(state, false);
}

void BM_Store_GetFlightsToUpload_10kFlights10Pending_PartialIndex(benchmark::State& state)
{
    getPendingOfLargeLogbook(state, true);
}

} // namespace

// Real time is used throughout because the tool works in a process of its own, whose processor
// time is not counted as the benchmark's.
BENCHMARK(BM_Store_GetFlightsToUpload_10kFlights10Pending_NoIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Store_GetFlightsToUpload_10kFlights10Pending_PartialIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
// The number of passes is fixed at three, 6,000 insertions in all, instead of being chosen by the
// library. The other writing benchmarks do the same, which keeps the store and the tool on equal
// work.
BENCHMARK(BM_Store_AddFlight)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Cli_Insert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Store_GetFlightsToUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cli_SelectToUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Store_SetFlightUploaded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Cli_SetUploaded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Leave the per-flight debug line out of the measure.
[[maybe_unused]] static const bool s_quietDatabase = [] {
    // Runs while static objects are initialized, so the rule is in force before `main` starts a
    // benchmark. The variable exists just to have this initializer run.
    QLoggingCategory::setFilterRules(QStringLiteral("logbook.database.debug=false"));
    return true;
}();
