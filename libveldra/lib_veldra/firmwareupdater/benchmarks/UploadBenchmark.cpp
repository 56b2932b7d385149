// FirmwareUpdater::send of a 256 MiB package to the loopback firmware
// service (multipart POST streamed from the file) beside a plain
// QNetworkAccessManager POST of the same QFile, in the same run. Each
// reports its time and the peak resident memory it added.

#include <firmwareupdater/FirmwareUpdater.h>

#include <peers/PythonPeer.h>
#include <veldrabench/PeakMemory.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 256 × 2^20 = 268,435,456 bytes.
constexpr qint64 packageSize = qint64(256) << 20;

/// The service and the package, made once for the whole run.
struct Service {
    // Writes the package and then starts the service. If the file cannot be opened, ready stays
    // false and both benchmarks skip with an error.
    Service()
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray block(1 << 20, '\0');
        // Fills the 1 MiB block with a fixed pattern: bytes 0, 1 and 2 become 7, 138 and 13 (269
        // modulo 256). 256 copies of the block make up the package.
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 + 7);
        for (qint64 written = 0; written < packageSize; written += block.size())
            file.write(block);
        // Closing flushes the buffered data, so the package is complete on disk before anything
        // reads it.
        file.close();
        peer = std::make_unique<korv::testing::PythonPeer>(
            QStringLiteral(FIRMWARE_SERVICE_FAKE));
        ready = peer->start();
    }

    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("brenna_9.9.swu")); }

    // Declared before the peer and therefore destroyed after it: the directory is removed only
    // once the peer is gone.
    QTemporaryDir dir;
    std::unique_ptr<korv::testing::PythonPeer> peer;
    bool ready = false;
};

Service& service()
{
    // Built on the first call. Both benchmarks call this before their timed loop, so the cost of
    // writing the package is not measured.
    static Service instance;
    return instance;
}

void report(benchmark::State& state, qint64 peakAddedKiB)
{
    state.SetBytesProcessed(state.iterations() * packageSize);
    state.counters["peak_added_MiB"] = double(peakAddedKiB) / 1024.0;
}

void BM_FirmwareUpdaterSend(benchmark::State& state)
{
    Service& s = service();
    if (!s.ready) {
        state.SkipWithError("the service did not start");
        return;
    }
    QNetworkAccessManager network;
    korv::FirmwareUpdater updater(nullptr, &network);
    updater.setTarget(QHostAddress::LocalHost, s.peer->port());
    qint64 peakAdded = 0;
    for (auto _ : state) {
        // The baseline is taken anew in each iteration, and the memory added is worked out against
        // it after the upload.
        const qint64 baseline = veldrabench::resetPeak();
        bool failed = false;
        QEventLoop loop;
        // Reports a failure or an early end; an upload without either is noticed by the poll
        // below.
        auto finished = QObject::connect(&updater, &korv::IFirmwareUpdater::finished, &loop, [&](bool success) {
            failed = !success;
            loop.quit();
        });
        if (!updater.send(s.path())) {
            state.SkipWithError("send refused");
            return;
        }
        // The upload is over once its reply, a child of the updater, is released.
        QTimer poll;
        // This works because send makes the reply a child of the updater. Once no reply is left,
        // the next iteration's send is accepted again.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!updater.findChild<QNetworkReply*>())
                loop.quit();
        });
        poll.start(2);
        loop.exec();
        // The lambda refers to this iteration's flag and loop, so it is cut off before they go out
        // of scope.
        QObject::disconnect(finished);
        if (failed) {
            state.SkipWithError("the upload failed");
            return;
        }
        // The largest value of the iterations is reported, not their mean.
        peakAdded = qMax(peakAdded, veldrabench::peakAddedKiB(baseline));
    }
    report(state, peakAdded);
}

void BM_PlainPost(benchmark::State& state)
{
    Service& s = service();
    if (!s.ready) {
        state.SkipWithError("the service did not start");
        return;
    }
    QNetworkAccessManager network;
    qint64 peakAdded = 0;
    for (auto _ : state) {
        const qint64 baseline = veldrabench::resetPeak();
        // post does not take ownership of the device, so the file has to outlive the reply, which
        // is deleted before the iteration ends.
        QFile file(s.path());
        file.open(QIODevice::ReadOnly);
        QNetworkRequest request(s.peer->url(QStringLiteral("/raw")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        QNetworkReply* reply = network.post(request, &file);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The service answers with a byte count as text; a count other than the package size is a
        // failure even without a network error.
        const bool ok = reply->error() == QNetworkReply::NoError && reply->readAll().toLongLong() == packageSize;
        delete reply;
        if (!ok) {
            state.SkipWithError("the upload failed");
            return;
        }
        peakAdded = qMax(peakAdded, veldrabench::peakAddedKiB(baseline));
    }
    report(state, peakAdded);
}

} // namespace

// Real time is used since much of an upload is spent waiting in the event loop, which CPU time
// would leave out. The three fixed iterations send 768 MiB in all.
BENCHMARK(BM_FirmwareUpdaterSend)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainPost)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
