/*
 * Checks for a newer application release, downloads its archive and tells the user where it lies,
 * leaving installation to them. Control runs through the object's own signals: a finished check
 * either ends the run or starts the download, and a finished download is announced before the run
 * is marked finished. The overrides supply the paths and file name for this product.
 */
#include <selfupdate/SoftwareUpdateManager.h>

#include <coretools/AppInfo.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <units/Time.h>
#include <updater/UpdateChannel.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QVersionNumber>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcSelfUpdate, "selfupdate.default")
}

SoftwareUpdateManager::SoftwareUpdateManager(IStorageDownloader* downloader, QObject* parent)
    : UpdateManager(downloader, tr("application"), QVersionNumber::fromString(AppInfo::versionString()),
                    QStringLiteral("lastUpdateNotificationApplication"), 24, true, parent)
{
    // Parented to this manager, so Qt deletes the channel along with it.
    setUpdateChannel(new UpdateChannel(this));
    connect(this, &IUpdateManager::updateChecked, this,
            [this](bool upToDate, bool, const QString&, const QStringList&) {
                if (upToDate)
                    setFinished(true);
                else
                    download();
            });
    connect(this, &IUpdateManager::downloaded, this,
            [this](const QString& filePath, const QString& version) {
                notifyDownloaded(filePath, version);
                setFinished(true);
            });
}

SoftwareUpdateManager::~SoftwareUpdateManager() = default;

void SoftwareUpdateManager::setNotificationCenter(NotificationCenter* center)
{
    m_notificationCenter = center;
}

void SoftwareUpdateManager::checkUpdate()
{
    // A call that comes too early returns without reaching the base check, leaving just a debug
    // line.
    if (isEnoughTimeElapsedSinceLastCheck())
        UpdateManager::checkUpdate();
    else
        qCDebug(lcSelfUpdate) << "Skipping update check, not enough time elapsed";
}

QString SoftwareUpdateManager::serverPathPrefix() const
{
    return QString();
}

QString SoftwareUpdateManager::updateJsonServerPath() const
{
    return QStringLiteral("lumeris/update/%1.json").arg(updateChannel());
}

QString SoftwareUpdateManager::fileName() const
{
    // With latest version 2.1.0 this gives lumeris_2.1.0.tar.gz.
    return QStringLiteral("lumeris_%1.tar.gz").arg(latestVersion());
}

QString SoftwareUpdateManager::destinationDirLocal() const
{
    // Builds the path only; the directory is not created here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("updates"));
}

bool SoftwareUpdateManager::isCompatibleVersion(const QString&) const
{
    return true;
}

bool SoftwareUpdateManager::installSpecific(const QString& filePath)
{
    qCWarning(lcSelfUpdate) << "Installing is left to the user; nothing is run:" << filePath;
    // False because nothing was installed.
    return false;
}

void SoftwareUpdateManager::notifyDownloaded(const QString& filePath, const QString& version)
{
    qCInfo(lcSelfUpdate) << "Release" << version << "downloaded to" << filePath;
    // Without a notification center the log line above is the sole announcement.
    if (!m_notificationCenter)
        return;
    // The two-argument arg() fills both placeholders in one pass, so a percent sequence inside the
    // version is not substituted again. absolutePath() drops the file name, so the user sees the
    // folder.
    m_notificationCenter->add(Notification::event(
        tr("Update available"),
        tr("Lumeris %1 has been downloaded to %2. Install it when you are ready.")
            .arg(version, QDir::toNativeSeparators(QFileInfo(filePath).absolutePath())),
        NotificationData::Information, Time(), true));
}

} // namespace korv
