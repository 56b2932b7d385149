#pragma once

#include <viomapping/IMaplabEngine.h>
#include <viomapping/viomapping_export.h>

#include <tasks/Tasks.h>

#include <QSharedPointer>
#include <QVersionNumber>

#include <optional>

class QNetworkAccessManager;

namespace korv {

class DistroUpdateManager;
class MaplabWsl2Distro;
class TaskInfo;

/// The mapping engine whose back end runs in a WSL 2 distribution
/// ("trackforge-<version>", the newest installed version compatible with
/// `compatBackendVersion`).
///
/// - The constructor throws `Wsl2Exception` when WSL 2 is not available.
/// - `update` starts, on its first call, the back end's update through the
///   Azure file store (`DistroUpdateManager`) and answers its task; later
///   calls answer the same task. A successful installation switches the
///   engine to the new distribution; while a mapping run is under way the
///   switch waits until the run has ended (the run keeps its distribution).
/// - A run's initialisation step starts the server in the distribution on
///   a free port (`startBackend`, waiting up to `Wsl2Waits::BackendRunning`
///   for the distribution to run), pauses `Wsl2Waits::MapcomPause`, then
///   connects the protocol client.
class VIOMAPPING_EXPORT Wsl2MaplabEngine : public IMaplabEngine
{
    Q_OBJECT

public:
    Wsl2MaplabEngine(QNetworkAccessManager* manager, bool printProgress, QObject* parent = nullptr);
    ~Wsl2MaplabEngine() override;

    TaskPtr mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                      const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                      const Time& start, const Time& stop, ushort maxTrackingFailure, ushort optimizationRound,
                      bool calibrationFlight, bool useCamImuCalibFile, bool overwriteExport, bool cleanUp) override;
    TaskPtr update() override;
    bool checkAvailability(QString& message) override;
    /// "wsl".
    QString backendRuntime() const override;

    /// The version of the distribution in use (empty when none is installed).
    QVersionNumber installedVerison() const;
    /// The distribution in use.
    MaplabWsl2Distro* distro() const;

protected:
    bool initialize(QSharedPointer<TaskInfo> info) override;
    bool startBackend(QSharedPointer<TaskInfo> info) override;
    void cleanUpResources() override;
    void updateInstalledVersion(const QVersionNumber& version);

private:
    QNetworkAccessManager* m_manager;
    MaplabWsl2Distro* m_distro = nullptr;
    DistroUpdateManager* m_updateManager = nullptr;
    QVersionNumber m_installedVersion;
    bool m_runActive = false;                   // from the run's start to its clean-up
    std::optional<QVersionNumber> m_pendingVersion; // installed during a run
};

} // namespace korv
