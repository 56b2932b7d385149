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

/// Fetches files by their path relative to a file store and hands back each
/// file's whole content. Subclasses only build the authenticated request.
///
/// - `downloadFile` refuses an empty path and one starting with "/" with a
///   warning and `downloadError`, requesting nothing. Otherwise it empties
///   the buffer kept for the path and asks `request` for the reply.
/// - A reply that ends with an error (network, HTTP status, abort) gives
///   `downloadError`; one that ends well gives `fileDownloaded` with the
///   concatenation of everything it delivered. The reply then leaves the
///   running list and is deleted later. A reply that ends well but delivered
///   fewer bytes than its Content-Length (a connection cut off half-way)
///   gives `downloadError` too.
/// - The signals carry no request identifier: one download at a time is the
///   intended use. The whole file is held in memory once: a block of the
///   reply's Content-Length (when it gives one, up to `maxReservation`) is
///   reserved at the first bytes and the reply is read straight into it,
///   through a read buffer of `readBufferSize` bytes on the reply. The
///   SHA-256 of the file is computed as its bytes arrive (`sha256`).
/// - A subclass whose store is not configured answers a null reply from
///   `request` after emitting `downloadError` itself.
class UPDATER_EXPORT IStorageDownloader : public QObject
{
    Q_OBJECT

public:
    IStorageDownloader(QNetworkAccessManager* manager, QObject* parent = nullptr);
    ~IStorageDownloader() override;

    void downloadFile(const QString& relativePath);

    /// The SHA-256 (raw bytes) of the content `fileDownloaded` last delivered
    /// for the path; empty while none was delivered since its last request.
    QByteArray sha256(const QString& relativePath) const;

    static constexpr qint64 readBufferSize = qint64(1) << 20;
    static constexpr qint64 maxReservation = qint64(2) << 30;

signals:
    void fileDownloadProgress(qlonglong current, qlonglong total);
    void downloadError();
    void fileDownloaded(QString relativefilePath, QByteArray fileContent);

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
    Download& download(const QString& filePath);
    void readAvailable(Download& download, QNetworkReply* reply);

    QList<QNetworkReply*> m_replies;
    QNetworkAccessManager* m_manager = nullptr;
    std::map<QString, std::unique_ptr<Download>> m_downloads;
    QMap<QString, QByteArray> m_sha256;
};

} // namespace korv
