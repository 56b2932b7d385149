/*
 * Runs downloads by relative path, either into memory or streamed to a local file, while a
 * subclass supplies the network request. start() checks the path, opens the target, records a
 * Download under the path and connects the reply. Chunks then pass from the reply's ReplyGuard
 * into that record, which stores, hashes and counts them. finished() takes the record out, checks
 * length and checksum, commits the file and emits the outcome. The digest of a successful download
 * stays available through sha256().
 */
#include "updater/IStorageDownloader.h"

#include "updater/UpdaterLogging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/ReplyGuard.h>
#include <coretools/WholeFileWriter.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <openssl/evp.h>

#include <utility>

namespace korv {

namespace {

/// SHA-256 through OpenSSL, which uses the processor's SHA instructions:
/// several times the speed of QCryptographicHash, so hashing keeps up with
/// the network.
class Sha256
{
public:
    Sha256()
        : m_context(EVP_MD_CTX_new())
    {
        // m_ok stays false after the first failure, so later calls skip OpenSSL and result()
        // returns empty.
        m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) == 1;
    }
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    // A copy would free the same context twice.
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(const char* data, qint64 size)
    {
        m_ok = m_ok && EVP_DigestUpdate(m_context, data, size_t(size)) == 1;
    }

    /// The digest, or empty when hashing failed.
    QByteArray result()
    {
        // The buffer has room for OpenSSL's largest digest and is cut to the length reported, 32
        // bytes for SHA-256. The context is finalised here, so call this once, after the last
        // addData().
        QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1)
            return QByteArray();
        digest.truncate(int(length));
        return digest;
    }

private:
    EVP_MD_CTX* m_context = nullptr;
    bool m_ok = false;
};

/// The file of a streamed download, replaced only once it is complete and
/// checked (`WholeFileWriter`): a failed write says why in the system's
/// words, and a device target is written into, never replaced.
class StreamedFile
{
public:
    explicit StreamedFile(const QString& path) : m_file(path) {}

    bool open()
    {
        if (!FilesUtils::ensureFolder(QFileInfo(m_file.fileName()).absoluteDir())) {
            // The writer has not been opened at this point and has no error of its own to give, so
            // errorString() prefers this text.
            m_error = QStringLiteral("cannot make its folder");
            return false;
        }
        return m_file.open(QIODevice::WriteOnly);
    }

    bool write(const QByteArray& bytes)
    {
        // A short write counts as a failure as well, and cancelling at once gives up the partial
        // file.
        if (m_file.write(bytes) == bytes.size())
            return true;
        m_file.cancel();
        return false;
    }

    bool commit() { return m_file.commit(); }
    void cancel() { m_file.cancel(); }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    WholeFileWriter m_file;
    QString m_error;
};

} // namespace

/// One running download: its bytes (in memory, or streamed to its file) and
/// their hash so far.
struct IStorageDownloader::Download
{
    QByteArray content; // in memory
    std::unique_ptr<StreamedFile> file;
    QString localPath;
    FileExpectation expected;
    qint64 maxBytes = MaxInMemoryBytes;
    qint64 received = 0;
    QString failure; // why the download cannot succeed any more
    Sha256 hash;

    // Stores the chunk before hashing and counting it, so the hash and `received` cover only bytes
    // that were really kept. After a failure all further chunks are dropped.
    void add(const QByteArray& chunk)
    {
        if (chunk.isEmpty() || !failure.isEmpty())
            return;
        if (file && !file->write(chunk)) {
            failure = QStringLiteral("Could not write %1: %2").arg(localPath, file->errorString());
            return;
        }
        if (!file)
            content += chunk;
        hash.addData(chunk.constData(), chunk.size());
        received += chunk.size();
    }
};

namespace {

// Null when the reply has no guard among its direct children; callers check for that.
ReplyGuard* guardOf(QNetworkReply* reply)
{
    return reply->findChild<ReplyGuard*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

IStorageDownloader::IStorageDownloader(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
}

// Defaulted here, where Download is a complete type, because deleting it through unique_ptr needs
// its definition.
IStorageDownloader::~IStorageDownloader() = default;

void IStorageDownloader::downloadFile(const QString& relativePath)
{
    downloadFile(relativePath, MaxInMemoryBytes);
}

void IStorageDownloader::downloadFile(const QString& relativePath, qint64 maxBytes)
{
    auto d = std::make_unique<Download>();
    // A caller can lower the in-memory limit but not raise it, and a negative value becomes 0.
    d->maxBytes = qBound<qint64>(0, maxBytes, MaxInMemoryBytes);
    start(relativePath, std::move(d));
}

void IStorageDownloader::downloadToFile(const QString& relativePath, const QString& localPath,
                                        const FileExpectation& expected)
{
    auto d = std::make_unique<Download>();
    d->localPath = localPath;
    d->expected = expected;
    // A negative size means it is not known. With maxBytes 1000, a size of 400 limits the transfer
    // to 400 bytes, while a size of -1 leaves 1000.
    d->maxBytes = expected.size >= 0 ? qMin(expected.maxBytes, expected.size) : expected.maxBytes;
    d->file = std::make_unique<StreamedFile>(localPath);
    start(relativePath, std::move(d));
}

void IStorageDownloader::start(const QString& relativePath, std::unique_ptr<Download> d)
{
    if (relativePath.isEmpty()) {
        qCWarning(lcUpdateModule) << "Error: Empty file path";
        emit downloadError();
        return;
    }
    if (relativePath.startsWith(QLatin1Char('/'))) {
        qCWarning(lcUpdateModule) << "Error: File path shall not start with a /" << relativePath;
        emit downloadError();
        return;
    }
    // Opening the target before the request means that an unwritable path fails without any
    // network traffic.
    if (d->file && !d->file->open()) {
        qCWarning(lcUpdateModule).noquote()
            << QStringLiteral("Could not write %1: %2").arg(d->localPath, d->file->errorString());
        emit downloadError();
        return;
    }
    qCDebug(lcUpdateModule) << "Downloading file: " << relativePath;
    ReplyGuard::Limits limits;
    limits.maxBytes = d->maxBytes;
    limits.deadlineMs = d->file ? 0 : InMemoryDeadlineMs;
    limits.credentials = true;
    m_downloads[relativePath] = std::move(d);
    // Drops the digest of an earlier download of this path, so sha256() cannot return a stale one
    // while this runs or after it fails.
    m_sha256.remove(relativePath);

    QNetworkReply* reply = request(relativePath);
    // A null reply means request() has already emitted downloadError, so only the record is
    // dropped; emitting again would report the failure twice.
    if (!reply) {
        m_downloads.erase(relativePath);
        return;
    }
    ReplyGuard::watch(reply, limits);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit fileDownloadProgress(received, total); });
    // The path is captured because it is the key to the download's record, which the reply itself
    // does not carry.
    connect(reply, &QNetworkReply::finished, this, [this, relativePath, reply] { finished(relativePath, reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, relativePath, reply] { onReadyRead(relativePath, reply); });
    m_replies.append(reply);
}

void IStorageDownloader::abortCurrentDownload() const
{
    // Iterates over a copy, since abort() can emit finished() at once, and that slot removes the
    // reply from m_replies. The pointers stay valid because replies are deleted later, from the
    // event loop.
    const QList<QNetworkReply*> running = m_replies;
    for (QNetworkReply* reply : running) {
        if (!reply)
            continue;
        qCDebug(lcUpdateModule) << "Aborting download:" << reply->url().toEncoded();
        reply->abort();
    }
}

// Empty for a path that is unknown, still running or failed. The digest is raw bytes, not hex
// text.
QByteArray IStorageDownloader::sha256(const QString& relativePath) const
{
    return m_sha256.value(relativePath);
}

// Makes an in-memory record with the default limit when the path has none, so the reference is
// always valid.
IStorageDownloader::Download& IStorageDownloader::download(const QString& filePath)
{
    std::unique_ptr<Download>& slot = m_downloads[filePath];
    if (!slot)
        slot = std::make_unique<Download>();
    return *slot;
}

void IStorageDownloader::onReadyRead(QString filePath, QNetworkReply* reply)
{
    if (!reply)
        return;
    ReplyGuard* guard = guardOf(reply);
    Download& d = download(filePath);
    // The body is taken from the guard; without one, the empty chunk is ignored by add().
    d.add(guard ? guard->take() : QByteArray());
    // abort() can run finished() before it returns, which destroys the record, so `d` must not be
    // used after it.
    if (!d.failure.isEmpty() && !reply->isFinished())
        reply->abort();
}

// downloadError carries no reason, so the log is where it can be found.
void IStorageDownloader::fail(const QString& filePath, const QString& reason)
{
    qCWarning(lcUpdateModule).noquote() << QStringLiteral("Download of %1 failed: %2").arg(filePath, reason);
    emit downloadError();
}

void IStorageDownloader::finished(QString filePath, QNetworkReply* reply)
{
    if (!reply) {
        qCWarning(lcUpdateModule) << "Finished request is null";
        emit downloadError();
        return;
    }
    m_replies.removeAll(reply);
    reply->deleteLater();
    // The record leaves the map before any signal is emitted, so a slot may start the same path
    // again and get a fresh one.
    const auto found = m_downloads.find(filePath);
    std::unique_ptr<Download> d = found != m_downloads.end() ? std::move(found->second) : std::make_unique<Download>();
    if (found != m_downloads.end())
        m_downloads.erase(found);
    ReplyGuard* guard = guardOf(reply);
    QString reason;
    if (reply->error() != QNetworkReply::NoError) {
        reason = guard ? guard->errorString() : reply->errorString();
    } else {
        // Collects what arrived since the last readyRead; the length checks below would otherwise
        // count too few bytes.
        d->add(guard ? guard->take() : QByteArray());
        bool known = false;
        // `known` stays false when the server sends no length, and that check is skipped. With
        // 1000 bytes announced and 600 received, the reason reads "cut short at 600 of 1000
        // bytes".
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (!d->failure.isEmpty())
            reason = d->failure;
        else if (known && d->received != announced)
            reason = QStringLiteral("cut short at %1 of %2 bytes").arg(d->received).arg(announced);
        else if (d->file && d->expected.size >= 0 && d->received != d->expected.size)
            reason = QStringLiteral("%1 bytes where the manifest gives %2").arg(d->received).arg(d->expected.size);
    }
    const QByteArray digest = reason.isEmpty() ? d->hash.result() : QByteArray();
    // Compares raw bytes, so the expected value must not be hex. If hashing failed, the digest is
    // empty and cannot match. An in-memory download has its digest recorded but not compared.
    if (reason.isEmpty() && d->file && !d->expected.sha256.isEmpty() && digest != d->expected.sha256)
        reason = QStringLiteral("Error: Checksum mismatch");
    // Commit comes after every other check, so a short or altered download does not replace the
    // existing file.
    if (reason.isEmpty() && d->file && !d->file->commit())
        reason = QStringLiteral("Could not write %1: %2").arg(d->localPath, d->file->errorString());
    if (!reason.isEmpty()) {
        // After a failed write the file was already cancelled once, so cancel() has to bear being
        // repeated.
        if (d->file)
            d->file->cancel();
        fail(filePath, reason);
        return;
    }
    // Stored before the signals, so that their slots can already ask for sha256().
    m_sha256.insert(filePath, digest);
    if (d->file) {
        qCDebug(lcUpdateModule) << "Downloaded file:" << filePath << d->received << "to" << d->localPath;
        emit fileSaved(filePath, d->localPath);
        return;
    }
    qCDebug(lcUpdateModule) << "Downloaded file:" << filePath << d->content.size();
    emit fileDownloaded(filePath, d->content);
}

QNetworkAccessManager* IStorageDownloader::networkAccessManager() const
{
    return m_manager;
}

QList<QNetworkReply*> IStorageDownloader::replies() const
{
    return m_replies;
}

// A snapshot of the downloads still recorded as running: finished ones have left the map, and
// those streamed to a file appear with empty content.
QMap<QString, QByteArray> IStorageDownloader::data() const
{
    QMap<QString, QByteArray> received;
    for (const auto& [path, d] : m_downloads)
        received.insert(path, d->content);
    return received;
}

} // namespace korv
