#pragma once

#include <firmwareupdater/firmwareupdater_export.h>

#include <QHostAddress>
#include <QObject>
#include <QString>

namespace korv {

class IUpdateManager;

/// Sends a firmware package to a drone and follows its flashing.
///
/// Carries the firmware update manager for its users (not owned, may be
/// null) and the drone's address and port (null and 0 until `setTarget`).
class FIRMWAREUPDATER_EXPORT IFirmwareUpdater : public QObject
{
    Q_OBJECT

public:
    IFirmwareUpdater(IUpdateManager* updateManager, QObject* parent = nullptr);
    ~IFirmwareUpdater() override;

    /// Starts sending the package; false (and no signal) when it cannot start.
    virtual bool send(const QString& filePath) = 0;
    /// Stops a running upload; false when none runs.
    virtual bool cancel() const = 0;
    /// True from a successful `send` until the update ends.
    virtual bool isRunning() const = 0;

    void setTarget(const QHostAddress& address, ushort port);
    QHostAddress targetAddress() const;
    ushort targetPort() const;
    IUpdateManager* updateManager() const;

signals:
    void progress(int currentStep, int totalSteps, QString topic, qulonglong progress, qulonglong total);
    void message(QString message);
    void started();
    void finished(bool success);

protected:
    void setUpdateManager(IUpdateManager* updateManager);

private:
    IUpdateManager* m_updateManager = nullptr;
    QHostAddress m_targetAddress;
    ushort m_targetPort = 0;
};

} // namespace korv
