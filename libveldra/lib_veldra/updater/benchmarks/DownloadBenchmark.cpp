// JFrogStorage fetching a 512 MiB file from a loopback Artifactory-like
// server, streamed to a file (as a module is downloaded, hashed as it
// arrives), beside a plain QNetworkAccessManager download streamed to a
// file, in the same run. Each reports its time and the peak resident memory
// it added.

#include <updater/JFrogStorage.h>

#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>
#include <veldrabench/PeakMemory.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 512 × 2^20 is 536,870,912 bytes. The store writes this many, and both benchmarks compare the
// downloaded size with it.
constexpr qint64 fileSize = qint64(512) << 20;
constexpr const char* user = "bench";
constexpr const char* password = "bench-password";

/// The store, its file and the settings, made once for the whole run.
struct Store {
    // `ready` turns true only on the last line, so an early return on a file or server that did
    // not open or start leaves it false and both benchmarks skip.
    Store()
    {
        QFile file(QDir(root.path()).filePath("big.bin"));
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray block(1 << 20, '\0');
        // The low byte of i * 131 + 7 runs 7, 138, 13 and so on. As 131 is odd, 256 neighbouring
        // bytes all differ before the pattern repeats.
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 + 7);
        for (qint64 written = 0; written < fileSize; written += block.size())
            file.write(block);
        // Closing flushes the last buffered bytes, so the server starts over a complete file.
        file.close();
        peer = std::make_unique<korv::testing::PythonPeer>(
            QStringLiteral(UPDATER_TESTS_DIR "/filestore_stub.py"),
            QStringList{"--root", root.path(), "--user", user, "--password", password});
        if (!peer->start())
            return;
        QSettings s;
        s.setValue("cloud/artifactory/url", peer->url(QString()).toString());
        s.setValue("cloud/artifactory/user", user);
        s.setValue("cloud/artifactory/password", password);
        ready = true;
    }

    // Members are destroyed in reverse order: the peer goes before the folder it serves, and the
    // settings go last.
    korv::testing::TemporarySettings settings{QStringLiteral("updater_bench")};
    QTemporaryDir root;
    QTemporaryDir target;
    std::unique_ptr<korv::testing::PythonPeer> peer;
    bool ready = false;
};

// Built on the first call. Both benchmarks call it before their timed loop, so making the 512 MiB
// file is not measured.
Store& store()
{
    static Store instance;
    return instance;
}

using veldrabench::resetPeak;
using veldrabench::statusKiB;

/// The bytes moved and the largest peak one iteration added.
void report(benchmark::State& state, qint64 peakAddedKiB)
{
    // Three iterations count as 3 × 512 MiB = 1.5 GiB.
    state.SetBytesProcessed(state.iterations() * fileSize);
    state.counters["peak_added_MiB"] = double(peakAddedKiB) / 1024.0;
}

void BM_JFrogStorage(benchmark::State& state)
{
    Store& s = store();
    if (!s.ready) {
        state.SkipWithError("the store did not start");
        return;
    }
    QNetworkAccessManager manager;
    qint64 peakAdded = 0;
    const QString path = QDir(s.target.path()).filePath("module.bin");
    for (auto _ : state) {
        const qint64 baseline = resetPeak();
        korv::JFrogStorage storage(&manager);
        QEventLoop loop;
        // Stays -1 when `downloadError` ends the loop, which can never equal `fileSize`, so one
        // comparison below covers a failed and a short download.
        qint64 received = -1;
        QObject::connect(&storage, &korv::IStorageDownloader::fileSaved, &loop, [&] {
            received = QFileInfo(path).size();
            loop.quit();
        });
        QObject::connect(&storage, &korv::IStorageDownloader::downloadError, &loop, [&] { loop.quit(); });
        korv::IStorageDownloader::FileExpectation expected;
        expected.maxBytes = fileSize;
        storage.downloadToFile("big.bin", path, expected);
        loop.exec();
        QCoreApplication::processEvents(); // let the finished reply go
        // Each iteration starts without the file of the one before. The plain download removes its
        // file inside the timed loop too, so both carry the same cost.
        QFile::remove(path);
        if (received != fileSize) {
            state.SkipWithError("the download failed");
            return;
        }
        // Keeps the worst iteration: additions of 3000, 5000 and 4000 KiB report 5000.
        peakAdded = qMax(peakAdded, statusKiB("VmHWM:") - baseline);
    }
    report(state, peakAdded);
}

void BM_StreamedToFile(benchmark::State& state)
{
    Store& s = store();
    if (!s.ready) {
        state.SkipWithError("the store did not start");
        return;
    }
    QNetworkAccessManager manager;
    qint64 peakAdded = 0;
    // The same name as the served file, but in `target` rather than `root`, so the download does
    // not overwrite its own source.
    const QString path = QDir(s.target.path()).filePath("big.bin");
    for (auto _ : state) {
        const qint64 baseline = resetPeak();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QNetworkRequest request(s.peer->url("/artifactory/generic-local/big.bin"));
        request.setRawHeader("Authorization",
                             "Basic " + QByteArray(QByteArray(user) + ':' + password).toBase64());
        QNetworkReply* reply = manager.get(request);
        reply->setReadBufferSize(qint64(1) << 20); // bounded: the network waits for the disk
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { file.write(reply->readAll()); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Takes whatever is still buffered in the reply when `finished` ends the loop; without it
        // the tail could be missing and the size check would fail.
        file.write(reply->readAll());
        file.close();
        const bool ok = reply->error() == QNetworkReply::NoError && file.size() == fileSize;
        // A direct delete is possible because the loop has returned and no slot of the reply is
        // running.
        delete reply;
        QFile::remove(path);
        if (!ok) {
            state.SkipWithError("the download failed");
            return;
        }
        peakAdded = qMax(peakAdded, statusKiB("VmHWM:") - baseline);
    }
    report(state, peakAdded);
}

} // namespace

// Real time is used because much of a download is spent waiting, which CPU time would not count.
// Three fixed iterations bound the run to 1.5 GiB for each benchmark.
BENCHMARK(BM_StreamedToFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JFrogStorage)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
