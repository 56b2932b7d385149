#pragma once

#include <robotlink/IRobotCreator.h>
#include <robotlink/robotlink_export.h>

class QNetworkAccessManager;

namespace korv {

class ICrashVaultDatabase;
class IFlightLogbookDatabase;
class IUpdateManager;
class NotificationCenter;
class TaskScheduler;

/// Builds, per detected drone, its UDP link, protocol connection and
/// handshaker, robot model, live feed, storages manager, firmware updater,
/// crash-dump manager and notifier, bundled in a `ConnectedRobot` that stays
/// pending while the handshake runs.
///
/// - The UDP link takes only datagrams whose sender is the drone's address
///   and port; any other sender is dropped.
/// - After a success the connected robot is handed on by `robotConnected`
///   (still a child of the creator); after a failure, or when the drone is
///   undetected while pending, it is deleted and `robotConnectionFailed`
///   reports the message, the code and the drone's address (empty when
///   undetected).
/// - Each firmware updater stays a child of the creator after its drone is
///   gone, until the creator is destroyed.
/// - The services given to the constructor and the setters are not owned.
class ROBOTLINK_EXPORT RobotCreator : public IRobotCreator
{
    Q_OBJECT
public:
    static constexpr uchar LocalEndpoint = 4;    // this application
    static constexpr uchar LoggerEndpoint = 6;   // the onboard logger
    static constexpr uchar AvionicsEndpoint = 2; // the avionics
    static constexpr int HandshakeTimeoutMs = 300000;
    static constexpr int StorageRefreshMs = 2000;
    static constexpr ushort FirmwarePort = 8080;

    RobotCreator(IUpdateManager* firmwareUpdateManager, QNetworkAccessManager* network, QObject* parent = nullptr);
    ~RobotCreator() override;

    const QMap<int, ConnectedRobot*>& pendingConnections() const override;
    ConnectedRobot* createRobot(int id, const QHostAddress& targetIp, ushort targetPort, uchar remoteEndpoint1,
                                uchar remoteEndpoint2, const QHostAddress& localIp, ushort localPort,
                                uchar localEndpoint) override;
    void onRobotDetected(int id, const QHostAddress& targetIp, ushort targetPort, const QHostAddress& localIp,
                         ushort localPort) override;
    void onRobotUndetected(int id) override;

    void setLogbookDatabase(IFlightLogbookDatabase* database) { m_logbookDatabase = database; }
    void setCrashDumpDatabase(ICrashVaultDatabase* database) { m_crashDumpDatabase = database; }
    void setNotificationCenter(NotificationCenter* center) { m_notificationCenter = center; }
    void setScheduler(TaskScheduler* scheduler) { m_scheduler = scheduler; }

    IFlightLogbookDatabase* logbookDatabase() const { return m_logbookDatabase; }
    ICrashVaultDatabase* crashDumpDatabase() const { return m_crashDumpDatabase; }
    NotificationCenter* notificationCenter() const { return m_notificationCenter; }
    TaskScheduler* scheduler() const { return m_scheduler; }

private:
    void onConnectionSuccess(int id);
    void onConnectionFailed(int id, const QString& message, IHandshaker::Error code, const QString& robotIp);

    QMap<int, ConnectedRobot*> m_pending;
    IFlightLogbookDatabase* m_logbookDatabase = nullptr;
    ICrashVaultDatabase* m_crashDumpDatabase = nullptr;
    QNetworkAccessManager* m_network;
    NotificationCenter* m_notificationCenter = nullptr;
    TaskScheduler* m_scheduler = nullptr;
    IUpdateManager* m_firmwareUpdateManager;
};

} // namespace korv
