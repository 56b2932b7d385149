/*
 * Turns a detected drone into a wired set of objects and follows its handshake to an outcome.
 * onRobotDetected() has createRobot() build the parts, files the result in m_pending under the
 * robot id and starts the handshaker. Success, failure or loss of the drone then takes the entry
 * out again, and the handlers look robots up by id, so an id no longer in the map has no robot
 * left to act on.
 */
#include "RobotCreator.h"

#include "ConnectedRobot.h"
#include "RobotLinkLogging_p.h"
#include "RobotNotifier.h"

#include <connection/KelnetConnection.h>
#include <connection/KelnetHandshaker.h>
#include <crashvault/CrashVaultManager.h>
#include <firmwareupdater/FirmwareUpdater.h>
#include <ingest/Tarvo3StoragesManager.h>
#include <robot/Robot.h>
#include <robot/Storage.h>
#include <telemetryfeed/KelnetLiveFeed.h>
#include <units/DataSize.h>

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace korv {

RobotCreator::RobotCreator(IUpdateManager* firmwareUpdateManager, QNetworkAccessManager* network, QObject* parent)
    : IRobotCreator(parent)
    , m_network(network)
    , m_firmwareUpdateManager(firmwareUpdateManager)
{
}

RobotCreator::~RobotCreator()
{
    // Drops the map entries only; the robots are children of this object and are deleted by the
    // QObject destructor.
    m_pending.clear();
}

const QMap<int, ConnectedRobot*>& RobotCreator::pendingConnections() const
{
    return m_pending;
}

ConnectedRobot* RobotCreator::createRobot(int id, const QHostAddress& targetIp, ushort targetPort,
                                          uchar remoteEndpoint1, uchar remoteEndpoint2, const QHostAddress& localIp,
                                          ushort localPort, uchar localEndpoint)
{
    // The bind comes before any other part is built, so a failure has just this socket to undo.
    // Without the delete it would live on as a child of the creator.
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(localIp, localPort)) {
        qCWarning(lcRobotCreation) << "ERR: Could not bind UDP socket to" << localIp << localPort;
        delete socket;
        return nullptr;
    }

    auto* connection = new KelnetConnection(localEndpoint, {remoteEndpoint1, remoteEndpoint2}, this);
    // Only the drone's own address and port may feed the connection: any
    // other sender could inject packets (fake logbook flights, say).
    connect(socket, &QUdpSocket::readyRead, socket, [socket, connection, targetIp, targetPort] {
        // Reads until the queue is empty, because QUdpSocket does not emit readyRead again for new
        // datagrams while earlier ones are left unread.
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram();
            if (!datagram.isValid())
                continue;
            // An IPv4 sender can be reported as an IPv4-mapped IPv6 address, which a strict
            // comparison would treat as a different host. The port is widened to int because
            // senderPort() returns an int.
            if (datagram.senderPort() != int(targetPort)
                || !datagram.senderAddress().isEqual(targetIp, QHostAddress::ConvertV4MappedToIPv4)) {
                qCDebug(lcRobotCreation) << "Dropped a datagram from" << datagram.senderAddress()
                                         << datagram.senderPort();
                continue;
            }
            connection->bytesReceived(datagram.data());
        }
    });
    connect(connection, &KelnetConnection::sendBytes, socket, [socket, targetIp, targetPort](const QByteArray& bytes) {
        socket->writeDatagram(bytes, targetIp, targetPort);
    });

    auto* robot = new Robot(this);
    // The logbook database is read at this point, and the scheduler, crash-dump database and
    // notification center further down. Call the setters before drones are detected; a later call
    // affects just the robots built after it.
    auto* feed = new KelnetLiveFeed(robot, connection, m_logbookDatabase, this);

    // Being a child of the connection, the handshaker is destroyed with it and needs no place in
    // the re-parenting list below.
    auto* handshaker = new KelnetHandshaker(localEndpoint, remoteEndpoint1, connection->protocolCheck(),
                                            remoteEndpoint2, connection->identificationClient(),
                                            connection->endpoint(), HandshakeTimeoutMs, connection);
    // Both outcomes are passed on as signals of the connection, which is where onRobotDetected()
    // listens.
    connect(handshaker, &IHandshaker::handshakeSuccess, connection, &IConnection::connectionSuccess);
    connect(handshaker, &IHandshaker::handshakeFailed, connection, &IConnection::connectionFailed);
    connection->setHandshaker(handshaker);

    const QString location = QStringLiteral("smb://%1/logs").arg(targetIp.toString());
    auto* storages = new Tarvo3StoragesManager(location, robot->identification(), m_scheduler, this);
    connect(robot->editStorages()->editCamera(), &Storage::clear, storages,
            &Tarvo3StoragesManager::clearCameraStorage);
    connect(robot->editStorages()->editObc(), &Storage::clear, storages, &Tarvo3StoragesManager::clearObcStorage);
    // With the robot model as context object, the connection ends when the model is destroyed, so
    // the lambda never writes through a stale pointer.
    connect(storages, &Tarvo3StoragesManager::cameraStorageChanged, robot, [robot, storages] {
        const QStorageInfo camera = storages->cameraStorage();
        Storage* storage = robot->editStorages()->editCamera();
        storage->setCapacity(DataSize(double(camera.bytesTotal()), Byte, true));
        storage->setFreeSpace(DataSize(double(camera.bytesAvailable()), Byte, true));
    });
    connect(storages, &IRobotStoragesManager::storagesStateChanged, robot, [robot, storages] {
        const IRobotStoragesManager::StoragesState state = storages->storagesState();
        robot->editStorages()->editObc()->setAccessible(state.obcReady);
        robot->editStorages()->editCamera()->setAccessible(state.cameraReady);
    });
    // As a child of the storages manager, the timer stops when the manager goes. The first refresh
    // is asked for directly, since the timer's first tick comes only after 2000 ms.
    auto* refresh = new QTimer(storages);
    connect(refresh, &QTimer::timeout, storages, &Tarvo3StoragesManager::update);
    refresh->start(StorageRefreshMs);
    storages->update();

    auto* updater = new FirmwareUpdater(m_firmwareUpdateManager, m_network, this);
    updater->setTarget(targetIp, FirmwarePort);
    auto* crashDumps = new CrashVaultManager(robot, storages, m_crashDumpDatabase, this);
    auto* notifier = new RobotNotifier(m_notificationCenter, this);

    auto* connected =
        new ConnectedRobot(id, robot, connection, feed, storages, updater, crashDumps, notifier, this);
    // Up to here the parts belong to the creator; from now on deleting the connected robot deletes
    // them. The socket stands ahead of the connection because its readyRead lambda holds the
    // connection as a raw pointer.
    for (QObject* part : std::initializer_list<QObject*>{socket, robot, connection, feed, storages, crashDumps, notifier})
        part->setParent(connected);
    return connected;
}

void RobotCreator::onRobotDetected(int id, const QHostAddress& targetIp, ushort targetPort,
                                   const QHostAddress& localIp, ushort localPort)
{
    ConnectedRobot* robot =
        createRobot(id, targetIp, targetPort, LoggerEndpoint, AvionicsEndpoint, localIp, localPort, LocalEndpoint);
    // Without a robot there is no entry to file and no handshake to start.
    if (!robot)
        return;
    // Filed before start(), because the success handler looks the robot up by id and is not
    // queued.
    m_pending.insert(id, robot);
    IConnection* connection = robot->connection();
    connect(connection, &IConnection::connectionSuccess, robot, [this, id] { onConnectionSuccess(id); });
    const QString robotIp = targetIp.toString();
    // Queued because the handler deletes the robot and with it the connection that is emitting;
    // the delete has to wait until that call has returned. If the robot is deleted first, the
    // pending call is discarded along with its context object.
    connect(
        connection, &IConnection::connectionFailed, robot,
        [this, id, robotIp](const QString& message, IHandshaker::Error code) {
            onConnectionFailed(id, message, code, robotIp);
        },
        Qt::QueuedConnection);
    connection->handshaker()->start();
}

void RobotCreator::onConnectionSuccess(int id)
{
    ConnectedRobot* robot = m_pending.value(id);
    if (!robot)
        return;
    // Cuts every receiver of this connection's success signal, so a repeated success cannot
    // announce the robot twice.
    disconnect(robot->connection(), &IConnection::connectionSuccess, nullptr, nullptr);
    // Removed before the signal goes out: receivers no longer see the robot as pending, and a
    // later onRobotUndetected() will not delete a robot already handed on.
    m_pending.remove(id);
    emit robotConnected(robot);
}

void RobotCreator::onConnectionFailed(int id, const QString& message, IHandshaker::Error code, const QString& robotIp)
{
    // Taking the entry out first means the map holds no dangling pointer while the robot is
    // destroyed or the signal is handled.
    ConnectedRobot* robot = m_pending.take(id);
    delete robot;
    emit robotConnectionFailed(message, code, robotIp);
}

void RobotCreator::onRobotUndetected(int id)
{
    // Ids already handed on or already failed are not in the map, so their loss is ignored here.
    if (!m_pending.contains(id))
        return;
    delete m_pending.take(id);
    emit robotConnectionFailed(tr("Robot is no longer detected"), IHandshaker::DroneLost, QString());
}

} // namespace korv
