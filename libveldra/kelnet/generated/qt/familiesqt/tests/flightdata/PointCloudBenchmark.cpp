// Decoding and encoding a full point-cloud chunk (150 points, 1362 bytes),
// by the record alone and through the mapping family, beside a plain memcpy
// of the same bytes.

#include "FilledRecords.h"

#include <mappingwire/MappingFamily.h>
#include <mappingwire/PointCloudData.h>

#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The benchmarks call this before their timing loops, so building the points isn't part of any
// measurement.
map::PointCloudData fullChunk()
{
    return flightdatatest::filledCloud(150);
}

void Memcpy(benchmark::State& state)
{
    const QByteArray bytes = fullChunk().toBinary();
    // Allocated once up front, so that the loop times the copy alone.
    QByteArray target(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.constData(), size_t(bytes.size()));
        // Nothing reads the target, so without these two calls the compiler could drop the copy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(Memcpy);

void RecordDecode(benchmark::State& state)
{
    const QByteArray bytes = fullChunk().toBinary();
    for (auto _ : state) {
        // A fresh record per iteration, as a receiver would have; its construction and
        // destruction, including the point list, count toward the time.
        map::PointCloudData cloud;
        benchmark::DoNotOptimize(cloud.fromBinary(bytes, nullptr));
        benchmark::DoNotOptimize(cloud.points().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(RecordDecode);

void RecordEncode(benchmark::State& state)
{
    const map::PointCloudData cloud = fullChunk();
    // The encoded size is known only once a loop pass has run, so it is kept here for the byte
    // count after the loop.
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = cloud.toBinary(nullptr);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(RecordEncode);

// receiveMessage: the default record, its decoding and both signals.
void FamilyReceive(benchmark::State& state)
{
    map::MappingFamily family;
    quint64 points = 0;
    // The slot uses the decoded points, and their sum is handed to DoNotOptimize after the loop.
    // The lambda is called directly, inside receiveMessage, so its small cost is included.
    QObject::connect(&family, &map::MappingFamily::pointCloudDataReceived,
                     [&points](const map::PointCloudData& cloud) { points += quint64(cloud.points().size()); });
    // The message is encoded once, before the loop, which leaves only the receiving side in the
    // measurement.
    const kelnetqt::Message message(kelnetqt::Identifier(map::MappingFamily::Id, map::MappingFamily::PointCloudDataId),
                                    fullChunk().toBinary());
    const kelnetqt::Header header;
    for (auto _ : state)
        family.receiveMessage(message, header);
    benchmark::DoNotOptimize(points);
    state.SetBytesProcessed(state.iterations() * message.content().size());
}
BENCHMARK(FamilyReceive);

// A send slot: the encoding, the new message and its watcher, and sendMessage.
void FamilySend(benchmark::State& state)
{
    // The family outlives the loop, but each pass gets its own message and watcher. The slot below
    // just notes the content size, which the throughput is computed from.
    map::MappingFamily family;
    qint64 size = 0;
    QObject::connect(&family, &kelnetqt::FamilyDispatcher::sendMessage,
                     [&size](const kelnetqt::Message& message) { size = message.content().size(); });
    const map::PointCloudData cloud = fullChunk();
    for (auto _ : state)
        benchmark::DoNotOptimize(family.sendPointCloudData(cloud));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(FamilySend);

} // namespace
