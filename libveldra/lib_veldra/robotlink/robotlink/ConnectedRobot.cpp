/*
 * Gathers the state of one drone's parts by listening to their change signals. The constructor
 * wires logbook, storages and handshaker to two slots, and these slots ignore what the signal was
 * about: each reads the parts afresh and decides from that. One slot keeps the stored snapshot of
 * flags current, the other raises the import signal, which the crash-dump manager is connected to.
 */
#include "ConnectedRobot.h"

#include "RobotLinkLogging_p.h"
#include "RobotNotifier.h"

#include <connection/IConnection.h>
#include <crashvault/ICrashVaultManager.h>
#include <ingest/IRobotStoragesManager.h>
#include <robot/FlightLogbook.h>
#include <robot/IRobot.h>
#include <robot/Identification.h>
#include <telemetryfeed/RobotDataFeed.h>

namespace korv {

// A flag added to the struct must be compared here too, or checkConnectionState() would take its
// changes for no change and drop them.
bool ConnectedRobot::ConnectionState::operator==(const ConnectionState& other) const
{
    return handshakeSuccessful == other.handshakeSuccessful && logbookDownloaded == other.logbookDownloaded
        && cameraReady == other.cameraReady && avionicsReady == other.avionicsReady && obcReady == other.obcReady
        && obcLoginFailed == other.obcLoginFailed;
}

ConnectedRobot::ConnectedRobot(int id, IRobot* robot, IConnection* connection, RobotDataFeed* feed,
                               IRobotStoragesManager* storages, IFirmwareUpdater* updater,
                               ICrashVaultManager* crashDumpManager, RobotNotifier* notifier, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_robot(robot)
    , m_connection(connection)
    , m_feed(feed)
    , m_storages(storages)
    , m_updater(updater)
    , m_crashDumpManager(crashDumpManager)
    , m_notifier(notifier)
{
    if (m_robot && m_robot->flightLogbook()) {
        connect(m_robot->flightLogbook(), &FlightLogbook::completeChanged, this,
                &ConnectedRobot::checkFlightImportReady);
        connect(m_robot->flightLogbook(), &FlightLogbook::completeChanged, this, &ConnectedRobot::checkConnectionState);
    }
    if (m_storages) {
        connect(m_storages, &IRobotStoragesManager::readyChanged, this, &ConnectedRobot::checkFlightImportReady);
        connect(m_storages, &IRobotStoragesManager::storagesStateChanged, this,
                &ConnectedRobot::checkConnectionState);
    }
    if (m_connection && m_connection->handshaker())
        connect(m_connection->handshaker(), &IHandshaker::handshakeSuccess, this,
                &ConnectedRobot::checkConnectionState);
    if (m_crashDumpManager)
        connect(this, &ConnectedRobot::flightImportReady, m_crashDumpManager, &ICrashVaultManager::importCrashDumps);
    if (m_notifier && m_storages)
        connect(m_storages, &IRobotStoragesManager::storageCleared, m_notifier, &RobotNotifier::notifyStorageCleared);
    // Parts may have moved on before the connections above existed, so the first snapshot is read
    // directly. Nobody can be connected to this object yet; creators read connectionState()
    // instead.
    checkConnectionState();
}

// A feed with another parent is left to that parent.
ConnectedRobot::~ConnectedRobot()
{
    // The live feed uses its connection until it is gone, and the connection
    // is an earlier child: the feed goes first.
    if (m_feed && m_feed->parent() == this)
        delete m_feed;
}

bool ConnectedRobot::isFlightImportReady() const
{
    return m_storages && m_storages->isReady() && m_robot && m_robot->flightLogbook()
        && m_robot->flightLogbook()->isComplete();
}

void ConnectedRobot::checkFlightImportReady()
{
    // Either source may fire first: with storages ready but the logbook incomplete this returns,
    // and the logbook's later signal passes. No earlier emission is remembered.
    if (!isFlightImportReady())
        return;
    qCDebug(lcRobotLink) << "Flight import ready:" << m_robot->identification()->robot().serialNumber();
    emit flightImportReady();
}

void ConnectedRobot::checkConnectionState()
{
    // All flags start false, so a null part counts as not ready.
    ConnectionState state;
    state.handshakeSuccessful = m_connection && m_connection->handshaker() && m_connection->handshaker()->isSuccessful();
    state.logbookDownloaded = m_robot && m_robot->flightLogbook() && m_robot->flightLogbook()->isComplete();
    if (m_storages) {
        const IRobotStoragesManager::StoragesState storages = m_storages->storagesState();
        state.cameraReady = storages.cameraReady;
        state.avionicsReady = storages.avionicsReady;
        state.obcReady = storages.obcReady;
        state.obcLoginFailed = storages.obcLoginFailed;
    }
    if (state == m_connectionState)
        return;
    // Stored before the signal, so that slots calling connectionState() see the new flags.
    m_connectionState = state;
    emit connectionStateChanged();
}

} // namespace korv
