// Saving and loading a flight of 200 points of interest, one snapshot each
// (a 640 x 480 picture with two annotations), beside QJsonDocument writing
// and parsing the same bytes. Autosave runs on the main thread: its save
// (pictures already on disk) should stay well under a frame (16 ms). Loading
// also decodes the 200 PNG pictures.
//
// Then loading and saving 10,000 and 40,000 points of interest (a snapshot
// each, without picture): four times the points should take about four
// times as long, never more.
#include <missionfixtures/FlightGenerator.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>

#include <ingest/FlightFileEnvelope.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace korv;

constexpr int Pois = 200;

struct SavedFlight
{
    QTemporaryDir dir;
    std::unique_ptr<FlightDescriptor> descriptor;
    std::unique_ptr<Flight> flight;
    QByteArray bytes;

    explicit SavedFlight(int pois = Pois, const QSize& pictureSize = QSize(640, 480))
    {
        FlightDescriptorData data = missionfixtures::generatedFlight(QDir(dir.path()), 1);
        QDir().mkpath(QFileInfo(data.ekvoFilePath()).absolutePath());
        descriptor = std::make_unique<FlightDescriptor>(data);
        flight = makeFlight();
        missionfixtures::fillFlight(*flight, pois, 1, pictureSize);
        FlightFile::saveFlight(flight.get());
        QFile file(data.ekvoFilePath());
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }

    std::unique_ptr<Flight> makeFlight() const
    {
        auto made = std::make_unique<Flight>(descriptor.get(), new PointOfInterestManager(), new MapManager());
        made->pois()->setParent(made.get());
        made->maps()->setParent(made.get());
        return made;
    }
};

SavedFlight& saved()
{
    static SavedFlight flight;
    return flight;
}

void BM_FlightFileSave(benchmark::State& state)
{
    SavedFlight& s = saved();
    for (auto _ : state) {
        if (!FlightFile::saveFlight(s.flight.get()))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}
BENCHMARK(BM_FlightFileSave)->Unit(benchmark::kMillisecond);

void BM_JsonWriteSameBytes(benchmark::State& state)
{
    SavedFlight& s = saved();
    const QJsonDocument document = QJsonDocument::fromJson(s.bytes);
    for (auto _ : state) {
        QFile file(s.descriptor->flight().ekvoFilePath() + QStringLiteral(".json"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(document.toJson(QJsonDocument::Compact));
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}
BENCHMARK(BM_JsonWriteSameBytes)->Unit(benchmark::kMillisecond);

void BM_FlightFileLoad(benchmark::State& state)
{
    SavedFlight& s = saved();
    for (auto _ : state) {
        std::unique_ptr<Flight> flight = s.makeFlight();
        if (!FlightFile::loadFlight(flight.get()) || flight->pois()->pois().size() != Pois)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}
BENCHMARK(BM_FlightFileLoad)->Unit(benchmark::kMillisecond);

void BM_JsonParseSameBytes(benchmark::State& state)
{
    SavedFlight& s = saved();
    for (auto _ : state) {
        QFile file(s.descriptor->flight().ekvoFilePath());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()).object().size());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}
BENCHMARK(BM_JsonParseSameBytes)->Unit(benchmark::kMillisecond);

void BM_FlightFileManyPoisLoadAndSave(benchmark::State& state)
{
    const int pois = int(state.range(0));
    SavedFlight s(pois, QSize());
    for (auto _ : state) {
        std::unique_ptr<Flight> flight = s.makeFlight();
        if (!FlightFile::loadFlight(flight.get()) || flight->pois()->pois().size() != pois
            || !FlightFile::saveFlight(flight.get()))
            state.SkipWithError("load or save failed");
    }
    state.SetItemsProcessed(state.iterations() * pois);
}
BENCHMARK(BM_FlightFileManyPoisLoadAndSave)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
