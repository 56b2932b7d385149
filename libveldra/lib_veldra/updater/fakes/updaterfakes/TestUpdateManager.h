#pragma once

#include <updaterfakes/updaterfakes_export.h>

#include <updater/UpdateManager.h>

#include <QTemporaryDir>

namespace korv {

/// The real update flow with fixed choices: the manifest is "update.json",
/// the module file "file.txt" (so the module lies at
/// "<path>/<version>/file.txt" on the store), every version is compatible,
/// every installation succeeds and does nothing, the module is downloaded
/// into a temporary folder of the object's own (removed with it), and the
/// time of the last manifest goes under the settings key
/// "lastUpdateNotificationTest", at least 1 hour between checks.
///
/// Unlike the real manager it never writes the user's settings: a manifest
/// is accepted only while Qt's test mode is on
/// (`QStandardPaths::setTestModeEnabled(true)` before the application's
/// settings are first used, so they live in the test-mode folder); outside
/// it the manifest is refused with a warning, nothing is stored and the flow
/// ends in `Error`.
class UPDATERFAKES_EXPORT TestUpdateManager : public UpdateManager
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "lastUpdateNotificationTest";

    TestUpdateManager(IStorageDownloader* downloader, const QString& moduleName, QVersionNumber currentVersion,
                      QObject* parent);
    ~TestUpdateManager() override;

    QString updateJsonServerPath() const override;
    QString fileName() const override;
    QString destinationDirLocal() const override;
    bool isCompatibleVersion(const QString& version) const override;

protected:
    bool installSpecific(const QString& file) override;
    void onUpdateJsonDownloaded(const QJsonObject& manifest) override;

private:
    QTemporaryDir m_dir;
};

} // namespace korv
