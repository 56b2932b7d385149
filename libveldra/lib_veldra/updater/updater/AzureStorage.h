#pragma once

#include <updater/IStorageDownloader.h>
#include <updater/updater_export.h>

namespace korv {

/// Downloads from an Azure Files share, signed with the Shared Key scheme.
///
/// Configured by settings (QSettings of the application), read at every
/// request and never logged: "cloud/azure/serviceUrl" (the account's file
/// service address, such as https://<account>.file.core.windows.net),
/// "cloud/azure/account", "cloud/azure/share" and "cloud/azure/key" (the
/// account key in its Base64 form). A file's URL is
/// <serviceUrl>/<share>/<relative path>. While any of them is empty the
/// downloader warns and answers `downloadError` without a request.
class UPDATER_EXPORT AzureStorage : public IStorageDownloader
{
    Q_OBJECT

public:
    AzureStorage(QNetworkAccessManager* manager, QObject* parent = nullptr);

protected:
    QNetworkReply* request(const QString& relativePath) override;

private:
    static const QString s_restApiVersion;
};

} // namespace korv
