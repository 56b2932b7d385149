// The whole receive path of one protocol stack: bytes -> Wrapper -> Link ->
// Router -> GlobalDispatcher -> a family: one that counts its messages, and a
// generated family that decodes a 16-byte record and emits its typed signal.

#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/Link.h>
#include <kelnetqt/Router.h>

#include <benchsamplewire/BenchSampleFamily.h>

#include <benchmark/benchmark.h>

#include "Frames.h"
#include "TestFamily.h"

using namespace kelnetqt;

namespace {

constexpr quint8 AppEndpoint = 1;
constexpr quint8 DroneEndpoint = 2;
constexpr int PacketsPerChunk = 1000;

// PacketsPerChunk frames of typical telemetry: timestamp, sequence and one
// message of the given family and payload.
QByteArray framedPackets(quint8 family, const std::function<QByteArray(int)>& payload)
{
    QList<Packet> packets;
    for (int i = 0; i < PacketsPerChunk; ++i) {
        Header header;
        header.setTimestamp(Timestamp(quint64(i) * 1000), true);
        header.setSequence(quint16(i), true);
        packets.append(Packet(header, {Message(Identifier(family, 1), payload(i))}));
    }
    return kelnettest::frameOf(packets);
}

// One stack receiving from its link.
struct Stack
{
    Stack()
    {
        router.addInterface(AppEndpoint, &dispatcher);
        router.addInterface(DroneEndpoint, &link);
        router.setDefaultInterface(&dispatcher);
    }
    GlobalDispatcher dispatcher;
    Link link;
    Router router;
};

void report(benchmark::State& state, quint64 messages, qsizetype bytes)
{
    if (messages != quint64(state.iterations()) * PacketsPerChunk)
        state.SkipWithError("messages lost");
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
}

void receivePath(benchmark::State& state)
{
    const int size = int(state.range(0));
    const QByteArray bytes = framedPackets(7, [size](int i) {
        QByteArray payload(size, '\0');
        for (int b = 0; b < size; ++b)
            payload[b] = char((i + b) & 0xFF);
        return payload;
    });
    Stack stack;
    kelnettest::TestFamily family(7);
    family.keepReceived = false;
    stack.dispatcher.addFamily(&family);

    for (auto _ : state)
        stack.link.bytesReceived(bytes);
    report(state, family.count, bytes.size());
}
BENCHMARK(receivePath)->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// A generated family decodes each 16-byte sample and emits sampleReceived.
void receivePathGeneratedFamily(benchmark::State& state)
{
    bench::BenchSampleFamily family;
    const QByteArray bytes = framedPackets(family.family(), [](int i) {
        return bench::Sample(quint64(i) * 1000, float(i) * 0.5f, quint32(i)).toBinary();
    });
    Stack stack;
    stack.dispatcher.addFamily(&family);
    quint64 received = 0;
    quint64 sum = 0;
    QObject::connect(&family, &bench::BenchSampleFamily::sampleReceived,
                     [&](const bench::Sample& sample, const Header&, const SerializationVersion*) {
                         ++received;
                         sum += sample.sequence();
                     });

    for (auto _ : state)
        stack.link.bytesReceived(bytes);
    benchmark::DoNotOptimize(sum);
    report(state, received, bytes.size());
}
BENCHMARK(receivePathGeneratedFamily)->Unit(benchmark::kMillisecond);

} // namespace
