// Decoding a thermal frame (19,212 samples of 16 bits, 38,424 bytes) as an
// array field: in one block, beside one stream call per element as the array
// read before.

#include <kelbaseqt/Array.h>

#include <QDataStream>

#include <benchmark/benchmark.h>
#include <memory>

using namespace kelnetqt;

namespace {

constexpr std::size_t Samples = 19212;
using Frame = Array<quint16, Samples>;

QByteArray frameBytes()
{
    // Leaving the bytes uninitialised is fine because the loop below writes every one of them
    // before the array is read.
    QByteArray bytes(qsizetype(Samples * 2), Qt::Uninitialized);
    // The cast keeps the low 8 bits, so byte 37 (259) becomes 3. As 7 is odd, the pattern takes
    // all 256 byte values before it repeats.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

void BM_ArrayBlockRead(benchmark::State& state)
{
    const QByteArray bytes = frameBytes();
    auto frame = std::make_unique<Frame>();
    for (auto _ : state) {
        // A new stream for each pass starts again at byte 0. One kept across passes would be at
        // its end after the first frame.
        QDataStream stream(bytes);
        Serializable::prepareStream(stream);
        benchmark::DoNotOptimize(frame->fromBinary(stream, nullptr));
    }
    // Passes times 38,424 bytes, the same sum as in the other benchmark, so the two rates compare
    // directly.
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ArrayBlockRead)->Unit(benchmark::kMicrosecond);

void BM_ArrayElementReads(benchmark::State& state)
{
    const QByteArray bytes = frameBytes();
    auto frame = std::make_unique<Frame>();
    for (auto _ : state) {
        QDataStream stream(bytes);
        Serializable::prepareStream(stream);
        for (quint16& sample : *frame)
            BinaryHelper::fromBinary(stream, sample, nullptr);
        benchmark::DoNotOptimize(frame->data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ArrayElementReads)->Unit(benchmark::kMicrosecond);

} // namespace
