/*
 * Presents a firmware updater and its update manager as properties with change signals. The
 * download state, file name, versions and address are read from those objects on each call,
 * whereas topic, step and progress are stored here and overwritten by each progress report. The
 * constructor ties the signals of both objects to the model's own. The updater is fixed at
 * construction; the robot can be replaced later and matters only for the version comparison.
 */
#include "FirmwareUpdaterModel.h"

#include "LumerisModelLogging_p.h"
#include "ValueChange_p.h"

#include <core/Veldra.h>
#include <robot/Identification.h>
#include <updater/IUpdateManager.h>

#include <QHostAddress>

#include <limits>

namespace korv {

namespace {

// The result is empty both without a robot and for a robot without identification.
QString robotFirmware(const IRobot* robot)
{
    const Identification* identification = robot ? robot->identification() : nullptr;
    return identification ? identification->robot().firmwareVersion() : QString();
}

// A guarded pointer whose updater is gone arrives here as null, so callers need to check only the
// returned manager.
IUpdateManager* managerOf(const IFirmwareUpdater* updater) { return updater ? updater->updateManager() : nullptr; }

} // namespace

FirmwareUpdaterModel::FirmwareUpdaterModel(IRobot* robot, IFirmwareUpdater* updater, QObject* parent)
    : QObject(parent), m_updater(updater), m_robot(robot)
{
    if (!updater)
        return;
    connect(updater, &IFirmwareUpdater::started, this, &FirmwareUpdaterModel::flashingChanged);
    connect(updater, &IFirmwareUpdater::finished, this, &FirmwareUpdaterModel::flashingChanged);
    connect(updater, &IFirmwareUpdater::progress, this, &FirmwareUpdaterModel::onUpdateProgress);
    // The manager is looked up once for these connections, while the getters ask the updater for
    // it each time.
    if (IUpdateManager* manager = updater->updateManager()) {
        connect(manager, &IUpdateManager::latestVersionChanged, this, &FirmwareUpdaterModel::upToDateChanged);
        connect(manager, &IUpdateManager::filePathLocalChanged, this, &FirmwareUpdaterModel::fileNameChanged);
        connect(manager, &IUpdateManager::stateChanged, this, &FirmwareUpdaterModel::downloadingChanged);
        connect(manager, &IUpdateManager::finished, this, &FirmwareUpdaterModel::readyToUpdateChanged);
    }
}

FirmwareUpdaterModel::~FirmwareUpdaterModel() = default;

bool FirmwareUpdaterModel::flashing() const { return m_updater && m_updater->isRunning(); }

QString FirmwareUpdaterModel::updateTopic() const { return m_updateTopic; }

QString FirmwareUpdaterModel::updateStep() const
{
    // Reads "0/0" until a step is set.
    return QStringLiteral("%1/%2").arg(m_currentStep).arg(m_totalSteps);
}

double FirmwareUpdaterModel::updateProgress() const { return m_updateProgress; }

bool FirmwareUpdaterModel::downloading() const
{
    const IUpdateManager* manager = managerOf(m_updater);
    return manager && manager->state() == IUpdateManager::DownloadModule;
}

bool FirmwareUpdaterModel::readyToUpdate() const
{
    const IUpdateManager* manager = managerOf(m_updater);
    return manager && manager->state() == IUpdateManager::ModuleAvailable;
}

bool FirmwareUpdaterModel::upToDate() const
{
    const IUpdateManager* manager = managerOf(m_updater);
    if (!m_robot || !manager)
        return true;
    const QString latest = manager->latestVersion();
    // A robot without identification is not treated like a missing robot: its version enters the
    // comparison as an empty string.
    const QString current = robotFirmware(m_robot);
    qCDebug(lcLumerisModel) << "New version:" << latest << "Current:" << current;
    return Veldra::isUpToDate(latest, current);
}

QString FirmwareUpdaterModel::fileName() const
{
    const IUpdateManager* manager = managerOf(m_updater);
    return manager ? manager->filePathLocal() : QString();
}

QString FirmwareUpdaterModel::newVersion() const
{
    const IUpdateManager* manager = managerOf(m_updater);
    return manager ? manager->latestVersion() : QString();
}

QString FirmwareUpdaterModel::robotIp() const
{
    return m_updater ? m_updater->targetAddress().toString() : QString();
}

IFirmwareUpdater* FirmwareUpdaterModel::updater() const { return m_updater; }

void FirmwareUpdaterModel::setRobotIp(const QString& ip)
{
    if (!m_updater)
        return;
    // QHostAddress only parses numeric addresses. Other text, such as a host name, gives a null
    // address and no lookup takes place.
    m_updater->setTarget(QHostAddress(ip), FirmwareServicePort);
    emit robotIpChanged();
}

void FirmwareUpdaterModel::setUpdateTopic(const QString& topic)
{
    if (topic == m_updateTopic)
        return;
    m_updateTopic = topic;
    emit updateTopicChanged();
}

void FirmwareUpdaterModel::setUpdateStep(int currentStep, int totalSteps)
{
    // Both numbers form one text, so going from 1/3 to 2/3, or from 1/3 to 1/4, emits a single
    // signal.
    if (currentStep == m_currentStep && totalSteps == m_totalSteps)
        return;
    m_currentStep = currentStep;
    m_totalSteps = totalSteps;
    emit updateStepChanged();
}

void FirmwareUpdaterModel::setUpdateProgress(double progress)
{
    if (!ValueChange::differs(m_updateProgress, progress))
        return;
    m_updateProgress = progress;
    emit updateProgressChanged();
}

void FirmwareUpdaterModel::flash(const QString& fileName)
{
    if (m_updater && !fileName.isEmpty())
        m_updater->send(fileName);
}

void FirmwareUpdaterModel::flashDefault()
{
    const IUpdateManager* manager = managerOf(m_updater);
    const QString path = manager ? manager->filePathLocal() : QString();
    if (m_updater && !path.isEmpty())
        m_updater->send(path);
}

// This pointer is not guarded, unlike the updater's. Before a robot is deleted, pass its successor
// or null here, because upToDate dereferences it.
void FirmwareUpdaterModel::setRobot(IRobot* robot) { m_robot = robot; }

void FirmwareUpdaterModel::onUpdateProgress(int currentStep, int totalSteps, QString topic, qulonglong progress,
                                            qulonglong total)
{
    // Each setter emits on its own, so a slot on updateTopicChanged still sees the step and
    // fraction of the previous report.
    setUpdateTopic(topic);
    setUpdateStep(currentStep, totalSteps);
    // The conversion to double comes before the division, as whole numbers would give 0 until the
    // end: 512 of 2048 yields 0.25.
    setUpdateProgress(total ? double(progress) / double(total) : std::numeric_limits<double>::quiet_NaN());
}

} // namespace korv
