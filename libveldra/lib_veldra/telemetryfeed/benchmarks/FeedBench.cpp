// The feeds beside their anchors: the packet-log feed beside the framer and
// dispatcher with no feed listening, and beside the framer alone. The synthetic log's size is
// VELDRA_FEED_BENCH_MB megabytes (default 200); it is written once per run
// into a temporary folder.

#include <connection/KelnetEndpoint.h>
#include <kelnetqt/HeaderGenerator.h>
#include <kelnetqt/Wrapper.h>
#include <logreader/LogDecoder.h>
#include <logreader/LogWriter.h>
#include <robot/Robot.h>
#include <syntheticlog/SyntheticLog.h>
#include <telemetryfeed/KelnetFeed.h>
#include <telemetryfeed/KelnetLogFeed.h>
#include <telemetryfeed/Tarvo2LogFeed.h>
#include <veldrabench/PeakMemory.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The file the packet-log benchmarks share, with the totals their rates are computed from.
struct Log
{
    QString path;
    qint64 bytes = 0;
    qint64 messages = 0;
};

// Built on the first call, which each benchmark makes ahead of its timed loop, so writing the log
// is not measured. The folder is a static too, so the file stays until the program ends.
const Log& largeLog()
{
    static QTemporaryDir dir;
    static const Log log = [] {
        Log made;
        const int megabytes = qEnvironmentVariableIsSet("VELDRA_FEED_BENCH_MB")
            ? qEnvironmentVariableIntValue("VELDRA_FEED_BENCH_MB")
            : 200;
        // The timed mix writes about 0.386 MB per second of flight.
        const int durationMs = int(megabytes / 0.386 * 1000);
        // With the default 200 MB the duration is 200 / 0.386 * 1000, about 518,134 ms of flight.
        // The size is only aimed at, so the real byte count is read back from the file below.
        made.path = dir.filePath("large.kvn");
        made.messages = syntheticlog::writeLog(made.path, syntheticlog::Options{durationMs, 1}).size();
        made.bytes = QFileInfo(made.path).size();
        return made;
    }();
    return log;
}

void setRates(benchmark::State& state, const Log& log)
{
    // The library divides this total by the elapsed time, so it must cover all iterations and not
    // one pass. The message counter does the same through kIsRate, while MB is a plain value.
    state.SetBytesProcessed(state.iterations() * log.bytes);
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()) * double(log.messages), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(log.bytes) / 1e6;
}

// Also the memory the robot holds once the log is read (`kept_MB`, resident
// over before the read) and the read's peak (`peak_MB`), each beside the
// log's own bytes (`*_per_log_byte`).
void logFeedLoad(benchmark::State& state)
{
    const Log& log = largeLog();
    qint64 keptKiB = 0;
    qint64 peakKiB = 0;
    for (auto _ : state) {
        // The baseline is taken before the robot is built, so the robot's own empty containers
        // count as kept memory.
        const qint64 before = veldrabench::resetPeak();
        korv::Robot robot;
        {
            // The inner scope destroys the feed and the endpoint before the resident size is read,
            // which leaves the robot as what is measured. The feed is declared last and so goes
            // first, while the endpoint it listens to still exists.
            korv::KelnetEndpoint endpoint;
            korv::KelnetLogFeed feed(&robot, &endpoint);
            if (!feed.load(log.path, korv::TaskInfoPtr::create()))
                state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(robot.cameraImu()->size());
        // Overwritten on each pass, so the counters below report the last iteration and not a
        // mean.
        keptKiB = veldrabench::statusKiB("VmRSS:") - before;
        peakKiB = veldrabench::peakAddedKiB(before);
    }
    setRates(state, log);
    // From KiB to decimal megabytes: 1000 KiB give 1.024 MB.
    state.counters["kept_MB"] = double(keptKiB) * 1024 / 1e6;
    state.counters["peak_MB"] = double(peakKiB) * 1024 / 1e6;
    state.counters["kept_per_log_byte"] = double(keptKiB) * 1024 / double(log.bytes);
    state.counters["peak_per_log_byte"] = double(peakKiB) * 1024 / double(log.bytes);
}

// The log's chunks into a framer, as the feed reads them.
void frameLog(kelnetqt::Wrapper& wrapper, const Log& log, benchmark::State& state)
{
    // The file is opened and read again on each pass, and the feed's own chunk size is used, so
    // reading costs the anchors about what it costs the feed.
    QFile file(log.path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("open failed");
        return;
    }
    while (!file.atEnd())
        wrapper.bytesReceived(file.read(korv::KelnetLogFeed::ChunkSize));
}

// The anchor: the same chunks through a framer into the endpoint's
// dispatcher, with no feed listening.
void wrapperIntoDispatcher(benchmark::State& state)
{
    const Log& log = largeLog();
    for (auto _ : state) {
        // Declared before the framer, because the lambda below keeps a reference to the endpoint
        // and must not outlive it.
        korv::KelnetEndpoint endpoint;
        kelnetqt::Wrapper wrapper;
        QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived, &wrapper,
                         [&endpoint](kelnetqt::Packet& packet) { endpoint.dispatcher()->packetInput(packet); });
        frameLog(wrapper, log, state);
    }
    setRates(state, log);
}

// The framer alone over the same chunks: the packets are counted, not
// dispatched.
void wrapperAlone(benchmark::State& state)
{
    const Log& log = largeLog();
    for (auto _ : state) {
        kelnetqt::Wrapper wrapper;
        qint64 packets = 0;
        QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived, &wrapper,
                         [&packets](kelnetqt::Packet&) { ++packets; });
        frameLog(wrapper, log, state);
        // Keeps the compiler from dropping the count as unused.
        benchmark::DoNotOptimize(packets);
    }
    setRates(state, log);
}

// Packets as the drone sends them, decoded from the wire once.
QList<kelnetqt::Packet> packetsOf(const std::function<void(korv::KelnetEndpoint&)>& send, int count)
{
    // Each send runs one chain of direct calls: the drone's dispatcher emits the packet, the
    // framer turns it into bytes, the decoder reads these back and the lambda appends a copy. No
    // event loop is needed, and the list is complete when the last send returns.
    korv::KelnetEndpoint drone;
    kelnetqt::Header& header = drone.dispatcher()->headerGenerator()->editHeader(0);
    // Messages without a sample time of their own, such as the thermal frames, get their time from
    // the header in KelnetFeed::time.
    header.setTimestamp(kelnetqt::Timestamp(1), true);
    kelnetqt::Wrapper framer;
    kelnetqt::Wrapper decoder;
    QList<kelnetqt::Packet> packets;
    QObject::connect(drone.dispatcher(), &kelnetqt::GlobalDispatcher::packetOutput, &framer,
                     &kelnetqt::Wrapper::sendPacket);
    QObject::connect(&framer, &kelnetqt::Wrapper::sendBytes, &decoder, &kelnetqt::Wrapper::bytesReceived);
    QObject::connect(&decoder, &kelnetqt::Wrapper::packetReceived, &decoder,
                     [&packets](kelnetqt::Packet& packet) { packets.append(packet); });
    for (int i = 0; i < count; ++i)
        send(drone);
    return packets;
}

// 1000 samples stamped 1000, 2000 and so on up to 1,000,000 µs: one second at 1 kHz. They are
// built once, before the timed loop starts, because dispatch receives them as an argument.
const QList<kelnetqt::Packet>& imuSecond()
{
    static const QList<kelnetqt::Packet> packets = packetsOf(
        [](korv::KelnetEndpoint& drone) {
            static quint64 t = 0;
            drone.sensors()->sendCameraImu(sens::Imu(qual::Vector3(1, 2, 3, qual::Status()),
                                                     qual::Vector3(4, 5, 6, qual::Status()), ++t * 1000, 20));
        },
        1000);
    return packets;
}

// Nine frames of 160 x 120 = 19,200 pixels. Each pixel holds its own index, and the largest,
// 19,199, fits 16 bits.
const QList<kelnetqt::Packet>& thermalFrames()
{
    static const QList<kelnetqt::Packet> packets = packetsOf(
        [](korv::KelnetEndpoint& drone) {
            kelnetqt::Array<quint16, 19200> pixels;
            for (int i = 0; i < 19200; ++i)
                pixels[i] = quint16(i);
            drone.thermal()->sendThermalFrame160x120(
                thm::ThermalFrame160x120(thm::FrameInfos(1, 0), thm::FrameInfos(), pixels));
        },
        9);
    return packets;
}

// Each pass starts with an empty robot, so the series do not grow from one iteration to the next.
// Building and destroying the objects is timed with and without the feed; the difference is what
// the feed adds, its connections included.
void dispatch(benchmark::State& state, const QList<kelnetqt::Packet>& packets, bool withFeed)
{
    for (auto _ : state) {
        korv::Robot robot;
        korv::KelnetEndpoint endpoint;
        // Declared last so that it is destroyed before the robot and the endpoint it works on.
        std::unique_ptr<korv::KelnetFeed> feed;
        if (withFeed)
            feed = std::make_unique<korv::KelnetFeed>(&robot, &endpoint);
        for (const kelnetqt::Packet& packet : packets)
            endpoint.dispatcher()->packetInput(packet);
        benchmark::DoNotOptimize(robot.cameraImu()->size());
    }
    state.SetItemsProcessed(state.iterations() * packets.size());
}

void imuFeed(benchmark::State& state) { dispatch(state, imuSecond(), true); }
void imuDecodeAlone(benchmark::State& state) { dispatch(state, imuSecond(), false); }
void thermalFeed(benchmark::State& state) { dispatch(state, thermalFrames(), true); }
void thermalDecodeAlone(benchmark::State& state) { dispatch(state, thermalFrames(), false); }

// The using declaration makes the feed's image reader callable from the benchmark.
class ImageReader : public korv::Tarvo2LogFeed
{
public:
    using Tarvo2LogFeed::readImage;
};

// The log is written and parsed in memory, once. The static pointer owns it until the program
// ends, so the variable and data references the benchmarks take from it stay valid.
const korv::LogFile& thermalLog()
{
    static const std::unique_ptr<korv::LogFile> file = [] {
        korv::LogWriter writer;
        QList<quint16> values;
        for (int i = 0; i < 19200; ++i)
            values.append(quint16(i));
        writer.addRawVariable("video", "frame", korv::LogVariable::UInt16, 19200, 1, korv::LogWriter::bigEndian(values));
        return std::unique_ptr<korv::LogFile>(korv::LogDecoder::parseBytes(writer.toBytes()));
    }();
    return *file;
}

void readImage(benchmark::State& state)
{
    // Looked up outside the loop, so the search by name is not timed.
    const korv::LogVariable& frame = *thermalLog().findVariableByName("video", "frame");
    for (auto _ : state) {
        QImage image = ImageReader::readImage(frame, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

// The anchor: the same 19,200 big-endian values into an image's bits.
void plainBigEndianLoop(benchmark::State& state)
{
    const QByteArray& data = thermalLog().findVariableByName("video", "frame")->data();
    for (auto _ : state) {
        // A line takes 160 * 2 = 320 bytes, a multiple of the four bytes QImage aligns lines to.
        // There is no padding, so one flat loop can fill the whole image.
        QImage image(160, 120, QImage::Format_RGB16);
        quint16* bits = reinterpret_cast<quint16*>(image.bits());
        const uchar* in = reinterpret_cast<const uchar*>(data.constData());
        // Value i lies at bytes 2i and 2i + 1, high byte first: for i = 258 the bytes 01 02 at
        // offset 516 give 258 again.
        for (int i = 0; i < 19200; ++i)
            bits[i] = qFromBigEndian<quint16>(in + 2 * i);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// A pass over the large log is long, so the three log benchmarks fix their count at 3; the short
// ones below leave it to the library.
BENCHMARK(logFeedLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(wrapperIntoDispatcher)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(wrapperAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(imuFeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(imuDecodeAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(thermalFeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(thermalDecodeAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(readImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainBigEndianLoop)->Unit(benchmark::kMicrosecond);
