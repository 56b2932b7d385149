// Throughput of the frame and file checksums beside zlib's crc32 on the same
// buffers.

#include <kelutilsqt/Checksum16.h>
#include <kelutilsqt/Checksum32.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <zlib.h>

namespace {

QByteArray buffer(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so the checksums are measured on equal
    // data.
    QRandomGenerator random(42);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

template <typename Checksum>
void checksum(benchmark::State& state)
{
    const QByteArray data = buffer(state.range(0));
    for (auto _ : state) {
        Checksum crc;
        crc.add(data);
        // Keeps the result in use, so the compiler cannot drop the computation.
        benchmark::DoNotOptimize(crc.value());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}

// The previous computations, kept to measure against: CRC-16 a byte at a
// time, CRC-32 four bytes at a time.
struct BytewiseChecksum16
{
    quint16 crc = 0xFFFF;
    void add(const QByteArray& data)
    {
        // The register shifts left, so its high byte meets the next data byte and picks the table
        // entry.
        const quint16 (&table)[256] = tables().t16;
        for (char c : data)
            crc = quint16((crc << 8) ^ table[((crc >> 8) ^ uchar(c)) & 0xFF]);
    }
    quint16 value() const { return crc; }

    struct Tables
    {
        quint16 t16[256];
    };
    static const Tables& tables()
    {
        static const Tables t = [] {
            Tables tables{};
            for (unsigned i = 0; i < 256; ++i) {
                // The byte starts at the top of the 16 bits. For i = 1, seven shifts turn 0x0100
                // into 0x8000, and the eighth gives 0x11021; the cast below drops the bits above
                // 15 and stores 0x1021.
                unsigned crc = i << 8;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
                tables.t16[i] = quint16(crc);
            }
            return tables;
        }();
        return t;
    }
};

struct SlicingBy4Checksum32
{
    quint32 crc = 0xFFFFFFFFu;
    void add(const QByteArray& data)
    {
        const auto& t = kelnetqt::Checksum32::s_Crc32Lookup;
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        qsizetype length = data.size();
        while (length >= 4) {
            crc ^= quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
            // The lowest byte came first in the input and has three more bytes behind it, so it
            // uses table 3; the last byte uses table 0. These are the tables Checksum32 itself
            // uses.
            crc = t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
            p += 4;
            length -= 4;
        }
        // At most three bytes remain here.
        while (length-- > 0)
            crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    }
    quint32 value() const { return ~crc; }
};

void zlibCrc32(benchmark::State& state)
{
    const QByteArray data = buffer(state.range(0));
    for (auto _ : state) {
        // With a null buffer zlib returns its starting value, 0.
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}

} // namespace

BENCHMARK_TEMPLATE(checksum, kelnetqt::Checksum16)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK_TEMPLATE(checksum, BytewiseChecksum16)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
// 64 bytes stay below the folding minimum of 256 and take four table steps of 16 with no tail. The
// larger sizes are folded where the processor supports it.
BENCHMARK_TEMPLATE(checksum, kelnetqt::Checksum32)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK_TEMPLATE(checksum, SlicingBy4Checksum32)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(zlibCrc32)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);

