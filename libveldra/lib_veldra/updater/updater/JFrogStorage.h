#pragma once

#include <updater/IStorageDownloader.h>
#include <updater/updater_export.h>

namespace korv {

/// Downloads from a JFrog Artifactory generic repository with Basic
/// authentication.
///
/// Configured by settings (QSettings of the application), read at every
/// request and never logged: "cloud/artifactory/url" (the server address,
/// such as https://example.jfrog.io, without a final "/"),
/// "cloud/artifactory/user" and "cloud/artifactory/password". A file's URL
/// is <url>/artifactory/generic-local/<relative path>. While the address or
/// the user is empty the downloader warns and answers `downloadError`
/// without a request.
class UPDATER_EXPORT JFrogStorage : public IStorageDownloader
{
    Q_OBJECT

public:
    JFrogStorage(QNetworkAccessManager* manager, QObject* parent = nullptr);

protected:
    QNetworkReply* request(const QString& relativePath) override;
};

} // namespace korv
