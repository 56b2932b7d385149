/*
 * Builds the authenticated GET for one file of the store from the application's settings. The base
 * class calls request and follows the reply it returns.
 */
#include "updater/JFrogStorage.h"

#include "updater/UpdaterLogging_p.h"

#include <coretools/ReplyGuard.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

namespace korv {

JFrogStorage::JFrogStorage(QNetworkAccessManager* manager, QObject* parent)
    : IStorageDownloader(manager, parent)
{
}

QNetworkReply* JFrogStorage::request(const QString& relativePath)
{
    const QSettings settings;
    const QString url = settings.value(QLatin1String(UpdaterSettings::artifactoryUrl)).toString();
    const QString user = settings.value(QLatin1String(UpdaterSettings::artifactoryUser)).toString();
    const QString password = settings.value(QLatin1String(UpdaterSettings::artifactoryPassword)).toString();
    // An empty password is let through; the address, the user and the network manager are
    // required. The error is emitted before the null return because there will be no reply to
    // report it.
    if (url.isEmpty() || user.isEmpty() || !networkAccessManager()) {
        qCWarning(lcUpdateModule) << "Artifactory repository is not configured: nothing downloaded";
        emit downloadError();
        return nullptr;
    }

    // Both values go in with one arg call, so a user name containing "%2" is not expanded again.
    const QString credentials = QStringLiteral("%1:%2").arg(user, password);
    QNetworkRequest request(QUrl(url + QStringLiteral("/artifactory/generic-local/") + relativePath));
    request.setRawHeader("Authorization", "Basic " + credentials.toUtf8().toBase64());
    ReplyGuard::prepare(request, true);
    return networkAccessManager()->get(request);
}

} // namespace korv
