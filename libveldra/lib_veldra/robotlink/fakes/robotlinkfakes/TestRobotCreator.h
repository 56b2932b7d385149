#pragma once

#include <robotlinkfakes/robotlinkfakes_export.h>

#include <robotlink/IRobotCreator.h>

#include <QTemporaryDir>

namespace korv {

class IFlightLogbookDatabase;

/// A robot creator without a network link. On each detection, by its knobs:
/// - pending (`setKeepConnectionPending(true)`, which wins): the id is
///   recorded in `pendingConnections` with a null robot, nothing else;
/// - success (the default): a real ConnectedRobot is built by `createRobot`
///   and reported by `robotConnected` (it is not recorded as pending);
/// - failure (`setSucceedToConnect(false)`): `robotConnectionFailed("FAILED",
///   -1, <local address text>)`; -1 is not the incompatible-drone code.
///
/// A built robot has a real connection (no transport, no handshaker, no
/// handshake), a real robot model, a live feed over both with the logbook
/// database set at that moment (null allowed: the feed then skips its
/// database steps with a warning), and storages whose three roots are one
/// temporary folder of the creator (shared by all its robots, removed with
/// the creator). No firmware updater, crash-dump import or notifier. The
/// feed asks for the logbook at once; nothing answers unless the test
/// carries the connection's bytes to a drone. The addresses and ports are
/// not used. Built robots start as the creator's children.
class ROBOTLINKFAKES_EXPORT TestRobotCreator : public IRobotCreator
{
    Q_OBJECT

public:
    explicit TestRobotCreator(QObject* parent);
    TestRobotCreator();
    ~TestRobotCreator() override;

    const QMap<int, ConnectedRobot*>& pendingConnections() const override;
    ConnectedRobot* createRobot(int id, const QHostAddress& targetIp, ushort targetPort, uchar remoteEndpoint1,
                                uchar remoteEndpoint2, const QHostAddress& localIp, ushort localPort,
                                uchar localEndpoint) override;
    void onRobotDetected(int id, const QHostAddress& targetIp, ushort targetPort, const QHostAddress& localIp,
                         ushort localPort) override;
    /// Forgets a pending id (the entry only); reports no failure.
    void onRobotUndetected(int id) override;

    void setSucceedToConnect(bool succeed);
    void setKeepConnectionPending(bool keepPending);
    /// Reaches only the robots built afterwards; not owned.
    void setLogbookDatabase(IFlightLogbookDatabase* database);

signals:
    void robotDetectedCalled();
    void robotUndetectedCalled();

protected:
    TestRobotCreator(QObjectPrivate& dd, QObject* parent);

private:
    QTemporaryDir m_temporaryDir;
    IFlightLogbookDatabase* m_logbookDatabase = nullptr;
    QMap<int, ConnectedRobot*> m_pendingRobots;
    bool m_succeedToConnect = true;
    bool m_keepConnectionPending = false;
};

} // namespace korv
