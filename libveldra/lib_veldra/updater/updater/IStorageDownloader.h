#pragma once

#include <updater/updater_export.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace korv {

/// Fetches files by their path relative to a file store, each bounded in
/// size and time; subclasses only build the authenticated request (readied
/// by `ReplyGuard::prepare`, so a request with credentials follows a redirect
/// only to its own scheme, host and port).
///
/// - `downloadFile` refuses an empty path and one starting with "/" with a
///   warning and `downloadError`, requesting nothing. Otherwise it empties
///   the buffer kept for the path and asks `request` for the reply.
/// - `downloadFile` holds the file in memory: at most `MaxInMemoryBytes`
///   (or the bound given) and within `InMemoryDeadlineMs`; the content comes
///   with `fileDownloaded`. `downloadToFile` streams the file to a local file
///   instead, written whole or not at all and never held whole in memory,
///   checked against `FileExpectation` (its bound, and the size and SHA-256
///   when given) before it replaces the local file; the end comes with
///   `fileSaved`.
/// - Every transfer that receives nothing for `ReplyGuard::StallTimeoutMs`
///   (30 s) fails. A failure of any kind (network, HTTP status, abort, a
///   bound, a refused redirect, a mismatch, a write) is logged with its
///   reason and gives `downloadError`; no local file is left for it. A reply
///   that ends well but delivered fewer bytes than its Content-Length (a
///   connection cut off half-way) fails too. The reply then leaves the
///   running list and is deleted later.
/// - The signals carry no request identifier: one download at a time is the
///   intended use. The SHA-256 of the file is computed as its bytes arrive
///   (`sha256`).
/// - A subclass whose store is not configured answers a null reply from
///   `request` after emitting `downloadError` itself.
class UPDATER_EXPORT IStorageDownloader : public QObject
{
    Q_OBJECT

public:
    IStorageDownloader(QNetworkAccessManager* manager, QObject* parent = nullptr);
    ~IStorageDownloader() override;

    /// What a file streamed to disk must be.
    struct FileExpectation
    {
        /// The most bytes the file may hold.
        qint64 maxBytes = 0;
        /// Its exact size; not checked when negative.
        qint64 size = -1;
        /// Its SHA-256 (raw bytes); not checked when empty.
        QByteArray sha256;
    };

    /// A file held in memory is at most this large...
    static constexpr qint64 MaxInMemoryBytes = qint64(16) << 20;
    /// ...and arrives whole within this time.
    static constexpr int InMemoryDeadlineMs = 120000;

    void downloadFile(const QString& relativePath);
    void downloadFile(const QString& relativePath, qint64 maxBytes);
    /// Streams the file to `localPath` (its folder made when missing).
    void downloadToFile(const QString& relativePath, const QString& localPath, const FileExpectation& expected);

    /// The SHA-256 (raw bytes) of the content `fileDownloaded` last delivered
    /// for the path; empty while none was delivered since its last request.
    QByteArray sha256(const QString& relativePath) const;

signals:
    void fileDownloadProgress(qlonglong current, qlonglong total);
    void downloadError();
    void fileDownloaded(QString relativefilePath, QByteArray fileContent);
    /// A file of `downloadToFile` is complete at its local path.
    void fileSaved(QString relativeFilePath, QString localPath);

public slots:
    /// Aborts every running reply; each then ends as a `downloadError`.
    void abortCurrentDownload() const;

protected slots:
    void onReadyRead(QString filePath, QNetworkReply* reply);
    void finished(QString filePath, QNetworkReply* reply);

protected:
    /// Starts a GET of the file with the store's authentication; the reply
    /// belongs to the network access manager.
    virtual QNetworkReply* request(const QString& relativePath) = 0;

    QNetworkAccessManager* networkAccessManager() const;
    QList<QNetworkReply*> replies() const;
    /// What each running download has received so far.
    QMap<QString, QByteArray> data() const;

private:
    struct Download;
    void start(const QString& relativePath, std::unique_ptr<Download> download);
    Download& download(const QString& filePath);
    void fail(const QString& filePath, const QString& reason);

    QList<QNetworkReply*> m_replies;
    QNetworkAccessManager* m_manager = nullptr;
    std::map<QString, std::unique_ptr<Download>> m_downloads;
    QMap<QString, QByteArray> m_sha256;
};

} // namespace korv
