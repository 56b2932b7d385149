// The whole receive path of one protocol stack: bytes -> Wrapper -> Link ->
// Router -> GlobalDispatcher -> a family that counts its messages.

#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/Link.h>
#include <kelnetqt/Router.h>

#include <benchmark/benchmark.h>

#include "Frames.h"
#include "TestFamily.h"

using namespace kelnetqt;

namespace {

constexpr quint8 AppEndpoint = 1;
constexpr quint8 DroneEndpoint = 2;
constexpr int PacketsPerChunk = 1000;

// PacketsPerChunk frames of typical telemetry: timestamp, sequence and one
// message of payloadSize bytes.
QByteArray framedPackets(int payloadSize)
{
    QList<Packet> packets;
    for (int i = 0; i < PacketsPerChunk; ++i) {
        Header header;
        header.setTimestamp(Timestamp(quint64(i) * 1000), true);
        header.setSequence(quint16(i), true);
        QByteArray payload(payloadSize, '\0');
        for (int b = 0; b < payloadSize; ++b)
            payload[b] = char((i + b) & 0xFF);
        packets.append(Packet(header, {Message(Identifier(7, 1), payload)}));
    }
    return kelnettest::frameOf(packets);
}

void receivePath(benchmark::State& state)
{
    const QByteArray bytes = framedPackets(int(state.range(0)));

    GlobalDispatcher dispatcher;
    Link link;
    Router router;
    router.addInterface(AppEndpoint, &dispatcher);
    router.addInterface(DroneEndpoint, &link);
    router.setDefaultInterface(&dispatcher);
    kelnettest::TestFamily family(7);
    family.keepReceived = false;
    dispatcher.addFamily(&family);

    for (auto _ : state)
        link.bytesReceived(bytes);

    if (family.count != quint64(state.iterations()) * PacketsPerChunk)
        state.SkipWithError("messages lost");
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
    state.counters["messages/s"] =
        benchmark::Counter(double(family.count), benchmark::Counter::kIsRate);
}
BENCHMARK(receivePath)->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace
