// The flight manager's two passes over many flights, each beside a plain
// anchor in the same run:
// - loading a 10k-flight database (`loadFlights` + `waitForFlightsLoaded`,
//   one flight loader per flight on the thread pool) beside reading and
//   parsing the same flight files one after the other with QFile and
//   QJsonDocument;
// - `onFlightsFound` with 1k found flights against a 10k-flight list beside
//   a plain QHash lookup of the same uuids.
#include <core/CoreSettings.h>
#include <core/FlightManager.h>

#include <missionfixtures/FlightGenerator.h>

#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <tasks/TaskScheduler.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace korv;

// Size of the generated library, and the count the load and the serial read are checked against.
constexpr int Flights = 10000;
// Must divide Flights evenly: the found flights are picked every Flights / Found = 10 entries, so
// the last pick is index 999 * 10 = 9990, still inside the list.
constexpr int Found = 1000;

struct StoredFlights
{
    // Declared before the database, whose path is built from it; on destruction the database
    // therefore goes first and the folder after it.
    QTemporaryDir dir;
    std::unique_ptr<FlightDatabase> database;
    QList<FlightDescriptorData> stored;

    StoredFlights() : database(std::make_unique<FlightDatabase>(QDir(dir.path()).filePath("flights.sqlite")))
    {
        // The list is read back only once the flights are generated, so it holds what the database
        // itself lists for the folder.
        missionfixtures::generateFlights(QDir(dir.path()), Flights, database.get());
        stored = database->listFlights();
    }
};

StoredFlights& stored()
{
    // Built on the first call and kept until exit, so the 10k flights are generated once for the
    // benchmarks sharing them. Each benchmark gets here before its timed loop.
    static StoredFlights flights;
    return flights;
}

struct Manager
{
    FlightDescriptorList toImport;
    FlightDescriptorList flights;
    TaskScheduler scheduler{8.0};
    CoreSettings settings{QString()};
    // Declared last because it takes pointers to the four members above; it is also destroyed
    // first, while they still exist.
    FlightManager manager;

    explicit Manager(IFlightDatabase* database)
        : manager(&toImport, &flights, database, &scheduler, &settings)
    {
    }
};

void BM_LoadFlights(benchmark::State& state)
{
    StoredFlights& f = stored();
    for (auto _ : state) {
        // Each iteration needs a manager with empty lists, since a second load into filled ones
        // would measure something else. Building it stays off the clock.
        state.PauseTiming();
        auto manager = std::make_unique<Manager>(f.database.get());
        state.ResumeTiming();
        manager->manager.loadFlights();
        manager->manager.waitForFlightsLoaded();
        state.PauseTiming();
        // A load that listed fewer flights would look fast, so the count turns it into an error.
        // Check and teardown both run with the timer paused.
        if (manager->flights.flights().size() != Flights)
            state.SkipWithError("not every flight was listed");
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Flights);
}
// Wall time is measured because the loaders work on pool threads, which the CPU time of the
// benchmark's own thread would not show.
BENCHMARK(BM_LoadFlights)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFlightFilesSerially(benchmark::State& state)
{
    StoredFlights& f = stored();
    for (auto _ : state) {
        // Counting the parsed objects uses each parse's outcome and lets a missing or broken file
        // fail the run below.
        int objects = 0;
        for (const FlightDescriptorData& data : std::as_const(f.stored)) {
            QFile file(data.ekvoFilePath());
            if (file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isObject())
                ++objects;
        }
        if (objects != Flights)
            state.SkipWithError("not every file parsed");
    }
    state.SetItemsProcessed(state.iterations() * Flights);
}
BENCHMARK(BM_ReadFlightFilesSerially)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A 10k-flight list, and 1k found flights: half of them listed, half new.
struct FoundFlights
{
    std::unique_ptr<Manager> manager;
    QList<FlightDescriptorData> found;

    FoundFlights() : manager(std::make_unique<Manager>(nullptr))
    {
        const QList<FlightDescriptorData>& all = stored().stored;
        QList<FlightDescriptor*> listed;
        for (const FlightDescriptorData& data : all)
            listed << new FlightDescriptor(data, &manager->flights);
        manager->flights.add(listed);
        // Even entries keep their uuid and odd ones get a new one: i = 0 takes flight 0 as listed,
        // i = 1 takes flight 10 as "-new", which makes 500 of each.
        for (int i = 0; i < Found; ++i) {
            FlightDescriptorData data = all.at(i * (Flights / Found));
            if (i % 2)
                data.setUuid(data.uuid() + QStringLiteral("-new"));
            found << data;
        }
    }
};

void BM_OnFlightsFound(benchmark::State& state)
{
    FoundFlights f;
    for (auto _ : state) {
        // Called by name with a direct connection, so the slot has run to its end when the call
        // returns and its whole cost is timed. The type in Q_ARG has to match the slot's signature
        // as text.
        QMetaObject::invokeMethod(&f.manager->manager, "onFlightsFound", Qt::DirectConnection,
                                  Q_ARG(QList<korv::FlightDescriptorData>, f.found));
        state.PauseTiming();
        if (f.manager->toImport.flights().size() != Found)
            state.SkipWithError("not every found flight was listed");
        // Empties the import list so that the next iteration starts as the first did. keys()
        // returns a list of its own, so removing entries does not disturb the loop.
        for (const QString& uuid : f.manager->toImport.flights().keys())
            f.manager->toImport.remove(uuid);
        // No event loop runs between iterations, so objects released with deleteLater would pile
        // up; they are deleted here, off the clock.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Found);
}
BENCHMARK(BM_OnFlightsFound)->Unit(benchmark::kMillisecond);

void BM_HashLookupOfFoundUuids(benchmark::State& state)
{
    FoundFlights f;
    // The index is filled before the loop, so that only the 1000 lookups are timed, of which the
    // 500 unchanged uuids hit.
    QHash<QString, const FlightDescriptor*> index;
    for (const FlightDescriptor* descriptor : f.manager->flights.flights())
        index.insert(descriptor->flight().uuid(), descriptor);
    for (auto _ : state) {
        int listed = 0;
        for (const FlightDescriptorData& data : std::as_const(f.found))
            listed += index.contains(data.uuid()) ? 1 : 0;
        // Without this the compiler could drop the lookups, as nothing else reads the count.
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * Found);
}
BENCHMARK(BM_HashLookupOfFoundUuids)->Unit(benchmark::kMillisecond);

} // namespace
