// The logbook filter on a 100 KB flight data JSON text beside the anchor of
// the same run: QJsonDocument parsing the same text and writing it back as
// compact JSON.
#include "support/LogbookFlights.h"

#include <core/FlightLogbookFilter.h>

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int FlightBytes = 100 * 1024;

void BM_FilterFlight(benchmark::State& state)
{
    const QString flight = korv::coretest::largeLogbookFlightJson(FlightBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(korv::FlightLogbookFilter::filterFlight(flight));
    state.SetBytesProcessed(state.iterations() * flight.toUtf8().size());
}
BENCHMARK(BM_FilterFlight)->Unit(benchmark::kMicrosecond);

void BM_JsonParseAndCompactWrite(benchmark::State& state)
{
    const QString flight = korv::coretest::largeLogbookFlightJson(FlightBytes);
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(flight.toUtf8());
        benchmark::DoNotOptimize(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    }
    state.SetBytesProcessed(state.iterations() * flight.toUtf8().size());
}
BENCHMARK(BM_JsonParseAndCompactWrite)->Unit(benchmark::kMicrosecond);

} // namespace
