#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <firmwareupdater/IFirmwareUpdater.h>
#include <robot/IRobot.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

/// The firmware update of one drone for QML: the download state of the
/// latest firmware (from the updater's update manager), the upload and
/// flashing progress, and whether the drone is up to date.
///
/// - The updater is held through a guarded pointer: once it is gone (a
///   stand-alone updater deletes itself after its upload) the model behaves
///   as one without updater: not flashing, no address, `flash` and
///   `flashDefault` do nothing, up to date.
/// - Without updater or update manager, downloading and readyToUpdate are
///   false and fileName and newVersion empty; without robot, updater or
///   update manager the drone counts as up to date.
/// - The robot and the update manager are not owned.
///
/// GUI thread only.
class LUMERISMODEL_EXPORT FirmwareUpdaterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool flashing READ flashing NOTIFY flashingChanged)
    Q_PROPERTY(QString updateTopic READ updateTopic NOTIFY updateTopicChanged)
    Q_PROPERTY(QString updateStep READ updateStep NOTIFY updateStepChanged)
    Q_PROPERTY(double updateProgress READ updateProgress NOTIFY updateProgressChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(bool readyToUpdate READ readyToUpdate NOTIFY readyToUpdateChanged)
    Q_PROPERTY(bool upToDate READ upToDate NOTIFY upToDateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString newVersion READ newVersion NOTIFY fileNameChanged)
    Q_PROPERTY(QString robotIp READ robotIp WRITE setRobotIp NOTIFY robotIpChanged)

public:
    /// The port of the drone's firmware service.
    static constexpr quint16 FirmwareServicePort = 8080;

    FirmwareUpdaterModel(IRobot* robot, IFirmwareUpdater* updater, QObject* parent = nullptr);
    ~FirmwareUpdaterModel() override;

    bool flashing() const;
    QString updateTopic() const;
    /// "current/total" of the flashing steps.
    QString updateStep() const;
    /// The fraction of the current step, 0 to 1.
    double updateProgress() const;
    bool downloading() const;
    bool readyToUpdate() const;
    /// True without robot, updater or update manager; otherwise
    /// `Veldra::isUpToDate` of the latest version and the drone's firmware.
    bool upToDate() const;
    QString fileName() const;
    QString newVersion() const;
    /// The updater's target address as text; empty without updater.
    QString robotIp() const;

    /// The updater (null once it is gone); not visible to QML.
    IFirmwareUpdater* updater() const;

    /// Targets the updater at the address and the firmware service's port,
    /// then emits `robotIpChanged` (also for the same address). Nothing
    /// without updater.
    void setRobotIp(const QString& ip);
    /// Each stores the value and emits its signal only on a change (a NaN
    /// progress always counts as a change).
    void setUpdateTopic(const QString& topic);
    void setUpdateStep(int currentStep, int totalSteps);
    void setUpdateProgress(double progress);

    /// Sends a firmware file to the drone; nothing without updater or for an
    /// empty name.
    Q_INVOKABLE void flash(const QString& fileName);
    /// Sends the downloaded firmware (the update manager's local file).
    Q_INVOKABLE void flashDefault();
    /// Stores the robot whose firmware `upToDate` compares; emits nothing.
    Q_INVOKABLE void setRobot(korv::IRobot* robot);

signals:
    void downloadingChanged();
    void flashingChanged();
    void readyToUpdateChanged();
    void updateTopicChanged();
    void updateProgressChanged();
    void updateStepChanged();
    void upToDateChanged();
    void fileNameChanged();
    void robotIpChanged();

protected slots:
    /// A flashing report: topic, step pair, and the step's fraction
    /// progress ÷ total (NaN for a total of 0).
    void onUpdateProgress(int currentStep, int totalSteps, QString topic, qulonglong progress, qulonglong total);

private:
    QPointer<IFirmwareUpdater> m_updater;
    IRobot* m_robot;
    QString m_updateTopic;
    int m_currentStep = 0;
    int m_totalSteps = 0;
    double m_updateProgress = 0.0;
};

} // namespace korv
