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
        benchmark::DoNotOptimize(crc.value());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}

void zlibCrc32(benchmark::State& state)
{
    const QByteArray data = buffer(state.range(0));
    for (auto _ : state) {
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}

} // namespace

BENCHMARK_TEMPLATE(checksum, kelnetqt::Checksum16)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK_TEMPLATE(checksum, kelnetqt::Checksum32)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(zlibCrc32)->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);

