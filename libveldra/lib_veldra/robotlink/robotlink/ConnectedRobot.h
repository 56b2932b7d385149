#pragma once

#include <robotlink/robotlink_export.h>

#include <QObject>

namespace korv {

class ICrashVaultManager;
class IConnection;
class IFirmwareUpdater;
class IRobot;
class IRobotStoragesManager;
class RobotDataFeed;
class RobotNotifier;

/// One connected drone: its robot model, protocol connection, live feed,
/// storages manager, firmware updater, crash-dump manager and notifier.
///
/// The connected robot follows the drone's readiness in a six-flag
/// `ConnectionState` (`connectionStateChanged` once per change) and emits
/// `flightImportReady` each time the storages become ready or the logbook
/// complete while the other already holds; that starts the crash-dump
/// import. Any part may be null; the wiring skips it. The constructor takes
/// no ownership (the creator re-parents the parts).
class ROBOTLINK_EXPORT ConnectedRobot : public QObject
{
    Q_OBJECT
public:
    struct ConnectionState
    {
        bool handshakeSuccessful = false;
        bool logbookDownloaded = false;
        bool cameraReady = false;
        bool avionicsReady = false;
        bool obcReady = false;
        bool obcLoginFailed = false;

        bool operator==(const ConnectionState& other) const;
        bool operator!=(const ConnectionState& other) const { return !(*this == other); }
    };

    ConnectedRobot(int id, IRobot* robot, IConnection* connection, RobotDataFeed* feed,
                   IRobotStoragesManager* storages, IFirmwareUpdater* updater, ICrashVaultManager* crashDumpManager,
                   RobotNotifier* notifier, QObject* parent = nullptr);
    ~ConnectedRobot() override;

    int id() const { return m_id; }
    const IRobot* robot() const { return m_robot; }
    IRobot* editRobot() { return m_robot; }
    IConnection* connection() const { return m_connection; }
    RobotDataFeed* feed() const { return m_feed; }
    IRobotStoragesManager* storages() const { return m_storages; }
    IFirmwareUpdater* updater() const { return m_updater; }
    ICrashVaultManager* crashDumpManager() const { return m_crashDumpManager; }
    RobotNotifier* notifier() const { return m_notifier; }
    const ConnectionState& connectionState() const { return m_connectionState; }
    bool isFlightImportReady() const;

Q_SIGNALS:
    void flightImportReady();
    void connectionStateChanged();

protected Q_SLOTS:
    void checkFlightImportReady();
    void checkConnectionState();

private:
    int m_id;
    IRobot* m_robot;
    IConnection* m_connection;
    RobotDataFeed* m_feed;
    IRobotStoragesManager* m_storages;
    IFirmwareUpdater* m_updater;
    ICrashVaultManager* m_crashDumpManager;
    RobotNotifier* m_notifier;
    ConnectionState m_connectionState;
};

} // namespace korv
