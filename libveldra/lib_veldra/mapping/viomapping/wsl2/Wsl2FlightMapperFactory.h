#pragma once

#include <viomapping/IFlightMapperFactory.h>
#include <viomapping/MappingTypes.h>
#include <viomapping/viomapping_export.h>

#include <QDir>
#include <QString>

namespace korv {

struct Wsl2SetupFiles;

/// The flight-mapper factory of the WSL 2 back end.
///
/// At construction it decides the mapping environment's state from the
/// Windows version (`SystemInfo`: a build below 10.0.18362 is
/// `KernelIncompatible`) and the availability of "wsl" (`Ready`,
/// `KernelUpdateRequired` or `InstallRequired`); nothing checks again later.
///
/// `setupEnvironmentForMapping` sets the computer up from `InstallRequired`
/// (enables the Windows features; then `RebootRequired`) or from
/// `KernelUpdateRequired` (updates the WSL kernel; then `Ready`): it writes a
/// batch launcher and a PowerShell script into "wsl_data" of the temporary
/// folder, runs "cmd.exe /c .\<batch>" there, which starts the script
/// elevated, and watches the files the script writes: the admin marker (the
/// user's consent) and, when enabling, the feature's state. It blocks the
/// calling thread for up to several minutes and announces every state change
/// with `notifyMappingEnvStateChanged`.
class VIOMAPPING_EXPORT Wsl2FlightMapperFactory : public IFlightMapperFactory
{
    Q_OBJECT

public:
    explicit Wsl2FlightMapperFactory(QObject* parent = nullptr);
    ~Wsl2FlightMapperFactory() override;

    /// A new `MaplabFlightMapper` owned by `parent`. Throws `Wsl2Exception`
    /// when WSL 2 is not available.
    IFlightMapper* createFlightMapper(QNetworkAccessManager* manager, const QStringList& videoFiles,
                                      const QString& logFile, const QDir& vioFolder, DroneSpecType::Type robotType,
                                      bool printProgress, QObject* parent) const override;
    bool automaticEnvironmentSetupAvailable() const override;
    EnvForMapping::EnvForMappingState environmentMappingState() override;
    bool setupEnvironmentForMapping() override;
    /// "wsl".
    QString mappingBackendId() const override;
    /// Whether "wsl" is available now (checked at every call).
    bool mappingBackendReady() const override;

    /// The texts of the set-up files, one line feed after each line.
    static QString createElevationBat(const QString& scriptFile);
    static QString createActivateWslPs1(const QString& adminFile, const QString& resultFile);
    static QString createUpdateWslPs1(const QString& adminFile, const QString& outputFile);

    /// The folder the set-up files are written to: "wsl_data" in the
    /// temporary folder.
    static QDir scriptsFolder();

private:
    bool installEnvironmentForMapping();
    bool updateEnvironmentForMapping();
    bool enableWsl();
    bool updateWslKernel();
    /// Writes the batch launcher and the script, runs the launcher and
    /// waits for the admin marker.
    static bool runElevated(const Wsl2SetupFiles& files, const QString& script);
    void setState(EnvForMapping::EnvForMappingState state);

    static bool writeScriptToFile(const QString& file, const QString& text);
    static bool executeScript(const QDir& folder, const QString& batFile);
    static bool isAdminRightsGranted(const QString& markerFile);
    static bool readWslStateFromFile(const QString& file, bool& enabled);
    static bool recreateScriptsFolder(const QDir& folder);

    EnvForMapping::EnvForMappingState m_mappingState = EnvForMapping::InstallRequired;
};

} // namespace korv
