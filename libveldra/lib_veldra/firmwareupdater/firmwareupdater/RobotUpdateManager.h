#pragma once

#include <firmwareupdater/firmwareupdater_export.h>

#include <updater/UpdateManager.h>

namespace korv {

class IStorageDownloader;

/// Keeps the newest drone firmware package on the computer.
///
/// Reads "firmwares/brenna/update/<channel>.json" from the store (the channel
/// comes from `KorvaneUpdateChannel`), and when the answer is not up to date
/// downloads "brenna_<version>.swu" into the "firmwares" folder of the
/// application's local data at once; a package already there is not fetched
/// again. Each check ends with `finished`: up to date, downloaded, or failed.
/// Nothing is installed here: packages reach a drone through the firmware
/// updater.
class FIRMWAREUPDATER_EXPORT RobotUpdateManager : public UpdateManager
{
    Q_OBJECT

public:
    static const QString s_defaultChannel;

    explicit RobotUpdateManager(IStorageDownloader* downloader, QObject* parent = nullptr);
    ~RobotUpdateManager() override;

    QString serverPathPrefix() const override;
    QString updateJsonServerPath() const override;
    QString fileName() const override;
    QString destinationDirLocal() const override;
    /// Any firmware goes: always true.
    bool isCompatibleVersion(const QString& version) const override;

public slots:
    /// Checks unless the last check was too recent (then only logs).
    void checkUpdate() override;
};

} // namespace korv
