/*
 * Lets the user import flights from a connected drone by turning the robot manager's list,
 * detector and creator into a few flags and a search. No drone is cached: robot() looks up the
 * first entry of the list on each call, and the flags and findFlights build on it. Signals from
 * the listed drones therefore only tell readers to ask again, and the answer comes from whichever
 * drone is first at that moment.
 */
#include "lumerismodel/Tarvo3FlightImporterModel.h"

#include "lumerismodel/FlightDescriptorListModel.h"

#include <core/IFlightManager.h>
#include <ingest/IRobotStoragesManager.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/IRobotCreator.h>
#include <robotlink/IRobotDetector.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>

namespace korv {

Tarvo3FlightImporterModel::Tarvo3FlightImporterModel(IFlightManager* flightManager, RobotManager* robotManager,
                                                     QObject* parent)
    : FlightImporterModel(flightManager, parent), m_robotManager(robotManager)
{
    if (m_robotManager) {
        if (RobotList* robots = m_robotManager->robots()) {
            connect(robots, &RobotList::robotAdded, this, &Tarvo3FlightImporterModel::onRobotAdded);
            connect(robots, &RobotList::robotRemoved, this, &Tarvo3FlightImporterModel::onRobotRemoved);
            // The list's signal covers only drones added from now on, so those already present go
            // through the same slot by hand.
            for (const ConnectedRobot* each : robots->robots())
                onRobotAdded(each);
        }
        if (IRobotDetector* detector = m_robotManager->detector()) {
            connect(detector, &IRobotDetector::robotDetected, this, &Tarvo3FlightImporterModel::detectedChanged);
            connect(detector, &IRobotDetector::robotUndetected, this, &Tarvo3FlightImporterModel::detectedChanged);
        }
    }
    if (flightToImport())
        flightToImport()->setFilterNotVideo(false);
}

Tarvo3FlightImporterModel::~Tarvo3FlightImporterModel() = default;

const ConnectedRobot* Tarvo3FlightImporterModel::robot() const
{
    // The empty check has to come before first(), which must not be called on an empty list.
    // Callers have to expect null and should not keep the pointer, since the first drone can
    // change.
    if (!m_robotManager || !m_robotManager->robots() || m_robotManager->robots()->robots().isEmpty())
        return nullptr;
    return m_robotManager->robots()->robots().first();
}

ConnectedRobot::ConnectionState Tarvo3FlightImporterModel::state() const
{
    const ConnectedRobot* current = robot();
    return current ? current->connectionState() : ConnectedRobot::ConnectionState();
}

void Tarvo3FlightImporterModel::findFlights(bool force)
{
    Q_UNUSED(force)
    const ConnectedRobot* current = robot();
    // Without a flight manager or a drone the request is dropped, not remembered for later.
    if (flightManager() && current)
        flightManager()->findFlights(current, m_listIdle);
}

bool Tarvo3FlightImporterModel::connected() const
{
    const ConnectedRobot* current = robot();
    return current && current->isFlightImportReady();
}

void Tarvo3FlightImporterModel::setListIdle(bool listIdle)
{
    if (listIdle == m_listIdle)
        return;
    // Has to be stored before the search, because findFlights reads the member rather than taking
    // the mode as an argument.
    m_listIdle = listIdle;
    findFlights(true);
    Q_EMIT listIdleChanged();
}

bool Tarvo3FlightImporterModel::detected() const
{
    // Looks at the creator's pending connections, not at the drone list, so it can be true while
    // robot() is still null.
    const IRobotCreator* creator = m_robotManager ? m_robotManager->creator() : nullptr;
    return creator && !creator->pendingConnections().isEmpty();
}

bool Tarvo3FlightImporterModel::connecting() const
{
    const ConnectedRobot* current = robot();
    // With a drone present this is the exact opposite of connected(); without one both are false,
    // so the two flags alone tell three situations apart.
    return current && !current->isFlightImportReady();
}

bool Tarvo3FlightImporterModel::logbookDownloaded() const
{
    return state().logbookDownloaded;
}

bool Tarvo3FlightImporterModel::cameraReady() const
{
    return state().cameraReady;
}

bool Tarvo3FlightImporterModel::avionicsReady() const
{
    return state().avionicsReady;
}

bool Tarvo3FlightImporterModel::obcReady() const
{
    return state().obcReady;
}

bool Tarvo3FlightImporterModel::obcLoginFailed() const
{
    return state().obcLoginFailed;
}

void Tarvo3FlightImporterModel::autoFindFlights() {}

void Tarvo3FlightImporterModel::onRobotAdded(const ConnectedRobot* robot)
{
    if (!robot)
        return;
    connect(robot, &ConnectedRobot::flightImportReady, this, &Tarvo3FlightImporterModel::connectedChanged);
    connect(robot, &ConnectedRobot::connectionStateChanged, this, &Tarvo3FlightImporterModel::connectionStateChanged);
    // The queued connection makes the new search run from the event loop, after the code that
    // emitted storageCleared has returned, and not in the middle of the clearing.
    if (const IRobotStoragesManager* storages = robot->storages())
        connect(storages, &IRobotStoragesManager::storageCleared, this, &Tarvo3FlightImporterModel::onStorageCleared,
                Qt::QueuedConnection);
    Q_EMIT connectedChanged();
}

void Tarvo3FlightImporterModel::onRobotRemoved(const ConnectedRobot* robot)
{
    if (robot) {
        disconnect(robot, &ConnectedRobot::flightImportReady, this, nullptr);
        if (const IRobotStoragesManager* storages = robot->storages())
            disconnect(storages, &IRobotStoragesManager::storageCleared, this, nullptr);
    }
    // Emitted even for a null robot, because a removal can change which drone is first, and with
    // it the value of connected().
    Q_EMIT connectedChanged();
}

void Tarvo3FlightImporterModel::onStorageCleared(bool success)
{
    // A failed clearing starts no search, so the flights found earlier stay as they are.
    if (success)
        findFlights(true);
}

} // namespace korv
