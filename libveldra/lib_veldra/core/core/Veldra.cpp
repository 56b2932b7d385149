/*
 * Connects the application's central services with one another. Opening a flight ties its requests
 * for mapping, reports and exports to the operations of this object, and closing it unties them.
 * Settings changes are passed on to the displayed units and to analytics, and an added drone is
 * compared with the latest firmware and searched for flights. Logging out closes the open flights
 * first; if one stays open, the logout waits and is resumed by the handler that sees the last
 * flight close.
 */
#include "Veldra.h"

#include "CoreLogging_p.h"
#include "CoreSettings.h"
#include "ICoreNotifier.h"
#include "IFlightManager.h"
#include "UserManager.h"

#include <analytics/AnalyticsApi.h>
#include <analytics/TaskAnalytics.h>
#include <mission/Flight.h>
#include <robot/IRobot.h>
#include <robot/Identification.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <units/MeasurementSystem.h>
#include <units/Radiation.h>
#include <unitsview/MeasurementSystemModel.h>
#include <updater/IUpdateManager.h>

#include <QMetaType>
#include <QRegularExpression>

namespace korv {

Veldra::Veldra(IFlightManager* flightManager, TaskScheduler* scheduler, CoreSettings* settings,
               NotificationCenter* notificationCenter, QNetworkAccessManager* networkAccessManager, QObject* parent)
    : IVeldra(parent),
      m_scheduler(scheduler),
      m_settings(settings),
      m_notificationCenter(notificationCenter),
      m_flightManager(flightManager),
      m_networkAccessManager(networkAccessManager)
{
    Tasks::registerTypes();
    const QByteArray systemTypeName = QByteArrayLiteral("korv::MeasurementSystem::Type");
    // Registers the type under its full name when Qt knows it by another one, so that a lookup by
    // this text finds it.
    if (QMetaType::fromType<MeasurementSystem::Type>().name() != systemTypeName)
        qRegisterMetaType<MeasurementSystem::Type>(systemTypeName);

    if (m_flightManager) {
        connect(m_flightManager, &IFlightManager::flightClosed, this, &Veldra::onFlightClosed);
        connect(m_flightManager, &IFlightManager::flightOpened, this, &Veldra::onFlightOpened);
    }
    if (m_settings) {
        connect(m_settings, &CoreSettings::measurementSystemChanged, this, &Veldra::onMeasurementSystemChanged);
        connect(m_settings, &CoreSettings::radiationUnitChanged, this, &Veldra::onRadiationUnitChanged);
        connect(m_settings, &CoreSettings::analyticsChanged, this, &Veldra::onAnalyticsSettingsChanged);
        // The connections above report later changes only, so the present values are applied once
        // here. The radiation handler reads the settings without a null check, which is why it is
        // called inside this branch.
        MeasurementSystemModel::setSystem(m_settings->measurementSystem());
        onRadiationUnitChanged();
    }
    if (m_scheduler)
        connect(m_scheduler, &TaskScheduler::aboutToAddTask, this, &Veldra::onAboutToAddTask);
}

Veldra::~Veldra() = default;

TaskScheduler* Veldra::tasks() const
{
    return m_scheduler;
}

NotificationCenter* Veldra::notifications() const
{
    return m_notificationCenter;
}

CoreSettings* Veldra::coreSettings() const
{
    return m_settings;
}

UserManager* Veldra::userManager() const
{
    return m_userManager;
}

void Veldra::setUserManager(UserManager* manager)
{
    // Removes the check from the previous manager, whose logout would otherwise still close the
    // flights here.
    if (m_userManager)
        m_userManager->setLogoutCheck(nullptr, {});
    // This object is also the context, so the manager stops asking once it is destroyed and the
    // captured pointer is not used afterwards.
    if (manager)
        manager->setLogoutCheck(this, [this] { return closeFlightsForLogout(); });
    m_userManager = manager;
    // A waiting logout belonged to the previous manager and must not log out the new one.
    m_logoutWaiting = false;
}

bool Veldra::closeFlightsForLogout()
{
    // Cleared before closing: a flight closed by closeAll can reach onFlightClosed, which would
    // start a second logout inside this one if the flag were still set from an earlier attempt.
    m_logoutWaiting = false;
    if (!m_flightManager)
        return true;
    m_flightManager->closeAll();
    // closeAll returns nothing, so the flights still listed as open tell whether it succeeded.
    if (m_flightManager->openFlights().isEmpty())
        return true;
    // The notifier says why ("Flight not saved"); once the user has closed
    // them (without saving, or again once they could be saved), the logout
    // goes on, unless a flight was opened meanwhile.
    qCWarning(lcCore) << "Logout stopped: an open flight could not be saved";
    m_logoutWaiting = true;
    return false;
}

IFlightManager* Veldra::flightManager() const
{
    return m_flightManager;
}

RobotManager* Veldra::robotManager() const
{
    return m_robotManager;
}

void Veldra::setRobotManager(RobotManager* manager)
{
    // Cuts every connection from the old list to this object, so drones of a replaced manager are
    // no longer reported.
    if (m_robotManager && m_robotManager->robots())
        disconnect(m_robotManager->robots(), nullptr, this, nullptr);
    m_robotManager = manager;
    if (m_robotManager && m_robotManager->robots()) {
        connect(m_robotManager->robots(), &RobotList::robotAdded, this, &Veldra::onRobotAdded);
        connect(m_robotManager->robots(), &RobotList::robotRemoved, this, &Veldra::onRobotRemoved);
    }
}

IUpdateManager* Veldra::updateManager() const
{
    return m_updateManager;
}

void Veldra::setUpdateManager(IUpdateManager* manager)
{
    m_updateManager = manager;
}

AnalyticsApi* Veldra::analytics() const
{
    return m_analytics;
}

void Veldra::setAnalytics(AnalyticsApi* api)
{
    m_analytics = api;
    // Applies the stored choice to the new client at once; the settings signal covers later
    // changes only.
    if (m_analytics && m_settings)
        m_analytics->enable(m_settings->analytics());
}

IFlightMapperFactory* Veldra::flightMapperFactory() const
{
    return m_mapperFactory;
}

void Veldra::setNotifier(ICoreNotifier* notifier)
{
    if (notifier == m_notifier)
        return;
    // Connections are cut in both directions: those made below, and those from this object's
    // signals to the old notifier, wherever they were made.
    if (m_notifier) {
        disconnect(m_notifier, nullptr, this, nullptr);
        disconnect(this, nullptr, m_notifier, nullptr);
    }
    m_notifier = notifier;
    if (m_notifier) {
        connect(m_notifier, &ICoreNotifier::openReadableFile, this, &IVeldra::askOpenFile);
        connect(m_notifier, &ICoreNotifier::relocateFlight, this, &IVeldra::askRelocateFlight);
    }
}

ICoreNotifier* Veldra::notifier() const
{
    return m_notifier;
}

void Veldra::setFlightMapperFactory(IFlightMapperFactory* factory)
{
    m_mapperFactory = factory;
}

void Veldra::setRobotUpdateManager(IUpdateManager* manager)
{
    if (m_robotUpdateManager)
        disconnect(m_robotUpdateManager, &IUpdateManager::stateChanged, this,
                   &Veldra::onRobotUpdateManagerStateChanged);
    m_robotUpdateManager = manager;
    if (m_robotUpdateManager)
        connect(m_robotUpdateManager, &IUpdateManager::stateChanged, this, &Veldra::onRobotUpdateManagerStateChanged);
}

void Veldra::setReportTemplateFile(const QString& path)
{
    m_reportTemplateFile = path;
}

QString Veldra::reportTemplateFile() const
{
    return m_reportTemplateFile;
}

void Veldra::logAnalytics(const QString& event, const QJsonObject& values)
{
    if (m_analytics)
        m_analytics->log(event, values);
}

bool Veldra::isMappingEngineUpdated() const
{
    return m_mappingEngineUpdated;
}

bool Veldra::isUpToDate(const QString& latestVersion, const QString& currentVersion)
{
    static const QRegularExpression release(QStringLiteral("^\\d{4}\\.\\d{2}.*$"));
    const bool latestIsRelease = release.match(latestVersion).hasMatch();
    const bool currentIsRelease = release.match(currentVersion).hasMatch();
    // Versions of the same kind are compared as text: with "2023.10" as the latest, "2023.04" is
    // outdated, since the fixed digit widths make text order match number order there. If only one
    // is a release, the release counts as newer: a drone on "2023.04" is up to date against
    // "test", but one on "test" is not against "2023.04". An empty version is no release, so it is
    // outdated against one.
    if (latestIsRelease == currentIsRelease)
        return !(currentVersion < latestVersion);
    return currentIsRelease;
}

namespace {

const Identification* identificationOf(const ConnectedRobot* robot)
{
    // Either level may be missing; the callers turn the null answer into an empty text.
    const IRobot* model = robot->robot();
    return model ? model->identification() : nullptr;
}

QString serialNumber(const ConnectedRobot* robot)
{
    const Identification* identification = identificationOf(robot);
    return identification ? identification->robot().serialNumber() : QString();
}

/// The drone's firmware version, empty when it has no identification.
QString firmwareVersion(const ConnectedRobot* robot)
{
    const Identification* identification = identificationOf(robot);
    return identification ? identification->robot().firmwareVersion() : QString();
}

} // namespace

void Veldra::onMeasurementSystemChanged()
{
    MeasurementSystemModel::setSystem(m_settings->measurementSystem());
}

void Veldra::onRadiationUnitChanged()
{
    // Any unit other than Sievert selects rem. Dose rate and dose are switched together, so the
    // two never show different unit families.
    const bool rem = m_settings->radiationUnit() != CoreSettings::Sievert;
    MeasurementSystemModel::setRadiationDoseRateUnit(rem ? mremh : uSvh);
    MeasurementSystemModel::setRadiationDoseUnit(rem ? mrem : uSv);
}

void Veldra::onAnalyticsSettingsChanged()
{
    if (m_analytics && m_settings)
        m_analytics->enable(m_settings->analytics());
}

void Veldra::onFlightOpened(Flight* flight)
{
    if (!flight)
        return;
    // Drops a waiting logout, so that closing this flight later does not log the user out.
    m_logoutWaiting = false;
    // Unique connections keep a flight that is announced twice from starting each requested
    // operation twice.
    connect(flight, &Flight::askExportPointsOfInterest, this, &IVeldra::exportPointsOfInterest,
            Qt::UniqueConnection);
    connect(flight, &Flight::askCreateDocxReport, this, &IVeldra::createDocxReport, Qt::UniqueConnection);
    connect(flight, &Flight::askExportFilteredPoints, this, &IVeldra::exportFilteredPoints, Qt::UniqueConnection);
    connect(flight, &Flight::askExportRadValues, this, &Veldra::exportRadValues, Qt::UniqueConnection);
    connect(flight, &Flight::askMapflight, this, &Veldra::mapOpenFlightWhole, Qt::UniqueConnection);
}

void Veldra::onFlightClosed(Flight* flight)
{
    if (!flight)
        return;
    // Mirrors the connections made on opening. One added there needs its counterpart here, or a
    // closed flight could still start work.
    disconnect(flight, &Flight::askExportPointsOfInterest, this, &IVeldra::exportPointsOfInterest);
    disconnect(flight, &Flight::askCreateDocxReport, this, &IVeldra::createDocxReport);
    disconnect(flight, &Flight::askExportFilteredPoints, this, &IVeldra::exportFilteredPoints);
    disconnect(flight, &Flight::askExportRadValues, this, &Veldra::exportRadValues);
    disconnect(flight, &Flight::askMapflight, this, &Veldra::mapOpenFlightWhole);
    // Resumes the logout that an open flight had stopped. The logout asks closeFlightsForLogout
    // again, which now finds nothing open and allows it. This relies on the flight manager
    // removing the flight from its open flights before it emits flightClosed; otherwise the last
    // one would still be counted and the logout would keep waiting.
    if (m_logoutWaiting && m_userManager && m_flightManager->openFlights().isEmpty()) {
        m_logoutWaiting = false;
        m_userManager->logout();
    }
}

void Veldra::onRobotUpdateManagerStateChanged()
{
    // Reports drones that were connected before the newer firmware became known; onRobotAdded
    // handles those that connect afterwards.
    if (!m_robotUpdateManager || m_robotUpdateManager->state() != IUpdateManager::ModuleAvailable || !m_robotManager
        || !m_robotManager->robots())
        return;
    const QString latest = m_robotUpdateManager->latestVersion();
    // Iterates over its own copy of the map, so a receiver of the signal that changes the list
    // does not disturb the loop.
    const QMap<int, ConnectedRobot*> robots = m_robotManager->robots()->robots();
    for (auto it = robots.cbegin(); it != robots.cend(); ++it) {
        if (!it.value())
            continue;
        const QString robotVersion = firmwareVersion(it.value());
        if (!isUpToDate(latest, robotVersion))
            emit robotNotUpToDateConnected(it.key(), robotVersion, latest);
    }
}

void Veldra::onRobotAdded(const ConnectedRobot* robot)
{
    if (!robot)
        return;
    if (m_robotUpdateManager) {
        const QString robotVersion = firmwareVersion(robot);
        const QString latest = m_robotUpdateManager->latestVersion();
        // The version counts only while the update manager has a module available; in other states
        // nothing is reported here, and the state handler checks the drone later.
        if (!isUpToDate(latest, robotVersion) && m_robotUpdateManager->state() == IUpdateManager::ModuleAvailable)
            emit robotNotUpToDateConnected(robot->id(), robotVersion, latest);
    }
    qCDebug(lcCore) << "Robot added:" << serialNumber(robot);

    // A drone that is ready is searched at once. Otherwise the search waits for its signal, and is
    // repeated each time the drone emits it.
    if (robot->isFlightImportReady()) {
        m_flightManager->findFlights(robot, false);
    } else {
        connect(robot, &ConnectedRobot::flightImportReady, this, [this, robot] {
            qCDebug(lcCore) << "Finding flights for" << serialNumber(robot);
            m_flightManager->findFlights(robot, false);
        });
    }
}

void Veldra::onRobotRemoved(const ConnectedRobot* robot)
{
    if (robot)
        emit robotRemoved(robot->id());
}

void Veldra::onAboutToAddTask(TaskPtr task)
{
    // Tasks without an id are not tracked. Neither are those added while no analytics client is
    // set, even if one is set later.
    if (!m_analytics || !task || !task->info() || task->info()->id().isEmpty())
        return;
    new TaskAnalytics(task->info()->id(), m_analytics, task->info(), task.data());
}

} // namespace korv
