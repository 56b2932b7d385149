/*
 * Stands in for an update manager with stored values and direct signals. The flow's slots only set
 * a state, and the finish methods set the next one and then emit the step's result from whatever
 * the setters stored last. Values that were never set are reported empty, so an owner sets them
 * before finishing a step.
 */
#include "updaterfakes/FakeUpdateManager.h"

namespace korv {

FakeUpdateManager::FakeUpdateManager(const QString& moduleName, const QVersionNumber& currentVersion,
                                     QObject* parent)
    : IUpdateManager(moduleName, currentVersion, parent)
{
}

FakeUpdateManager::~FakeUpdateManager() = default;

QString FakeUpdateManager::latestVersion() const
{
    return m_latestVersion;
}

QStringList FakeUpdateManager::releaseNotes() const
{
    return m_releaseNotes;
}

QString FakeUpdateManager::filePathLocal() const
{
    return m_filePathLocal;
}

QString FakeUpdateManager::filePathOnServer() const
{
    return m_filePathOnServer;
}

bool FakeUpdateManager::upToDate() const
{
    return true;
}

void FakeUpdateManager::checkUpdate()
{
    setState(DownloadUpdateFile);
}

void FakeUpdateManager::download()
{
    setState(DownloadModule);
}

void FakeUpdateManager::install()
{
    setState(InstallModule);
}

void FakeUpdateManager::cancel() const
{
}

// Only emits; the state stays where the last step left it.
void FakeUpdateManager::setFinished(bool success)
{
    emit finished(success);
}

void FakeUpdateManager::finishCheckUpdate()
{
    // The state moves first, so a slot on `updateChecked` already reads UpdateFileAvailable. The
    // other finish methods keep this order.
    setState(UpdateFileAvailable);
    emit updateChecked(m_upToDate, true, m_latestVersion, m_releaseNotes);
}

void FakeUpdateManager::finishDownload()
{
    setState(ModuleAvailable);
    emit downloaded(m_filePathLocal, m_latestVersion, m_releaseNotes, false);
}

void FakeUpdateManager::finishInstall()
{
    setState(ModuleInstalled);
    emit installed(m_filePathLocal, m_latestVersion);
}

void FakeUpdateManager::setLatestVersion(const QString& version)
{
    // Stored before the signal, so a slot that calls `latestVersion()` gets the new value.
    m_latestVersion = version;
    emit latestVersionChanged();
}

void FakeUpdateManager::setReleaseNotes(const QStringList& notes)
{
    m_releaseNotes = notes;
}

void FakeUpdateManager::setFilePathLocal(const QString& path)
{
    m_filePathLocal = path;
}

void FakeUpdateManager::setFilePathOnServer(const QString& path)
{
    m_filePathOnServer = path;
}

void FakeUpdateManager::setUpToDate(bool upToDate)
{
    m_upToDate = upToDate;
}

} // namespace korv
