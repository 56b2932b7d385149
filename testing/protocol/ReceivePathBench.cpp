// The whole receive path over the synthetic log (framer, router, family
// registry, every family decoding its messages) beside the framer alone over
// the same bytes and a memcpy of them, in one run. Rates in bytes and in
// messages per second.

#include <syntheticlog/LogFeed.h>
#include <syntheticlog/SyntheticLog.h>

#include <kelnetqt/Packet.h>
#include <kelnetqt/Wrapper.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Log
{
    QByteArray bytes;
    qint64 messages = 0;
};

const Log& syntheticLog()
{
    // Built on first use and then shared, so all three benchmarks run over the same bytes. Each
    // asks for it before its timed loop, which keeps the writing out of the measurement.
    static const Log log = [] {
        Log made;
        QTemporaryDir dir;
        const QString path = dir.filePath("bench.kvn");
        made.messages = syntheticlog::writeLog(path, syntheticlog::Options{2000, 1}).size();
        QFile file(path);
        // The folder vanishes when this lambda returns, so the content is read into memory here.
        if (file.open(QIODevice::ReadOnly))
            made.bytes = file.readAll();
        return made;
    }();
    return log;
}

void setRates(benchmark::State& state, const Log& log)
{
    // Totals over all iterations; the library divides them by the measured time.
    state.SetBytesProcessed(state.iterations() * log.bytes.size());
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()) * double(log.messages), benchmark::Counter::kIsRate);
}

void receivePath(benchmark::State& state)
{
    const Log& log = syntheticLog();
    // One stack serves all iterations, so building it is not timed; finish ends each pass over the
    // log.
    syntheticlog::ReadingStack stack;
    qint64 records = 0;
    QObject::connect(&stack.registry, &kelnetqt::GlobalDispatcher::messageReceived, &stack.registry,
                     [&records](kelnetqt::Serializable*) { ++records; });
    for (auto _ : state) {
        stack.feed.feed(log.bytes);
        stack.feed.finish();
    }
    benchmark::DoNotOptimize(records);
    // The packet count adds up across iterations: 10 passes over 500 messages must give 5000. A
    // mismatch marks the run as failed, so that a rate for partly read input is not taken as
    // valid.
    if (stack.feed.packets() != state.iterations() * log.messages)
        state.SkipWithError("not every message was read");
    setRates(state, log);
}

void framerAlone(benchmark::State& state)
{
    const Log& log = syntheticLog();
    // Only the framer is connected here, so the gap to receivePath is the cost of routing and
    // decoding.
    kelnetqt::Wrapper wrapper;
    qint64 packets = 0;
    QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived, &wrapper,
                     [&packets](kelnetqt::Packet&) { ++packets; });
    for (auto _ : state) {
        wrapper.bytesReceived(log.bytes);
        wrapper.finish();
    }
    benchmark::DoNotOptimize(packets);
    setRates(state, log);
}

void memcpyOfTheBytes(benchmark::State& state)
{
    const Log& log = syntheticLog();
    // Allocated and zeroed before the timing starts.
    std::vector<char> target(size_t(log.bytes.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), log.bytes.constData(), target.size());
        // Makes the compiler treat the copied bytes as used, or it could drop the copy.
        benchmark::ClobberMemory();
    }
    setRates(state, log);
}

} // namespace

BENCHMARK(receivePath)->Unit(benchmark::kMillisecond);
BENCHMARK(framerAlone)->Unit(benchmark::kMillisecond);
// The unit changes only how times are shown, not the rates.
BENCHMARK(memcpyOfTheBytes)->Unit(benchmark::kMicrosecond);
