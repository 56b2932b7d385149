/*
 * Runs the mapping server inside a WSL distribution and connects the engine to it. The constructor
 * picks the distribution, update can fetch a newer one, and for a run initialize looks again for
 * the newest match, starts the server through startBackend and then opens the communication. Runs
 * and updates share m_distro and m_installedVersion, so m_runActive guards them:
 * updateInstalledVersion replaces the distribution at once when no run is active, and otherwise
 * parks the version in m_pendingVersion until cleanUpResources applies it.
 */
#include "wsl2/Wsl2MaplabEngine.h"

#include "wsl2/DistroUpdateManager.h"
#include "wsl2/MaplabWsl2Distro.h"
#include "wsl2/Wsl2Exception.h"
#include "wsl2/Wsl2MapperUtils.h"
#include "wsl2/Wsl2Waits.h"
#include "viomapping/Logging_p.h"
#include "viomapping/MaplabCom.h"
#include "viomapping/MaplabComMsg.h"

#include <coretools/Conditions.h>
#include <coretools/Versioning.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <updater/AzureStorage.h>

#include <QAbstractSocket>
#include <QEventLoop>
#include <QThread>

namespace korv {

Wsl2MaplabEngine::Wsl2MaplabEngine(QNetworkAccessManager* manager, bool printProgress, QObject* parent)
    : IMaplabEngine(printProgress, parent)
    , m_manager(manager)
{
    // Queued signal connections can carry a socket state only if the type is known to Qt's
    // meta-type system.
    qRegisterMetaType<QAbstractSocket::SocketState>();
    const Wsl2MapperUtils::Wsl2Availability availability = Wsl2MapperUtils::wsl2Availability();
    if (availability != Wsl2MapperUtils::Available)
        throw Wsl2Exception(availability);

    // m_installedVersion is still empty here, so the search can take the newest match. If nothing
    // fits it stays empty, and the distribution's name is then the bare prefix "trackforge-".
    Wsl2MapperUtils::findLastCompatibleInstalledVersion(compatBackendVersion(), m_installedVersion);
    m_distro = new MaplabWsl2Distro(Wsl2MapperUtils::distroFullName(m_installedVersion.toString()), this);

    setClient(new MaplabCom(true, this));
}

// The run has to end inside this body: afterwards virtual calls no longer reach this class's
// initialize and cleanUpResources.
Wsl2MaplabEngine::~Wsl2MaplabEngine()
{
    // The initialisation step works with this engine's own members.
    endRunBeforeDestruction();
}

TaskPtr Wsl2MaplabEngine::update()
{
    qCInfo(vioMappingWsl2Log) << "Checking if new compatible version of trackforge is availbale";
    qCInfo(vioMappingWsl2Log).noquote().nospace() << "Current compat version is " << compatBackendVersion().toString();
    qCInfo(vioMappingWsl2Log).noquote().nospace() << "Current installed version is " << m_installedVersion.toString();
    if (!m_updateManager) {
        auto* downloader = new AzureStorage(m_manager, this);
        m_updateManager = new DistroUpdateManager(tr("mapping engine"), m_installedVersion, compatBackendVersion(),
                                                  downloader, this);
        // Connected before checkUpdate, so that an installation cannot be missed. The task is
        // announced before it too, which lets listeners attach before the check begins.
        connect(m_updateManager, &IUpdateManager::installed, this, [this](const QString&, const QString& version) {
            updateInstalledVersion(Versioning::parseVersion(version));
        });
        emit updateEngineStarted(m_updateManager->updateTask());
        m_updateManager->checkUpdate();
    }
    return m_updateManager->updateTask();
}

bool Wsl2MaplabEngine::checkAvailability(QString& message)
{
    if (Wsl2MapperUtils::wsl2Availability() == Wsl2MapperUtils::Available)
        return true;
    message = tr("WSL2 not installed. Please make sure your Windows version support WSL2.");
    return false;
}

QString Wsl2MaplabEngine::backendRuntime() const
{
    return Wsl2MapperUtils::wsl2Program();
}

QVersionNumber Wsl2MaplabEngine::installedVerison() const
{
    return m_installedVersion;
}

MaplabWsl2Distro* Wsl2MaplabEngine::distro() const
{
    return m_distro;
}

bool Wsl2MaplabEngine::initialize(QSharedPointer<TaskInfo> info)
{
    qCDebug(vioMappingLog) << "Starting Wsl2 distro";
    // Must start empty, because the search only ever raises the version it is given. Passing
    // m_installedVersion instead would keep 2.3.1 even after that distribution had been removed.
    QVersionNumber newest;
    Wsl2MapperUtils::findLastCompatibleInstalledVersion(compatBackendVersion(), newest);
    if (newest != m_installedVersion) {
        m_installedVersion = newest;
        m_distro->setFullDistroName(Wsl2MapperUtils::distroFullName(newest.toString()));
    }
    // Chosen before startBackend, which hands port() to the distribution.
    setPort(Wsl2MapperUtils::freeNetworkPort());

    info->setSyncSuccessFromSubtasks(true);
    const TaskInfoPtr engineStep = info->addSubTask(tr("Start mapping engine"), QString(), QString());
    const TaskInfoPtr communicationStep = info->addSubTask(tr("Start mapping communication"), QString(), QString());

    engineStep->start();
    if (!startBackend(engineStep)) {
        qCCritical(vioMappingLog) << "[Wsl2 error] Unable to start Wsl2 distro:"
                                  << Wsl2MapperUtils::distroFullName(m_installedVersion.toString());
        return false;
    }

    communicationStep->start();
    communicationStep->setProgress(0, 1);
    QThread::msleep(static_cast<unsigned long>(Wsl2Waits::ms(Wsl2Waits::MapcomPause)));
    if (!startMapcom()) {
        // An abort can also make the connection fail; checking it first keeps a cancelled run from
        // being reported as an incompatible engine version.
        if (info->isAbortRequested())
            return false;
        qCCritical(vioMappingLog) << "[Wsl2 error] Unable to start communication with Mapcom server";
        communicationStep->setFailed(
            tr("Mapping engine version not compatible. Make sure you are connected to internet and try again to map."));
        return false;
    }
    if (info->isAbortRequested())
        return false;
    communicationStep->setProgress(1, 1);
    communicationStep->setSucceeded(QString());
    return true;
}

// Turns the distribution's signalled start into a blocking call. It succeeds in two stages: the
// wsl process reports its start, then the back end is seen running.
bool Wsl2MaplabEngine::startBackend(QSharedPointer<TaskInfo> info)
{
    info->setProgress(0, 1);
    if (!m_distro->isAvailable()) {
        info->setFailed(tr("- No internet or slow internet connection. Please check the status and try again.<br>- "
                           "Firewall, antivirus or windows real time protection blocking the installation of the "
                           "mapping engine, please deactivate them temporarily and try again."));
        return false;
    }
    if (info->isAbortRequested())
        return false;

    QEventLoop loop;
    // Receiver of both connections below. Their lambdas refer to local variables, so they must be
    // disconnected when this function returns, and the destruction of context does that. It also
    // belongs to the current thread, so signals from a distribution on another thread are queued
    // and handled while the loop runs.
    QObject context;
    bool reported = false;
    bool started = false;
    connect(m_distro, &MaplabWsl2Distro::wsl2ProcessStarted, &context, [&] {
        reported = true;
        started = true;
        loop.quit();
    });
    connect(m_distro, &MaplabWsl2Distro::wsl2ProcessError, &context, [&](QProcess::ProcessError error) {
        log(QStringLiteral("Wsl2 QProcess error: %1").arg(int(error)));
        reported = true;
        started = false;
        loop.quit();
    });
    m_distro->spawn(m_vioFolder, port(), containerWorkspaceFolder());
    // On the distribution's own thread the start reports before the loop runs.
    if (!reported)
        loop.exec();

    if (!started) {
        info->setFailed(tr("Cannot start mapping engine for an unknown reason."));
        return false;
    }
    MaplabWsl2Distro* distro = m_distro;
    // The start signal tells of the wsl process alone, so the back end itself is polled until it
    // runs or the time is up.
    const bool running = Conditions::waitFor([distro] { return distro->isBackendRunning(); },
                                             Wsl2Waits::ms(Wsl2Waits::BackendRunningPoll),
                                             Wsl2Waits::ms(Wsl2Waits::BackendRunning));
    if (!running) {
        info->setFailed(tr("Cannot start mapping engine. Make sure that you shared your drive in the Windows "
                           "Notification."));
        return false;
    }
    info->setProgress(1, 1);
    info->setSucceeded(QString());
    return true;
}

TaskPtr Wsl2MaplabEngine::mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                                    const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                                    const Time& start, const Time& stop, ushort maxTrackingFailure,
                                    ushort optimizationRound, bool calibrationFlight, bool useCamImuCalibFile,
                                    bool overwriteExport, bool cleanUp)
{
    TaskPtr task = IMaplabEngine::mapFlight(videoFiles, logFile, vioFolder, flightId, droneId, robotType, start, stop,
                                            maxTrackingFailure, optimizationRound, calibrationFlight,
                                            useCamImuCalibFile, overwriteExport, cleanUp);
    // The flag is raised when the task starts, not when it is created. A version installed while
    // the task is still waiting is therefore switched to at once.
    if (task)
        connect(task->info().data(), &TaskInfo::started, this, [this] { m_runActive = true; });
    return task;
}

void Wsl2MaplabEngine::cleanUpResources()
{
    IMaplabEngine::cleanUpResources();
    // Cleared before the pending version is applied; otherwise updateInstalledVersion would park
    // it again.
    m_runActive = false;
    if (m_pendingVersion) {
        // Copied, because the reset destroys the stored value while updateInstalledVersion still
        // needs it.
        const QVersionNumber version = *m_pendingVersion;
        m_pendingVersion.reset();
        updateInstalledVersion(version);
    }
}

void Wsl2MaplabEngine::updateInstalledVersion(const QVersionNumber& version)
{
    // A run under way keeps its distribution; the switch follows its end.
    if (m_runActive) {
        qCInfo(vioMappingWsl2Log).noquote() << "Mapping engine" << version.toString()
                                            << "installed; used once the running mapping ends";
        // A later installation during the same run overwrites an earlier one, so just the last
        // version is applied.
        m_pendingVersion = version;
        return;
    }
    // The old object is deleted here, so a pointer obtained from distro() must not be kept across
    // an update.
    if (m_distro) {
        m_distro->closeBackend();
        delete m_distro;
        m_distro = nullptr;
    }
    m_installedVersion = version;
    m_distro = new MaplabWsl2Distro(Wsl2MapperUtils::distroFullName(version.toString()), this);
}

} // namespace korv
