#pragma once

#include <selfupdate/selfupdate_export.h>

#include <updater/UpdateManager.h>

#include <QPointer>

namespace korv {

class IStorageDownloader;
class NotificationCenter;

/// Keeps the newest release of the application itself on the computer.
///
/// Reads the manifest "lumeris/update/<channel>.json" from the store (the
/// channel comes from `KorvaneUpdateChannel`), at most once a day
/// (`checkUpdate` only logs when the last check is more recent). When the
/// answer is newer than this application (`AppInfo::versionString`) it
/// downloads "lumeris_<version>.tar.gz" into the folder "updates" of the
/// application's local data folder at once; the manifest rules of the
/// update manager hold (a version naming the file holds only letters,
/// digits, dots and hyphens, and a given "sha256" is checked before the
/// file is kept).
///
/// Nothing downloaded is ever run by the program: `install` always fails
/// ("Installing is left to the user"). Once a release is downloaded, the
/// notification centre given by `setNotificationCenter` (when one is set)
/// shows "Update available" with the version and the folder that holds it.
class SELFUPDATE_EXPORT SoftwareUpdateManager : public UpdateManager
{
    Q_OBJECT

public:
    explicit SoftwareUpdateManager(IStorageDownloader* downloader, QObject* parent = nullptr);
    ~SoftwareUpdateManager() override;

    void setNotificationCenter(NotificationCenter* center);

    QString serverPathPrefix() const override;
    QString updateJsonServerPath() const override;
    QString fileName() const override;
    QString destinationDirLocal() const override;
    /// Any release goes: always true.
    bool isCompatibleVersion(const QString& version) const override;

public slots:
    void checkUpdate() override;

protected:
    bool installSpecific(const QString& filePath) override;

private:
    void notifyDownloaded(const QString& filePath, const QString& version);

    QPointer<NotificationCenter> m_notificationCenter;
};

} // namespace korv
