/*
 * Replaces the drone handshake in tests: a detection is settled at once as a pending entry, a
 * built robot or a reported failure, as two flags decide. Building a robot joins a connection, a
 * model, a live feed and storages in a temporary folder into one ConnectedRobot that owns them.
 * The flags and the database are read at that moment, so they must be set beforehand.
 */
#include "robotlinkfakes/TestRobotCreator.h"

#include <connection/KelnetConnection.h>
#include <importfakes/TestRobotStoragesManager.h>
#include <robot/Robot.h>
#include <robotlink/ConnectedRobot.h>
#include <telemetryfeed/KelnetLiveFeed.h>

namespace korv {

TestRobotCreator::TestRobotCreator(QObject* parent)
    : IRobotCreator(parent)
{
}

TestRobotCreator::TestRobotCreator()
    : IRobotCreator()
{
}

TestRobotCreator::TestRobotCreator(QObjectPrivate& dd, QObject* parent)
    : IRobotCreator(dd, parent)
{
}

TestRobotCreator::~TestRobotCreator() = default;

const QMap<int, ConnectedRobot*>& TestRobotCreator::pendingConnections() const
{
    return m_pendingRobots;
}

ConnectedRobot* TestRobotCreator::createRobot(int id, const QHostAddress& targetIp, ushort targetPort,
                                              uchar remoteEndpoint1, uchar remoteEndpoint2,
                                              const QHostAddress& localIp, ushort localPort, uchar localEndpoint)
{
    Q_UNUSED(targetIp)
    Q_UNUSED(targetPort)
    Q_UNUSED(localIp)
    Q_UNUSED(localPort)
    auto* connection = new KelnetConnection(localEndpoint, {remoteEndpoint1, remoteEndpoint2}, this);
    auto* robot = new Robot(this);
    auto* feed = new KelnetLiveFeed(robot, connection, m_logbookDatabase, this);
    auto* storages = new TestRobotStoragesManager(this);
    storages->setObcRoot(m_temporaryDir.path());
    storages->setAvionicsRoot(m_temporaryDir.path());
    storages->setCameraRoot(m_temporaryDir.path());
    auto* connected = new ConnectedRobot(id, robot, connection, feed, storages, nullptr, nullptr, nullptr, this);
    // The parts were created as the creator's children. Moving them under the robot lets them be
    // deleted with it, and lets them outlive the creator when the robot is given another parent.
    for (QObject* part : {static_cast<QObject*>(robot), static_cast<QObject*>(connection),
                          static_cast<QObject*>(feed), static_cast<QObject*>(storages)})
        part->setParent(connected);
    return connected;
}

void TestRobotCreator::onRobotDetected(int id, const QHostAddress& targetIp, ushort targetPort,
                                       const QHostAddress& localIp, ushort localPort)
{
    // Emitted before the outcome is chosen, so it counts detections in all modes.
    emit robotDetectedCalled();
    if (m_keepConnectionPending) {
        // Inserting an id that is already pending replaces its entry, so there is one per id.
        m_pendingRobots.insert(id, nullptr);
        return;
    }
    if (m_succeedToConnect) {
        // A detection carries no endpoints, so all three are 0; a test that needs others calls
        // createRobot itself.
        emit robotConnected(createRobot(id, targetIp, targetPort, 0, 0, localIp, localPort, 0));
        return;
    }
    emit robotConnectionFailed(QStringLiteral("FAILED"), IHandshaker::Error(-1), localIp.toString());
}

void TestRobotCreator::onRobotUndetected(int id)
{
    // Removing an id that is not pending changes nothing, and the signal still follows.
    m_pendingRobots.remove(id);
    emit robotUndetectedCalled();
}

void TestRobotCreator::setSucceedToConnect(bool succeed)
{
    m_succeedToConnect = succeed;
}

void TestRobotCreator::setKeepConnectionPending(bool keepPending)
{
    m_keepConnectionPending = keepPending;
}

void TestRobotCreator::setLogbookDatabase(IFlightLogbookDatabase* database)
{
    m_logbookDatabase = database;
}

} // namespace korv
