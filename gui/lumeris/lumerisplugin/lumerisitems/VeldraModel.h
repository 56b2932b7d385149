#pragma once

#include "StartupPopupModel.h"
#include "TaskSchedulerModel.h"
#include "UserLoginModel.h"

#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/FlightListModel.h>
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightOpenModel.h>
#include <lumerismodel/RobotListModel.h>
#include <lumerismodel/Tarvo2FlightImporterModel.h>
#include <lumerismodel/Tarvo3FlightImporterModel.h>

#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>
#include <viomapping/MappingTypes.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace korv {

class Flight;
class IVeldra;

/// The root object of the user interface: its one door to the central
/// object.
///
/// It owns the flight library, the opened-flight list and, with a central
/// object, the task scheduler model and the start-up popup model; it relays
/// the core's signals to QML and creates on request the models that need
/// the core's services, each owned by the parent QML passes. Without a
/// central object it is inert: empty lists, null create results, false, 0
/// or empty answers, and no signal. Main thread only.
class VeldraModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::FlightOpenModel* flights READ flights CONSTANT)
    Q_PROPERTY(korv::FlightListModel* flightsOpened READ flightsOpened CONSTANT)
    Q_PROPERTY(korv::TaskSchedulerModel* tasks READ tasks CONSTANT)
    Q_PROPERTY(korv::StartupPopupModel* popup READ popup CONSTANT)
    Q_PROPERTY(korv::EnvForMapping::EnvForMappingState mappingEnvSate READ mappingEnvSate NOTIFY
                   mappingEnvStateChanged)
    Q_PROPERTY(QString currentWindowsVersion READ currentWindowsVersion CONSTANT)
    Q_PROPERTY(int robotsCount READ robotsCount NOTIFY robotsCountChanged)
    Q_PROPERTY(bool hasPendingUpdates READ hasPendingUpdates NOTIFY updateChanged)
    Q_PROPERTY(QStringList releaseNotes READ releaseNotes NOTIFY updateChanged)
    Q_PROPERTY(QString newVersion READ newVersion NOTIFY updateChanged)

public:
    /// Over the central object published by `VeldraProvider` (the
    /// constructor QML uses).
    explicit VeldraModel(QObject* parent = nullptr);
    VeldraModel(IVeldra* veldra, QObject* parent);
    ~VeldraModel() override;

    FlightOpenModel* flights() const { return m_flights; }
    FlightListModel* flightsOpened() const { return m_flightsOpened; }
    TaskSchedulerModel* tasks() const { return m_tasks; }
    StartupPopupModel* popup() const { return m_popup; }
    QString currentWindowsVersion() const;
    int robotsCount() const;
    bool hasPendingUpdates() const;
    QStringList releaseNotes() const;
    QString newVersion() const;

    Q_INVOKABLE korv::Tarvo2FlightImporterModel* createTarvo2ImporterModel(QObject* parent);
    Q_INVOKABLE korv::Tarvo3FlightImporterModel* createTarvo3ImporterModel(QObject* parent);
    Q_INVOKABLE korv::NotificationListModel* createNotifyModel(QObject* parent);
    Q_INVOKABLE korv::NotificationHistoryModel* createNotificationsHistoryModel(QObject* parent);
    /// Opens the flight file at this local path.
    Q_INVOKABLE void openFlight(const QString& flight);
    /// Maps the part [startTime, stopTime] (seconds) of the opened flight
    /// `flightId`; a flight that is not open is passed on as null.
    Q_INVOKABLE void mapFlight(const QString& flightId, int startTime, int stopTime, int quality, bool calibrate,
                               bool useCalibrationFile);
    Q_INVOKABLE bool automaticEnvironmentSetupAvailable() const;
    Q_INVOKABLE korv::EnvForMapping::EnvForMappingState mappingEnvSate() const;
    Q_INVOKABLE bool setupEnvironmentForMapping();
    /// Restarts the computer at once ("shutdown /r /f /t 0") and waits for
    /// the command to return.
    Q_INVOKABLE void rebootComputer();
    Q_INVOKABLE korv::UserLoginModel* createUserLogin(QObject* parent);
    Q_INVOKABLE korv::RobotListModel* createRobotListModel(QObject* parent);
    Q_INVOKABLE void exportLidarData(korv::FlightModel* model, const QString& path);
    /// Downloads the application update.
    Q_INVOKABLE void update();
    Q_INVOKABLE bool isOpen(korv::FlightDescriptorModel* model) const;
    /// Closes every open flight, each saved first; true when none is left
    /// open (one that cannot be saved stays, and the notifier says why).
    /// The main window calls it as it closes, and stays while it is false.
    Q_INVOKABLE bool closeFlights();
    Q_INVOKABLE void relocateFlight(const QString& oldEkvoPath, const QString& newEkvoPath);

Q_SIGNALS:
    void flightAlreadyOpened(QString uid);
    void flightOpened(QString uid);
    void flightClicked(korv::FlightDescriptorModel* model);
    void mappingEnvStateChanged(korv::EnvForMapping::EnvForMappingState state);
    /// The core did not find a flight file: the relocation dialog opens in
    /// `initialFolder`, the nearest folder of the path that still exists.
    void askRelocateFlight(QString ekvoPath, QString ekvoFileName, QUrl initialFolder);
    void robotsCountChanged();
    void incompatibleRobotDetected(QString robotIp);
    void robotNotUpToDateConnected(int id, QString robotVersion, QString latestVersion);
    /// The application update manager finished a check.
    void updateChanged();
    void robotRemoved(int id);

protected Q_SLOTS:
    void onFlightAlreadyOpened(const korv::Flight* flight);
    void onFlightOpened(korv::Flight* flight);
    void onFlightClosed(const korv::Flight* flight);
    void onMappingEnvStateChanged(korv::EnvForMapping::EnvForMappingState state);

private:
    void bind();

    IVeldra* m_veldra;
    FlightOpenModel* m_flights;
    TaskSchedulerModel* m_tasks = nullptr;
    FlightListModel* m_flightsOpened;
    StartupPopupModel* m_popup = nullptr;
};

} // namespace korv
