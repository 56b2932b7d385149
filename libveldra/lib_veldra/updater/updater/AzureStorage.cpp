/*
 * Turns a relative path into a signed GET on an Azure file share. The settings are read afresh for
 * each request, a date and the resource path are signed with the account key, and the reply goes
 * back to the base class, which handles the transfer.
 */
#include "updater/AzureStorage.h"

#include "updater/UpdaterLogging_p.h"

#include <coretools/ReplyGuard.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

namespace korv {

const QString AzureStorage::s_restApiVersion = QStringLiteral("2017-07-29");

AzureStorage::AzureStorage(QNetworkAccessManager* manager, QObject* parent)
    : IStorageDownloader(manager, parent)
{
}

QNetworkReply* AzureStorage::request(const QString& relativePath)
{
    qCDebug(lcUpdateAzure) << "Downloading file from Azure:" << relativePath;

    const QSettings settings;
    const QString serviceUrl = settings.value(QLatin1String(UpdaterSettings::azureServiceUrl)).toString();
    const QString account = settings.value(QLatin1String(UpdaterSettings::azureAccount)).toString();
    const QString share = settings.value(QLatin1String(UpdaterSettings::azureShare)).toString();
    const QByteArray key = QByteArray::fromBase64(settings.value(QLatin1String(UpdaterSettings::azureKey)).toString().toUtf8());
    // The key is tested after decoding, so text without any Base64 characters counts as missing
    // too. The error is emitted here because the caller takes a null reply as already reported.
    if (serviceUrl.isEmpty() || account.isEmpty() || share.isEmpty() || key.isEmpty() || !networkAccessManager()) {
        qCWarning(lcUpdateAzure) << "Azure file share is not configured: nothing downloaded";
        emit downloadError();
        return nullptr;
    }

    // Day and month names must be English whatever the system's locale, as HTTP dates require.
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates)
                             .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
        + QStringLiteral(" GMT");
    const QString storageShare = QStringLiteral("/%1/%2/").arg(account, share);
    // The blank lines stand for standard headers that are not sent; setting one of them, such as
    // Range, means signing its value here too. Date and version must equal the headers below, or
    // the service rejects the signature. For account "acct", share "modules" and path "a/b.zip"
    // the last line is /acct/modules/a/b.zip.
    const QString stringToSign = QStringLiteral("GET\n\n\n\n\n\n\n\n\n\n\n\nx-ms-date:%1\nx-ms-version:%2\n%3")
                                     .arg(date, s_restApiVersion, storageShare + relativePath);
    const QByteArray signature =
        QMessageAuthenticationCode::hash(stringToSign.toUtf8(), key, QCryptographicHash::Sha256).toBase64();

    // The path is appended after arg(), so a %1 inside it is not taken for a placeholder.
    QNetworkRequest request(QUrl(QStringLiteral("%1/%2/").arg(serviceUrl, share) + relativePath));
    request.setRawHeader("Authorization", "SharedKey " + account.toUtf8() + ':' + signature);
    request.setRawHeader("x-ms-date", date.toUtf8());
    request.setRawHeader("x-ms-version", s_restApiVersion.toUtf8());
    ReplyGuard::prepare(request, true);
    return networkAccessManager()->get(request);
}

} // namespace korv
