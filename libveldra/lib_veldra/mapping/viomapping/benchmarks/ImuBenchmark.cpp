// The inertial extraction with both repairs, on one hour at 500 Hz (1.8 M
// samples, 0.1 % duplicated times and 0.1 % gaps) and on two hours, beside the
// same passes over plain integer and float arrays; and imu0.csv written by
// the engine beside std::to_chars and fwrite of the same bytes.

#include <viomapping/IMappingEngine.h>
#include <viomapping/ImuFunctions.h>

#include <logreader/LogDecoder.h>
#include <logreader/LogWriter.h>
#include <tasks/TaskInfo.h>
#include <veldrabench/Bench.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace korv;

namespace {

// The using-declaration gives the inherited extraction public access, so the free functions below
// can call it without an engine object.
class Engine : public IMappingEngine
{
public:
    using IMappingEngine::extractImuFromLog;
};

// The same samples in two forms: a decoded log for the engine and flat arrays for the plain
// passes. Sample i has its time in times[i] and its values in values[6 * i] to values[6 * i + 5],
// gyro first, then accel.
struct Flight
{
    std::unique_ptr<LogFile> log;
    std::vector<quint32> times;
    std::vector<float> values; // six per sample
};

// Times every 2 ms; every 1000th sample repeats the time before it and every
// 1000th (shifted) is missing.
const Flight& flight(int samples)
{
    // Building a flight is slow, so it is kept per sample count. References into a std::map stay
    // valid when another size is inserted, so an earlier caller's flight is not moved.
    static std::map<int, Flight> cache;
    auto it = cache.find(samples);
    if (it != cache.end())
        return it->second;
    Flight& f = cache[samples];
    QList<double> times, gyro, accel;
    quint32 t = 1000;
    for (int i = 0; i < samples; ++i) {
        // Sample 499 is at 1998 and t has moved on to 2000; the extra step puts sample 500 at
        // 2002, so 2000 is missing.
        if (i % 1000 == 500)
            t += 2; // a gap
        // For i = 999, t is 3000 and the sample gets 2998, the time of sample 998.
        const quint32 ti = (i % 1000 == 999) ? t - 2 : t; // a duplicate
        times << ti;
        f.times.push_back(ti);
        const float a = float(i % 97) * 0.01f;
        gyro << a << -a << 0.5;
        accel << 0.1 << a << 9.81;
        for (float v : {a, -a, 0.5f, 0.1f, a, 9.81f})
            f.values.push_back(v);
        // The duplicate uses up no time step, so sample 1000 takes the 3000 that sample 999 left.
        // Gap and duplicate cancel out, and each block of 1000 samples spans 2000 ms.
        if (i % 1000 != 999)
            t += 2;
    }
    LogWriter writer;
    LogFileDef def;
    def.cameraImuFrequency = 500;
    writer.setFileDef(def);
    writer.addVariable("camera_icm", "time", LogVariable::UInt32, 1, times);
    writer.addVariable("camera_icm", "gyro", LogVariable::Float, 3, gyro);
    writer.addVariable("camera_icm", "accel", LogVariable::Float, 3, accel);
    // The camera record has the time of the first sample, 1000. BM_PlainArrays subtracts the same
    // number, so the two have to change together.
    writer.addVariable("cam_rec", "time", LogVariable::UInt32, 1, {1000});
    f.log.reset(LogDecoder::parseBytes(writer.toBytes()));
    return f;
}

void BM_ExtractAndRepair(benchmark::State& state)
{
    const Flight& f = flight(int(state.range(0)));
    QByteArray sink;
    QBuffer buffer(&sink);
    buffer.open(QIODevice::WriteOnly);
    QTextStream log(&buffer);
    for (auto _ : state) {
        unsigned int cameraStart = 0;
        QList<Imu> samples;
        const bool ok = Engine::extractImuFromLog(f.log.get(), Time(0, sec, true), Time(0, sec, true), cameraStart,
                                                  samples, log);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(samples.size());
        // Text and write position are reset together. With the old position kept, the next pass
        // would write beyond the end of the emptied array.
        sink.clear();
        buffer.seek(0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same passes over plain arrays: the window scan with the order check,
// the duplicate pass and the gap pass with a fill.
void BM_PlainArrays(benchmark::State& state)
{
    const Flight& f = flight(int(state.range(0)));
    struct Sample
    {
        qint64 ns;
        float v[6];
    };
    for (auto _ : state) {
        std::vector<Sample> scanned;
        scanned.reserve(f.times.size());
        qint64 previous = 0;
        for (size_t i = 0; i < f.times.size(); ++i) {
            // Milliseconds since the camera start become nanoseconds, plus a fixed 32 ms: time
            // 1002 gives 34000000. The subtraction is unsigned, so it relies on no time being
            // below 1000, which flight() ensures.
            const qint64 ns = qint64(f.times[i] - 1000) * 1000000 + 32000000;
            // An equal time passes this check, so duplicates reach the next pass; just a step
            // backwards is dropped.
            if (ns >= previous) {
                Sample s{ns, {}};
                std::copy(&f.values[i * 6], &f.values[i * 6 + 6], s.v);
                scanned.push_back(s);
            }
            previous = ns;
        }
        std::vector<Sample> unique;
        unique.reserve(scanned.size());
        for (const Sample& s : scanned) {
            // The comparison is with the last sample kept, and times within 1000 ns count as the
            // same. The first of two duplicates stays.
            if (!unique.empty() && std::llabs(s.ns - unique.back().ns) <= 1000)
                continue;
            unique.push_back(s);
        }
        std::vector<Sample> filled;
        // The flight has one gap of one sample in 1000, so room for one in 500 is enough and the
        // vector does not grow while it is filled.
        filled.reserve(unique.size() + unique.size() / 500);
        for (size_t i = 0; i < unique.size(); ++i) {
            // The limit is the 2 ms step plus 20 us. Across a gap such as 1998 to 2002 the
            // difference is 4000000 ns, so one sample with zero values goes in at +2000000; the
            // next candidate falls on the existing sample and ends the loop.
            if (i > 0 && unique[i].ns - unique[i - 1].ns > 2020000) {
                for (qint64 t = unique[i - 1].ns + 2000000; t < unique[i].ns - 1; t += 2000000)
                    filled.push_back(Sample{t, {}});
            }
            filled.push_back(unique[i]);
        }
        benchmark::DoNotOptimize(filled.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Runs the engine's extraction once, outside the timed loops, so both writers below start from
// equally prepared samples.
QList<Imu> repairedSamples(int count)
{
    const Flight& f = flight(count);
    QString text;
    QTextStream sink(&text);
    unsigned int cameraStart = 0;
    QList<Imu> samples;
    Engine::extractImuFromLog(f.log.get(), Time(0, sec, true), Time(0, sec, true), cameraStart, samples, sink);
    return samples;
}

void BM_WriteImuFile(benchmark::State& state)
{
    const QList<Imu> samples = repairedSamples(int(state.range(0)));
    QTemporaryDir dir;
    QString error;
    for (auto _ : state) {
        const bool ok = IMappingEngine::writeImuToFile(true, QDir(dir.path()), samples, error, {});
        benchmark::DoNotOptimize(ok);
    }
    // Counts the samples left after the repairs, which need not be the number passed as the
    // argument.
    state.SetItemsProcessed(state.iterations() * samples.size());
}

void BM_ToCharsFwrite(benchmark::State& state)
{
    const QList<Imu> samples = repairedSamples(int(state.range(0)));
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("imu0.csv").toLocal8Bit();
    // One line fits easily: a 64-bit time takes at most 20 characters, and the six values of this
    // flight, all below 10 with 8 decimals, at most 12 each with their comma.
    std::vector<char> line(256);
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "w");
        for (const Imu& s : samples) {
            char* p = line.data();
            char* end = line.data() + line.size();
            p = std::to_chars(p, end, qint64(s.timeStamp().value(nsec))).ptr;
            for (float v : {s.gyro().x(), s.gyro().y(), s.gyro().z(), s.acc().x(), s.acc().y(), s.acc().z()}) {
                *p++ = ',';
                // to_chars writes no terminating zero and returns the end of what it wrote, so p
                // carries on from there. Widening the float to double is exact, so 9.81f comes out
                // as 9.81000042.
                p = std::to_chars(p, end, double(v), std::chars_format::fixed, 8).ptr;
            }
            *p++ = '\n';
            std::fwrite(line.data(), 1, size_t(p - line.data()), file);
        }
        // Closing inside the loop counts the flush of the last buffered bytes as part of the
        // writing.
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * samples.size());
}

} // namespace

// The second size is twice the first, so a pass that grows linearly takes about twice as long
// there.
BENCHMARK(BM_ExtractAndRepair)->Arg(1800000)->Arg(3600000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainArrays)->Arg(1800000)->Arg(3600000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteImuFile)->Arg(1800000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCharsFwrite)->Arg(1800000)->Unit(benchmark::kMillisecond);
