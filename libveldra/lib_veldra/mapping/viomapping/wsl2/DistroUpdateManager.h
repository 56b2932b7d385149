#pragma once

#include <viomapping/viomapping_export.h>

#include <updater/UpdateManager.h>

#include <QVersionNumber>

namespace korv {

class IStorageDownloader;

/// The update flow of the mapping back end ("trackforge"), delivered as a
/// distribution image: the manifest lies at
/// "modules/trackforge/<major>.<minor>/update.json" of the compatibility
/// version, the image is "trackforge-<version>.tar". Installing imports the
/// image as the distribution "trackforge-<version>" (`wsl --import`), checks
/// that a version newer than the current one is now registered, then
/// unregisters the current version's distribution and removes its folder.
///
/// One `checkUpdate` runs the whole flow by itself: a check that finds the
/// back end up to date finishes; otherwise the file is downloaded, and the
/// installation starts `Wsl2Waits::InstallPause` (10 s) after the download.
/// The manifest's version and checksum rules are the base class's: a version
/// that may not name a folder (anything but letters, digits, dots and
/// hyphens, or ".."), or an image whose "sha256" differs, ends the flow
/// before anything is imported. The installation blocks the manager's
/// thread for up to 15 minutes.
class VIOMAPPING_EXPORT DistroUpdateManager : public UpdateManager
{
    Q_OBJECT

public:
    DistroUpdateManager(const QString& moduleName, const QVersionNumber& currentVersion,
                        const QVersionNumber& compatibilityVersion, IStorageDownloader* downloader,
                        QObject* parent = nullptr);
    ~DistroUpdateManager() override;

    QVersionNumber compatibilityVersion();

    QString updateJsonServerPath() const override;
    QString fileName() const override;
    bool isCompatibleVersion(const QString& version) const override;

protected:
    bool installSpecific(const QString& filePath) override;

    bool installWslDistro(const QString& filePath) const;
    bool updateMapperVersion(QVersionNumber& newVersion) const;
    bool removeCurrentVersion() const;

private:
    const QVersionNumber m_compatibilityVersion;
};

} // namespace korv
