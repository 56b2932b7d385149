/*
 * Serves downloads from a temporary folder by turning each relative path into a file URL and
 * handing it to the shared network manager, so replies arrive asynchronously as they do from a
 * server.
 */
#include "updaterfakes/TestStorageDownloader.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace korv {

TestStorageDownloader::TestStorageDownloader(QNetworkAccessManager* manager, QObject* parent)
    : IStorageDownloader(manager, parent)
{
}

TestStorageDownloader::~TestStorageDownloader() = default;

QString TestStorageDownloader::folder() const
{
    return m_dir.path();
}

QNetworkReply* TestStorageDownloader::request(const QString& relativePath)
{
    const QNetworkRequest request(QUrl::fromLocalFile(QDir(m_dir.path()).filePath(relativePath)));
    emit requestCreated();
    return networkAccessManager()->get(request);
}

} // namespace korv
