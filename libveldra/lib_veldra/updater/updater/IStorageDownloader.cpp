#include "updater/IStorageDownloader.h"

#include "updater/UpdaterLogging_p.h"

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
        m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) == 1;
    }
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(const char* data, qint64 size)
    {
        m_ok = m_ok && EVP_DigestUpdate(m_context, data, size_t(size)) == 1;
    }

    /// The digest, or empty when hashing failed.
    QByteArray result()
    {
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

} // namespace

/// One running download: its bytes, in a block sized once when the length is
/// known, and their hash so far.
struct IStorageDownloader::Download
{
    QByteArray content; // the first `filled` bytes are the file's
    qint64 filled = 0;
    qint64 expected = -1; // the reply's Content-Length, -1 when it gave none
    bool started = false;
    Sha256 hash;
};

IStorageDownloader::IStorageDownloader(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
}

IStorageDownloader::~IStorageDownloader() = default;

void IStorageDownloader::downloadFile(const QString& relativePath)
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
    qCDebug(lcUpdateModule) << "Downloading file: " << relativePath;
    m_downloads[relativePath] = std::make_unique<Download>();
    m_sha256.remove(relativePath);

    QNetworkReply* reply = request(relativePath);
    if (!reply)
        return;
    reply->setReadBufferSize(readBufferSize);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit fileDownloadProgress(received, total); });
    connect(reply, &QNetworkReply::finished, this, [this, relativePath, reply] { finished(relativePath, reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, relativePath, reply] { onReadyRead(relativePath, reply); });
    m_replies.append(reply);
}

void IStorageDownloader::abortCurrentDownload() const
{
    const QList<QNetworkReply*> running = m_replies;
    for (QNetworkReply* reply : running) {
        if (!reply)
            continue;
        qCDebug(lcUpdateModule) << "Aborting download:" << reply->url().toEncoded();
        reply->abort();
    }
}

QByteArray IStorageDownloader::sha256(const QString& relativePath) const
{
    return m_sha256.value(relativePath);
}

IStorageDownloader::Download& IStorageDownloader::download(const QString& filePath)
{
    std::unique_ptr<Download>& slot = m_downloads[filePath];
    if (!slot)
        slot = std::make_unique<Download>();
    return *slot;
}

void IStorageDownloader::readAvailable(Download& d, QNetworkReply* reply)
{
    if (!d.started) {
        d.started = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        bool known = false;
        const qint64 expected = length.toLongLong(&known);
        if (length.isValid() && known && expected >= 0) {
            d.expected = expected;
            d.content = QByteArray(qMin(expected, maxReservation), Qt::Uninitialized);
        }
    }
    for (qint64 available = reply->bytesAvailable(); available > 0; available = reply->bytesAvailable()) {
        if (d.filled + available > d.content.size())
            d.content.resize(qMax(d.filled + available, 2 * d.content.size()));
        const qint64 got = reply->read(d.content.data() + d.filled, available);
        if (got <= 0)
            break;
        d.hash.addData(d.content.constData() + d.filled, got);
        d.filled += got;
    }
}

void IStorageDownloader::onReadyRead(QString filePath, QNetworkReply* reply)
{
    if (reply)
        readAvailable(download(filePath), reply);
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
    const auto found = m_downloads.find(filePath);
    std::unique_ptr<Download> d = found != m_downloads.end() ? std::move(found->second) : std::make_unique<Download>();
    if (found != m_downloads.end())
        m_downloads.erase(found);
    if (reply->error() != QNetworkReply::NoError) {
        emit downloadError();
        return;
    }
    readAvailable(*d, reply);
    if (d->expected >= 0 && d->filled != d->expected) {
        qCWarning(lcUpdateModule) << "Error: download cut short:" << filePath << d->filled << "of" << d->expected
                                  << "bytes";
        emit downloadError();
        return;
    }
    // The block is handed on, not copied: a module file is held once.
    QByteArray content = std::move(d->content);
    content.truncate(d->filled);
    m_sha256.insert(filePath, d->hash.result());
    qCDebug(lcUpdateModule) << "Downloaded file:" << filePath << content.size();
    emit fileDownloaded(filePath, content);
}

QNetworkAccessManager* IStorageDownloader::networkAccessManager() const
{
    return m_manager;
}

QList<QNetworkReply*> IStorageDownloader::replies() const
{
    return m_replies;
}

QMap<QString, QByteArray> IStorageDownloader::data() const
{
    QMap<QString, QByteArray> received;
    for (const auto& [path, d] : m_downloads)
        received.insert(path, d->content.left(d->filled));
    return received;
}

} // namespace korv
