#include "updater/IStorageDownloader.h"

#include "updater/UpdaterLogging_p.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <utility>

namespace korv {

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
    m_data[relativePath].clear();

    QNetworkReply* reply = request(relativePath);
    if (!reply)
        return;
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

void IStorageDownloader::onReadyRead(QString filePath, QNetworkReply* reply)
{
    if (reply)
        m_data[filePath].append(reply->readAll());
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
    if (reply->error() != QNetworkReply::NoError) {
        emit downloadError();
        return;
    }
    // The buffer is taken, not copied: a module file is held once.
    QByteArray content = std::exchange(m_data[filePath], QByteArray());
    content += reply->readAll();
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
    return m_data;
}

} // namespace korv
