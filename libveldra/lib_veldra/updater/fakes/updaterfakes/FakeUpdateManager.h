#pragma once

#include <updaterfakes/updaterfakes_export.h>

#include <updater/IUpdateManager.h>

namespace korv {

/// A scripted update flow with no downloads: the owner sets the results and
/// finishes each step by hand (`finishCheckUpdate`, `finishDownload`,
/// `finishInstall`), while the code under test calls the flow's slots.
///
/// - `checkUpdate`, `download` and `install` only move the state
///   (DownloadUpdateFile, DownloadModule, InstallModule); the finish calls
///   move it on (UpdateFileAvailable, ModuleAvailable, ModuleInstalled) and
///   emit the step's signal. No order is checked and nothing leads to Error.
/// - `finishCheckUpdate` always reports the update as compatible;
///   `finishDownload` reports inCache false.
/// - `setLatestVersion` always emits `latestVersionChanged`, even for the
///   same value; the other setters emit nothing.
/// - `cancel` does nothing.
///
/// Differs on purpose from a real manager: `upToDate()` always answers true,
/// whatever `setUpToDate` stored; that flag is only what `finishCheckUpdate`
/// reports.
class UPDATERFAKES_EXPORT FakeUpdateManager : public IUpdateManager
{
    Q_OBJECT

public:
    FakeUpdateManager(const QString& moduleName, const QVersionNumber& currentVersion, QObject* parent);
    ~FakeUpdateManager() override;

    QString latestVersion() const override;
    QStringList releaseNotes() const override;
    QString filePathLocal() const override;
    QString filePathOnServer() const override;
    bool upToDate() const override;

    void checkUpdate() override;
    void download() override;
    void install() override;
    void cancel() const override;
    void setFinished(bool success) override;

    void finishCheckUpdate();
    void finishDownload();
    void finishInstall();

    void setLatestVersion(const QString& version);
    void setReleaseNotes(const QStringList& notes);
    void setFilePathLocal(const QString& path);
    void setFilePathOnServer(const QString& path);
    void setUpToDate(bool upToDate);

private:
    bool m_upToDate = false;
    QString m_latestVersion;
    QStringList m_releaseNotes;
    QString m_filePathLocal;
    QString m_filePathOnServer;
};

} // namespace korv
