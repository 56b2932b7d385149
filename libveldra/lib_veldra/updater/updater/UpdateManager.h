#pragma once

#include <updater/IUpdateManager.h>
#include <updater/updater_export.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QDateTime>
#include <QJsonObject>
#include <QSharedPointer>

namespace korv {

class IStorageDownloader;
class TaskScheduler;
class UpdateChannel;

/// The generic update flow over a storage downloader. Subclasses give the
/// manifest's path on the store, the module's file name, the local folder,
/// the compatibility rule and the installation.
///
/// The manifest is a JSON object with "version", "path" and "notes" (an
/// array, one line per element); the module file lies at
/// "<serverPathPrefix><path>/<version>/<fileName>". The version names that
/// folder (and may name the file and what is installed), so it holds only
/// ASCII letters, digits, dots and hyphens and never ".."; any other version
/// ends the check in `Error` before anything else is requested. It is
/// compared by its leading numbers ("2.0.0-rc1" as 2.0.0); a version without
/// digits is not newer, so the module is up to date. The "path" must stay
/// below the store's base: one with a ".." segment, a leading "/", a
/// backslash or a character that would change the address ("%", "?", "#")
/// ends the check in `Error` before the module is ever requested. A manifest
/// may also give "sha256", the hexadecimal SHA-256 of the module file, and
/// "size", its size in bytes (a whole number): a local copy that differs is
/// fetched again, a fetched file that differs is not kept and ends the flow
/// in `Error`. Without "sha256" the file is used unchecked (with a warning);
/// a "size" that is not a whole number of bytes is an unrecognised manifest.
///
/// What the store answers is bounded: a manifest holds at most
/// `MaxManifestBytes` (1 MiB), a module at most `MaxModuleBytes` and, when
/// the manifest gives one, its "size". The module is streamed to its local
/// file, never held whole in memory, and written whole or not at all: a
/// failed or refused download leaves no file behind.
///
/// The time of the last valid manifest is stored under the settings key as
/// seconds since the epoch (QSettings of the application).
class UPDATER_EXPORT UpdateManager : public IUpdateManager
{
    Q_OBJECT

public:
    UpdateManager(IStorageDownloader* downloader, const QString& moduleName, const QVersionNumber& currentVersion,
                  const QString& lastCheckSettingsKey, qint64 minimumHoursBetweenChecks, bool taskFlag,
                  QObject* parent = nullptr);
    ~UpdateManager() override;

    /// The largest manifest read.
    static constexpr qint64 MaxManifestBytes = qint64(1) << 20;
    /// The largest module file downloaded.
    static constexpr qint64 MaxModuleBytes = qint64(8) << 30;

    /// Whether a manifest's "path" stays below the store's base.
    static bool isStorePath(const QString& path);

    QString latestVersion() const override;
    QStringList releaseNotes() const override;
    QString filePathLocal() const override;
    QString filePathOnServer() const override;
    bool upToDate() const override;

    virtual QString serverPathPrefix() const;
    virtual QString updateJsonServerPath() const = 0;
    virtual QString fileName() const = 0;
    virtual QString destinationDirLocal() const;
    virtual bool isCompatibleVersion(const QString& version) const = 0;

    void setTaskScheduler(TaskScheduler* scheduler);
    TaskScheduler* taskScheduler() const;
    void setUpdateChannel(UpdateChannel* channel);
    /// The channel's name, or an empty text without a channel.
    QString updateChannel() const;
    TaskPtr updateTask() const;

public slots:
    void checkUpdate() override;
    void download() override;
    void install() override;
    void cancel() const override;
    void setFinished(bool success) override;

protected:
    virtual bool installSpecific(const QString& filePath);
    virtual void onUpdateJsonDownloaded(const QJsonObject& manifest);

    bool isEnoughTimeElapsedSinceLastCheck() const;
    bool isNewerVersion(const QString& version) const;
    QDateTime readLastQueryDate() const;
    void saveLastQueryNow() const;
    void setFilePathLocal(const QString& path);
    bool writeFile(const QByteArray& content) const;

protected slots:
    void onFileDownloaded(QString filePath, QByteArray fileContent);
    void onFileSaved(QString filePath, QString localPath);
    void onFileDownloadProgressChanged(qulonglong current, qulonglong total) const;
    void onFileDownloadError();
    void onInstallProgressChanged(qulonglong current, qulonglong total) const;

private:
    void onModuleDownloaded(const QString& filePath, const QByteArray& content);
    void finishModuleDownload(bool inCache);
    /// Whether the content matches the manifest's checksum (true without one).
    bool checksumMatches(const QString& filePath, const QByteArray& content) const;

    const QString m_lastCheckSettingsKey;
    const qint64 m_minimumHoursBetweenChecks;
    QString m_latestVersion;
    QStringList m_releaseNotes;
    QString m_filePathOnServer;
    QString m_filePathLocal;
    QString m_expectedSha256;
    qint64 m_expectedSize = -1;
    TaskPtr m_updateTask;
    TaskInfoPtr m_downloadTask;
    TaskInfoPtr m_installTask;
    TaskScheduler* m_taskScheduler = nullptr;
    UpdateChannel* m_updateChannel = nullptr;
    IStorageDownloader* m_downloader = nullptr;
};

} // namespace korv
