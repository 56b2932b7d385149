// Deframing throughput of the framer on a byte stream like a drone link's,
// beside memchr over the same bytes as the ceiling of any byte-wise scan.

#include <kelnetqt/Wrapper.h>

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

using namespace kelnetqt;

namespace {

struct Stream
{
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
            wrapper.sendPacket(Packet(header, {Message(Identifier(quint8(10 + random() % 8), quint8(random() % 20)), content)}));
            ++s.packets;
            if (random() % 64 == 0)
                s.bytes += QByteArray("\x01\x02\x03", 3);
        }
        return s;
    }();
    return stream;
}

void BM_Deframe(benchmark::State& state)
{
    const Stream& stream = linkStream();
    const qsizetype chunk = state.range(0);
    qint64 received = 0;
    for (auto _ : state) {
        Wrapper wrapper;
        QObject::connect(&wrapper, &Wrapper::packetReceived, [&received](Packet&) { ++received; });
        for (qsizetype at = 0; at < stream.bytes.size(); at += chunk)
            wrapper.bytesReceived(QByteArray::fromRawData(stream.bytes.constData() + at, qMin(chunk, stream.bytes.size() - at)));
    }
    if (received != qint64(state.iterations()) * stream.packets)
        state.SkipWithError("packets were lost");
    state.SetBytesProcessed(qint64(state.iterations()) * stream.bytes.size());
    state.counters["packets/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
}
// Whole buffer at once, and datagram-sized pieces as a UDP link delivers them.
BENCHMARK(BM_Deframe)->Arg(4 * 1024 * 1024)->Arg(1400)->Unit(benchmark::kMillisecond);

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

} // namespace
