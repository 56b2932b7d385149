/*
 * Replaces an installed WSL distribution with a newer one, driven by the manager's own signals:
 * the check result leads to a download or straight to the end, and a finished download leads to
 * the installation after a pause. The installation goes in a fixed order: import the image,
 * confirm that a newer version is registered, then remove the old one. Because removal comes last,
 * a failure in either earlier step leaves the current distribution in place. The names of the new
 * image, distribution and folder are built from latestVersion(), those of the old ones from
 * currentVersion().
 */
#include "wsl2/DistroUpdateManager.h"

#include "wsl2/Wsl2MapperUtils.h"
#include "wsl2/Wsl2Waits.h"
#include "viomapping/Logging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/Versioning.h>
#include <processrunner/ProcessRunner.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace korv {

namespace {

const QString lastCheckKey = QStringLiteral("lastUpdateNotificationDistro");
constexpr qint64 hoursBetweenChecks = 1;

} // namespace

DistroUpdateManager::DistroUpdateManager(const QString& moduleName, const QVersionNumber& currentVersion,
                                         const QVersionNumber& compatibilityVersion,
                                         IStorageDownloader* downloader, QObject* parent)
    : UpdateManager(downloader, moduleName, currentVersion, lastCheckKey, hoursBetweenChecks, false, parent)
    , m_compatibilityVersion(compatibilityVersion)
{
    connect(this, &IUpdateManager::updateChecked, this, [this](bool upToDate, bool compatible) {
        // A version this manager may not install is nothing to do.
        if (upToDate || !compatible)
            setFinished(true);
        else
            download();
    });
    // With this manager as the timer's context object, the pending installation is dropped if the
    // manager is destroyed during the pause. A coarse timer may fire about 5% early or late.
    connect(this, &IUpdateManager::downloaded, this, [this] {
        QTimer::singleShot(Wsl2Waits::ms(Wsl2Waits::InstallPause), Qt::CoarseTimer, this,
                           &DistroUpdateManager::install);
    });
    connect(this, &IUpdateManager::installed, this, [this] { setFinished(true); });
}

DistroUpdateManager::~DistroUpdateManager() = default;

QVersionNumber DistroUpdateManager::compatibilityVersion()
{
    return m_compatibilityVersion;
}

// The patch number is left out, so compatibility versions 1.4.0 and 1.4.2 both read
// "modules/trackforge/1.4/update.json".
QString DistroUpdateManager::updateJsonServerPath() const
{
    return QStringLiteral("modules/trackforge/%1.%2/update.json")
        .arg(m_compatibilityVersion.majorVersion())
        .arg(m_compatibilityVersion.minorVersion());
}

QString DistroUpdateManager::fileName() const
{
    return QStringLiteral("trackforge-%1.tar").arg(latestVersion());
}

bool DistroUpdateManager::isCompatibleVersion(const QString& version) const
{
    // Only plain versions are found again among the installed distributions
    // after the import; "1.0.9-rc1" would be imported and then never found.
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (!plain.match(version).hasMatch())
        return false;
    // The patch number is free: with compatibility version 1.4.0, "1.4.7" is accepted, while
    // "1.5.0" and "2.4.0" are refused.
    const QVersionNumber number = Versioning::parseVersion(version);
    return number.majorVersion() == m_compatibilityVersion.majorVersion()
           && number.minorVersion() == m_compatibilityVersion.minorVersion();
}

// Progress values are fixed marks between the steps, not measurements, so the bar stays at 10 for
// the whole import.
bool DistroUpdateManager::installSpecific(const QString& filePath)
{
    qCInfo(vioMappingWsl2Log) << "Installing new version of trackforge:" << filePath;
    onInstallProgressChanged(10, 100);

    if (!installWslDistro(filePath)) {
        qCInfo(vioMappingWsl2Log).noquote() << tr("Failed to install the new version of mapping engine.");
        return false;
    }
    onInstallProgressChanged(70, 100);

    QVersionNumber newVersion;
    if (!updateMapperVersion(newVersion)) {
        qCInfo(vioMappingWsl2Log).noquote() << tr("Failed to update the new version of mapping engine.");
        return false;
    }
    onInstallProgressChanged(80, 100);

    // The result is dropped on purpose of the order above: the new version is already registered,
    // so an old one that can't be removed is logged and the installation still succeeds.
    removeCurrentVersion();
    onInstallProgressChanged(100, 100);
    return true;
}

// True means that the import process ran and ended in time, not that it succeeded;
// updateMapperVersion decides that. A return on timeout or failed start comes before the image
// file is removed, so the file stays on disk then.
bool DistroUpdateManager::installWslDistro(const QString& filePath) const
{
    const QString folder = Wsl2MapperUtils::distroFolderPath(latestVersion());
    if (!FilesUtils::ensureFolder(QDir(folder))) {
        qCInfo(vioMappingWsl2Log) << "[WSL distro installation] impossible to create folder:" << folder;
        return false;
    }
    ProcessOptions options;
    options.finishTimeoutMs = Wsl2Waits::ms(Wsl2Waits::DistroImport);
    // After "--import", wsl takes the distribution name, the install folder and the image file, in
    // this order.
    const ProcessResult result = ProcessRunner::run(
        Wsl2MapperUtils::wsl2Program(),
        {QStringLiteral("--import"), Wsl2MapperUtils::distroFullName(latestVersion()), folder, filePath}, options);
    if (result.timedOut) {
        qCInfo(vioMappingWsl2Log) << "[WSL distro installation] timeout.";
        return false;
    }
    if (result.exitCode == ProcessResult::NotStarted) {
        qCInfo(vioMappingWsl2Log) << "[WSL distro installation] wsl did not start.";
        return false;
    }
    // An import that failed is caught by the check that follows.
    QFile::remove(filePath);
    return true;
}

bool DistroUpdateManager::updateMapperVersion(QVersionNumber& newVersion) const
{
    // The comparison is strict. With 1.0.8 current, a failed import that leaves 1.0.8 as the last
    // installed version gives false, while finding 1.0.9 gives true.
    if (Wsl2MapperUtils::findLastInstalledVersion(newVersion) && newVersion > currentVersion())
        return true;
    qCInfo(vioMappingWsl2Log) << "[WSL distro installation] New version not fund in the system.";
    return false;
}

bool DistroUpdateManager::removeCurrentVersion() const
{
    const QString previous = Wsl2MapperUtils::distroFullName(currentVersion().toString());
    ProcessOptions options;
    options.finishTimeoutMs = Wsl2Waits::ms(Wsl2Waits::DistroUnregister);
    const ProcessResult result =
        ProcessRunner::run(Wsl2MapperUtils::wsl2Program(), {QStringLiteral("--unregister"), previous}, options);
    if (result.timedOut) {
        qCInfo(vioMappingWsl2Log) << "[WSL distro installation] Timeout when unregistering previous distro.";
        return false;
    }
    // The exit code isn't looked at; what counts is whether the distribution is still registered.
    // Returning here also protects the folder, since it holds the disk of a distribution imported
    // into it and must not go while that is registered.
    if (Wsl2MapperUtils::distroAvailability(previous)) {
        qCInfo(vioMappingWsl2Log) << "[WSL distro installation] Failed to unregister previous distro.";
        return false;
    }
    QDir folder(Wsl2MapperUtils::distroFolderPath(currentVersion().toString()));
    // A folder that is already gone counts as removed.
    if (!folder.removeRecursively()) {
        qCInfo(vioMappingWsl2Log) << "[WSL distro installation] Failed to remove previous distro folder.";
        return false;
    }
    return true;
}

} // namespace korv
