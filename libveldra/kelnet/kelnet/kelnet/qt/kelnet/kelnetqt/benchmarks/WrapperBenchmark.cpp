// Deframing and framing throughput of the framer, side by side with the
// previous framer (kept in the test support as the reference) and with memchr
// over the same bytes, the ceiling of any byte-wise scan.

#include <kelnetqt/Logger.h>
#include <kelnetqt/Wrapper.h>

#include <QFile>

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

#include "ReferenceFramer.h"

using namespace kelnetqt;

namespace {

struct Stream
{
    QList<Packet> sample; // the first packets, for the framing benchmarks
    QByteArray bytes;
    int packets = 0;
};

// Telemetry-like packets: a timestamped, sequenced header (some routed, some
// with a priority), one message of 8 to 160 bytes of mixed content, and now
// and then a few stray bytes between frames.
const Stream& linkStream()
{
    static const Stream stream = [] {
        Stream s;
        std::mt19937 random(42);
        Wrapper wrapper;
        QObject::connect(&wrapper, &Wrapper::sendBytes, [&s](const QByteArray& frame) { s.bytes += frame; });
        quint16 sequence = 0;
        while (s.bytes.size() < 4 * 1024 * 1024) {
            Header header;
            header.setTimestamp(Timestamp(quint64(s.packets) * 10000u));
            header.setSequence(sequence++);
            if (random() % 4 == 0)
                header.setRouting(Routing(2, 1));
            if (random() % 8 == 0)
                header.setPriority(Header::High);
            QByteArray content(int(8 + random() % 153), Qt::Uninitialized);
            for (char& byte : content)
                byte = char(random() % 4 ? random() % 64 : random() % 256); // small numbers, some noise
            const Packet packet(header, {Message(Identifier(quint8(10 + random() % 8), quint8(random() % 20)), content)});
            if (s.sample.size() < 4096)
                s.sample.append(packet);
            wrapper.sendPacket(packet);
            ++s.packets;
            if (random() % 64 == 0)
                s.bytes += QByteArray("\x01\x02\x03", 3);
        }
        return s;
    }();
    return stream;
}

template <typename Feed>
void deframe(benchmark::State& state, const Feed& feed, qint64& received)
{
    const Stream& stream = linkStream();
    const qsizetype chunk = state.range(0);
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.bytes.size(); at += chunk)
            feed(QByteArray::fromRawData(stream.bytes.constData() + at, qMin(chunk, stream.bytes.size() - at)));
    }
    if (received != qint64(state.iterations()) * stream.packets)
        state.SkipWithError("packets were lost");
    state.SetBytesProcessed(qint64(state.iterations()) * stream.bytes.size());
    state.counters["packets/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
}

void BM_Deframe(benchmark::State& state)
{
    qint64 received = 0;
    Wrapper wrapper;
    QObject::connect(&wrapper, &Wrapper::packetReceived, [&received](Packet&) { ++received; });
    deframe(state, [&wrapper](const QByteArray& bytes) { wrapper.bytesReceived(bytes); }, received);
}
// Whole buffer at once, and datagram-sized pieces as a UDP link delivers them.
BENCHMARK(BM_Deframe)->Arg(4 * 1024 * 1024)->Arg(1400)->Unit(benchmark::kMillisecond);

void BM_DeframeReference(benchmark::State& state)
{
    kelnettest::FramerEvents events;
    events.countOnly = true;
    kelnettest::ReferenceFramer framer(events);
    qint64 received = 0;
    deframe(state, [&](const QByteArray& bytes) {
        framer.bytesReceived(bytes);
        received = events.packets;
    }, received);
}
BENCHMARK(BM_DeframeReference)->Arg(4 * 1024 * 1024)->Arg(1400)->Unit(benchmark::kMillisecond);

void BM_MemchrCeiling(benchmark::State& state)
{
    const Stream& stream = linkStream();
    qint64 stops = 0;
    for (auto _ : state) {
        const char* p = stream.bytes.constData();
        const char* const end = p + stream.bytes.size();
        while (const void* hit = std::memchr(p, Wrapper::StopByte, size_t(end - p))) {
            ++stops;
            p = static_cast<const char*>(hit) + 1;
        }
        benchmark::DoNotOptimize(stops);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * stream.bytes.size());
    state.counters["packets/s"] = benchmark::Counter(double(stops), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemchrCeiling)->Unit(benchmark::kMillisecond);

// Framing for a link: the frame of each sample packet, emitted.
template <typename Frame>
void frameAll(benchmark::State& state, const Frame& frame)
{
    const QList<Packet>& packets = linkStream().sample;
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const Packet& packet : packets)
            bytes += frame(packet);
    }
    state.SetBytesProcessed(bytes);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations() * packets.size()), benchmark::Counter::kIsRate);
}

void BM_FrameForLink(benchmark::State& state)
{
    Wrapper wrapper;
    qint64 size = 0;
    QObject::connect(&wrapper, &Wrapper::sendBytes, [&size](const QByteArray& frame) { size = frame.size(); });
    frameAll(state, [&](const Packet& packet) {
        wrapper.sendPacket(packet);
        return size;
    });
}
BENCHMARK(BM_FrameForLink);

void BM_FrameForLinkReference(benchmark::State& state)
{
    frameAll(state, [](const Packet& packet) { return kelnettest::ReferenceFramer::frame(packet).size(); });
}
BENCHMARK(BM_FrameForLinkReference);

// Framing into a packet log: every frame written to /dev/null, unbuffered.
void BM_FrameForLog(benchmark::State& state)
{
    Logger logger;
    logger.start(QStringLiteral("/dev/null"));
    if (!logger.isLogging()) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    frameAll(state, [&](const Packet& packet) {
        logger.log(packet);
        return qint64(packet.size());
    });
}
BENCHMARK(BM_FrameForLog);

void BM_FrameForLogReference(benchmark::State& state)
{
    QFile file(QStringLiteral("/dev/null"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    frameAll(state, [&](const Packet& packet) {
        file.write(kelnettest::ReferenceFramer::frame(packet));
        return qint64(packet.size());
    });
}
BENCHMARK(BM_FrameForLogReference);

} // namespace
