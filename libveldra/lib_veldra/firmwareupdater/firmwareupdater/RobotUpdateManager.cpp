/*
 * Turns a check for new drone firmware into one flow that downloads without asking. The answer to
 * a check either finishes the flow or starts the download, and the end of the download finishes
 * it. The overrides below supply the store paths, the package name and the local folder.
 */
#include <firmwareupdater/RobotUpdateManager.h>

#include "FirmwareUpdaterLogging_p.h"

#include <updater/UpdateChannel.h>

#include <QDir>
#include <QStandardPaths>

namespace korv {

const QString RobotUpdateManager::s_defaultChannel = QStringLiteral("release");

// The null version stands for the current one: this manager does not know what a drone runs.
RobotUpdateManager::RobotUpdateManager(IStorageDownloader* downloader, QObject* parent)
    : UpdateManager(downloader, tr("firmware"), QVersionNumber(), QStringLiteral("lastUpdateNotificationDrone"), 0,
                    true, parent)
{
    setUpdateChannel(new UpdateChannel(this));
    connect(this, &IUpdateManager::updateChecked, this,
            [this](bool upToDate, bool, const QString&, const QStringList&) {
                // Up to date means nothing to fetch, so the flow ends here with success.
                if (upToDate)
                    setFinished(true);
                else
                    download();
            });
    connect(this, &IUpdateManager::downloaded, this, [this] { setFinished(true); });
}

RobotUpdateManager::~RobotUpdateManager() = default;

void RobotUpdateManager::checkUpdate()
{
    if (isEnoughTimeElapsedSinceLastCheck())
        UpdateManager::checkUpdate();
    else
        qCDebug(lcFirmwareUpdater) << "Skipping update check, not enough time elapsed";
}

QString RobotUpdateManager::serverPathPrefix() const
{
    return QStringLiteral("firmwares/");
}

QString RobotUpdateManager::updateJsonServerPath() const
{
    return QStringLiteral("firmwares/brenna/update/%1.json").arg(updateChannel());
}

QString RobotUpdateManager::fileName() const
{
    // With latest version "2.1.0" this gives "brenna_2.1.0.swu", so the name changes with the
    // version found.
    return QStringLiteral("brenna_%1.swu").arg(latestVersion());
}

QString RobotUpdateManager::destinationDirLocal() const
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("firmwares"));
}

bool RobotUpdateManager::isCompatibleVersion(const QString&) const
{
    return true;
}

} // namespace korv
