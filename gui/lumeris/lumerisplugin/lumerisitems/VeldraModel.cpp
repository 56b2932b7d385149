/*
 * Relays the core's signals to QML and answers QML's calls by reaching through `m_veldra` to the
 * manager that does the work. The pointer is set once, in the constructor, so a model built before
 * the central object is published stays inert for its whole life. `bind` makes the connections at
 * construction; afterwards flight events come in through the `on...` slots, which keep
 * `m_flightsOpened` in step and emit the matching signal. The getters store nothing and ask the
 * core anew at each read, so a NOTIFY signal only tells QML to read again.
 */
#include "VeldraModel.h"

#include "LumerisPluginLogging_p.h"
#include "StartupPopupModel.h"
#include "TaskSchedulerModel.h"
#include "UserLoginModel.h"

#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/FlightListModel.h>
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightModelFactory.h>
#include <lumerismodel/FlightOpenModel.h>
#include <lumerismodel/RobotListModel.h>
#include <lumerismodel/Tarvo2FlightImporterModel.h>
#include <lumerismodel/Tarvo3FlightImporterModel.h>

#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <coretools/FilesUtils.h>
#include <coretools/SystemInfo.h>
#include <imaging/VideoInfoReader.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>
#include <processrunner/ProcessRunner.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <units/Time.h>
#include <updater/IUpdateManager.h>
#include <viomapping/IFlightMapperFactory.h>

#include <QDir>
#include <QFileInfo>

namespace korv {

namespace {

// `flight` must not be null, so callers test it first. A flight without descriptor gives an empty
// id, and its signal is then sent with that empty id.
QString uuidOf(const Flight* flight)
{
    const FlightDescriptor* descriptor = flight->descriptor();
    return descriptor ? descriptor->flight().uuid() : QString();
}

// Folds three cases into one null result: no central object, no robot manager, no list. Callers
// therefore need a single test.
RobotList* robotListOf(IVeldra* veldra)
{
    RobotManager* robots = veldra ? veldra->robotManager() : nullptr;
    return robots ? robots->robots() : nullptr;
}

} // namespace

// Takes whatever the provider holds at this moment; a null result is accepted and gives the inert
// model.
VeldraModel::VeldraModel(QObject* parent) : VeldraModel(VeldraProvider::get(), parent) {}

VeldraModel::VeldraModel(IVeldra* veldra, QObject* parent)
    : QObject(parent),
      m_veldra(veldra),
      m_flights(new FlightOpenModel(veldra, this)),
      m_tasks(veldra ? new TaskSchedulerModel(veldra->tasks(), this) : nullptr),
      m_flightsOpened(new FlightListModel(this)),
      m_popup(veldra ? new StartupPopupModel(veldra->coreSettings(), this) : nullptr)
{
    // Must come after the initialisers, since `bind` connects to `m_flights`.
    bind();
}

// The child models are freed by QObject, as each was created with `this` as parent; deleting them
// here as well would free them twice.
VeldraModel::~VeldraModel() = default;

void VeldraModel::bind()
{
    if (!m_veldra)
        return;
    // Each manager is tested on its own, so a core that lacks one still gets the connections to
    // the others.
    if (IFlightManager* manager = m_veldra->flightManager()) {
        connect(manager, &IFlightManager::flightOpened, this, &VeldraModel::onFlightOpened);
        connect(manager, &IFlightManager::flightAlreadyOpened, this, &VeldraModel::onFlightAlreadyOpened);
        connect(manager, &IFlightManager::flightClosed, this, &VeldraModel::onFlightClosed);
    }
    connect(m_veldra, &IVeldra::robotNotUpToDateConnected, this, &VeldraModel::robotNotUpToDateConnected);
    // Not the same event as the list's `robotRemoved` further down: this one carries the robot's
    // id to QML, the list's only makes `robotsCount` be read again.
    connect(m_veldra, &IVeldra::robotRemoved, this, &VeldraModel::robotRemoved);
    if (IUpdateManager* updates = m_veldra->updateManager())
        connect(updates, &IUpdateManager::updateChecked, this, &VeldraModel::updateChanged);
    connect(m_flights, &FlightOpenModel::flightClicked, this, &VeldraModel::flightClicked);
    if (RobotList* robots = robotListOf(m_veldra)) {
        // Adding and removing share one signal without a count; QML then calls `robotsCount`,
        // which takes the size from the list itself.
        connect(robots, &RobotList::robotAdded, this, &VeldraModel::robotsCountChanged);
        connect(robots, &RobotList::robotRemoved, this, &VeldraModel::robotsCountChanged);
    }
    if (IFlightMapperFactory* mappers = m_veldra->flightMapperFactory())
        connect(mappers, &IFlightMapperFactory::notifyMappingEnvStateChanged, this,
                &VeldraModel::onMappingEnvStateChanged);
    if (RobotManager* robots = m_veldra->robotManager())
        connect(robots, &RobotManager::incompatibleRobotDetected, this, &VeldraModel::incompatibleRobotDetected);
    // The file is missing, so its name is cut from the path text alone, while the dialog's folder
    // has to exist. Example: for "D:/a/b/x.ekvo" with "b" gone, the name is "x.ekvo" and the
    // folder "D:/a". Passing `this` as context ends the connection when the model is destroyed, so
    // the lambda can't run on a dead object.
    connect(m_veldra, &IVeldra::askRelocateFlight, this, [this](const QString& ekvoPath) {
        const QString folder = QDir(FilesUtils::findExistingAncestorDir(ekvoPath)).absolutePath();
        emit askRelocateFlight(ekvoPath, QFileInfo(ekvoPath).fileName(), QUrl::fromLocalFile(folder));
    });
    // The flight tabs' models are made by the factory over this central object.
    FlightModelFactory::get()->setVeldra(m_veldra);
}

QString VeldraModel::currentWindowsVersion() const
{
    // Does not go through `m_veldra`, so it answers without a central object too.
    return SystemInfo().windowsVersion();
}

int VeldraModel::robotsCount() const
{
    const RobotList* robots = robotListOf(m_veldra);
    return robots ? int(robots->robots().size()) : 0;
}

bool VeldraModel::hasPendingUpdates() const
{
    IUpdateManager* updates = m_veldra ? m_veldra->updateManager() : nullptr;
    // No update manager counts as nothing pending, so the result is true only when a manager
    // reports that it is not up to date.
    return updates && !updates->upToDate();
}

QStringList VeldraModel::releaseNotes() const
{
    IUpdateManager* updates = m_veldra ? m_veldra->updateManager() : nullptr;
    return updates ? updates->releaseNotes() : QStringList();
}

QString VeldraModel::newVersion() const
{
    IUpdateManager* updates = m_veldra ? m_veldra->updateManager() : nullptr;
    return updates ? updates->latestVersion() : QString();
}

Tarvo2FlightImporterModel* VeldraModel::createTarvo2ImporterModel(QObject* parent)
{
    return m_veldra ? new Tarvo2FlightImporterModel(m_veldra->flightManager(), parent) : nullptr;
}

Tarvo3FlightImporterModel* VeldraModel::createTarvo3ImporterModel(QObject* parent)
{
    return m_veldra ? new Tarvo3FlightImporterModel(m_veldra->flightManager(), m_veldra->robotManager(), parent)
                    : nullptr;
}

NotificationListModel* VeldraModel::createNotifyModel(QObject* parent)
{
    return m_veldra ? new NotificationListModel(m_veldra->notifications(), parent) : nullptr;
}

NotificationHistoryModel* VeldraModel::createNotificationsHistoryModel(QObject* parent)
{
    return m_veldra ? new NotificationHistoryModel(m_veldra->notifications(), parent) : nullptr;
}

void VeldraModel::openFlight(const QString& flight)
{
    if (m_veldra)
        m_veldra->flightManager()->openFlightByFile(flight);
}

void VeldraModel::mapFlight(const QString& flightId, int startTime, int stopTime, int quality, bool calibrate,
                            bool useCalibrationFile)
{
    if (!m_veldra)
        return;
    Flight* flight = m_veldra->flightManager()->openedFlight(flightId);
    m_veldra->mapOpenFlightPart(flight, Time(startTime, sec, true), Time(stopTime, sec, true), quality, calibrate,
                                useCalibrationFile);
}

bool VeldraModel::automaticEnvironmentSetupAvailable() const
{
    return m_veldra && m_veldra->automaticEnvironmentSetupAvailable();
}

EnvForMapping::EnvForMappingState VeldraModel::mappingEnvSate() const
{
    // Without a central object there is no state to ask for, so the enum's zero value is returned.
    return m_veldra ? m_veldra->environmentMappingState() : EnvForMapping::EnvForMappingState(0);
}

bool VeldraModel::setupEnvironmentForMapping()
{
    return m_veldra && m_veldra->setupEnvironmentForMapping();
}

void VeldraModel::rebootComputer()
{
    const ProcessResult result = ProcessRunner::run(
        QStringLiteral("shutdown"), {QStringLiteral("/r"), QStringLiteral("/f"), QStringLiteral("/t"), QStringLiteral("0")},
        -1);
    // A command that did not end has no meaningful exit code, so `ended` is tested first. Failure
    // is only logged; the caller gets no result.
    if (!result.ended() || result.exitCode != 0)
        qCWarning(lcLumerisPlugin) << "The restart command failed with code" << result.exitCode;
}

UserLoginModel* VeldraModel::createUserLogin(QObject* parent)
{
    // Null only without a central object. A core without user manager still gives a model, one
    // that stays in `Unknown`.
    return m_veldra ? new UserLoginModel(m_veldra->userManager(), parent) : nullptr;
}

RobotListModel* VeldraModel::createRobotListModel(QObject* parent)
{
    // Also null when the core has no robot manager or no list, so QML must expect null even with a
    // central object.
    RobotList* robots = robotListOf(m_veldra);
    return robots ? new RobotListModel(robots, parent) : nullptr;
}

void VeldraModel::exportLidarData(FlightModel* model, const QString& path)
{
    // A null model is not refused here: the core is called with a null flight.
    if (m_veldra)
        m_veldra->exportLidarData(model ? model->flight() : nullptr, path);
}

void VeldraModel::update()
{
    if (IUpdateManager* updates = m_veldra ? m_veldra->updateManager() : nullptr)
        updates->download();
}

bool VeldraModel::isOpen(FlightDescriptorModel* model) const
{
    if (!m_veldra || !model || !m_veldra->flightManager())
        return false;
    // Compares by uuid, since the descriptor model and the opened flight are separate objects.
    return m_veldra->flightManager()->openedFlight(model->uuid()) != nullptr;
}

bool VeldraModel::closeFlights()
{
    IFlightManager* manager = m_veldra ? m_veldra->flightManager() : nullptr;
    // Without a manager no flight can be open. The answer has to be true, as the main window stays
    // while it is false and could otherwise not be closed.
    if (!manager)
        return true;
    manager->closeAll();
    // The result comes from what is still open after `closeAll`, so one flight that stayed open is
    // enough for false.
    return manager->openFlights().isEmpty();
}

void VeldraModel::relocateFlight(const QString& oldEkvoPath, const QString& newEkvoPath)
{
    if (m_veldra)
        m_veldra->flightManager()->relocateFlight(oldEkvoPath, newEkvoPath);
}

void VeldraModel::onFlightAlreadyOpened(const Flight* flight)
{
    if (flight)
        emit flightAlreadyOpened(uuidOf(flight));
}

void VeldraModel::onFlightOpened(Flight* flight)
{
    if (!flight)
        return;
    // Its view reads what its videos hold as it is made: read it now, off
    // this thread, while the view is on its way.
    if (flight->descriptor()) {
        const FlightDescriptorData& data = flight->descriptor()->flight();
        // A list of its own, so that appending the thermal video leaves the descriptor's data as
        // it was.
        QStringList videos = data.videoFilesPaths();
        videos.append(data.thermalVideoFilePath());
        VideoInfoReader::readAhead(videos);
    }
    const QString uuid = uuidOf(flight);
    // Emitted before the flight joins `m_flightsOpened`: a slot called directly by this signal
    // does not find it in the list yet. Keep the order in mind when moving either line.
    emit flightOpened(uuid);
    qCDebug(lcLumerisPlugin) << "Adding flight:" << uuid;
    m_flightsOpened->addFlight(flight);
}

void VeldraModel::onFlightClosed(const Flight* flight)
{
    m_flightsOpened->removeFlight(flight);
}

void VeldraModel::onMappingEnvStateChanged(EnvForMapping::EnvForMappingState state)
{
    emit mappingEnvStateChanged(state);
}

} // namespace korv
