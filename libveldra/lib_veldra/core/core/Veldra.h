#pragma once

#include <core/IVeldra.h>
#include <core/core_export.h>

#include <tasks/Tasks.h>
#include <viomapping/VioMapFiles.h>

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QString>

class QNetworkAccessManager;

namespace korv {

class ConnectedRobot;
class ICoreNotifier;

/// The central object: the one `IVeldra`.
///
/// It hands out the services it was given and reacts by itself to
/// - the core settings: the measurement system and the radiation display
///   units (µSv/h and µSv, or mrem/h and mrem) follow them at once, and so
///   does whether the analytics client records;
/// - the drones: a connecting drone is checked against the latest firmware
///   (`robotNotUpToDateConnected`, only while the firmware update manager
///   holds the module, and again for every listed drone when it comes to
///   hold it) and its flights are searched once it is import-ready, again on
///   every later `flightImportReady`; a drone that goes is announced by
///   `robotRemoved`;
/// - the opened flights: from `flightOpened` to `flightClosed`, a flight's
///   request signals reach the export and mapping operations, once each;
/// - the user manager: logging out closes every opened flight;
/// - the scheduler: every task with an identifier is reported to the
///   analytics client (a `TaskAnalytics` made as the task's child) while one
///   is set.
///
/// Every collaborator but the flight manager may be missing; the step that
/// needs it then does nothing. Setters may be called again: the previous
/// object's connections are removed first. Nothing here is owned except by
/// Qt parenthood. Main thread only.
class CORE_EXPORT Veldra : public IVeldra
{
    Q_OBJECT

public:
    Veldra(IFlightManager* flightManager, TaskScheduler* scheduler, CoreSettings* settings,
           NotificationCenter* notificationCenter, QNetworkAccessManager* networkAccessManager,
           QObject* parent = nullptr);
    ~Veldra() override;

    TaskScheduler* tasks() const override;
    NotificationCenter* notifications() const override;
    CoreSettings* coreSettings() const override;
    UserManager* userManager() const override;
    void setUserManager(UserManager* manager) override;
    IFlightManager* flightManager() const override;
    RobotManager* robotManager() const override;
    void setRobotManager(RobotManager* manager) override;
    IUpdateManager* updateManager() const override;
    void setUpdateManager(IUpdateManager* manager) override;
    AnalyticsApi* analytics() const override;
    void setAnalytics(AnalyticsApi* api) override;
    IFlightMapperFactory* flightMapperFactory() const override;
    bool automaticEnvironmentSetupAvailable() const override;
    EnvForMapping::EnvForMappingState environmentMappingState() override;
    bool setupEnvironmentForMapping() override;
    bool mapFlightWhole(FlightDescriptor* descriptor) override;
    bool mapOpenFlightPart(Flight* flight, const Time& start, const Time& end, int quality, bool calibrate,
                           bool useCalibrationFile) override;
    /// The report of the flight as it is now (`DocxReportWriter`). Pictures
    /// still on their way are waited for first, the task's progress counting
    /// them; its success names the points shown without a picture.
    void createDocxReport(Flight* flight, const QString& path) override;
    void exportFilteredPoints(Flight* flight, const QString& path,
                              const std::function<bool(ColoredDataPoint&, bool)>& filter) override;
    bool exportFrames(Flight* flight, const FrameExportRange& range, const QDir& folder,
                      const Pix4dProjectOptions& options) override;
    /// The pictures of the enabled points, drawn as shown, into the folder
    /// (`PoiExportWorker`). Pictures still on their way are waited for first,
    /// the task's progress counting them; points without a picture are left
    /// out and named in the task's success. Only a picture that cannot be
    /// written fails the export, which then leaves the folder as it was.
    bool exportPointsOfInterest(Flight* flight, const QString& folder) override;
    bool exportLidarData(Flight* flight, const QString& folder) override;

    /// Relays the notifier's `openReadableFile` as `askOpenFile` and its
    /// `relocateFlight` as `askRelocateFlight`.
    void setNotifier(ICoreNotifier* notifier);
    ICoreNotifier* notifier() const override;
    /// Stores the factory; nothing else.
    void setFlightMapperFactory(IFlightMapperFactory* factory);
    /// The drone-firmware update manager the firmware check reads.
    void setRobotUpdateManager(IUpdateManager* manager);
    /// The template that `createDocxReport` fills.
    void setReportTemplateFile(const QString& path);
    QString reportTemplateFile() const;
    /// Logs the event while an analytics client is set; nothing otherwise.
    void logAnalytics(const QString& event, const QJsonObject& values);
    /// Whether an update of the mapping back end was started in this process
    /// and has not failed.
    bool isMappingEngineUpdated() const;

    void exportRadValues(Flight* flight, const QString& path);
    bool mapOpenFlightWhole(Flight* flight);
    bool mapClosedFlightWhole(FlightDescriptor* descriptor);

    /// Whether a drone running `currentVersion` is up to date against
    /// `latestVersion`. Release versions ("2023.10", "2024.01.3": four
    /// digits, a point, two digits, then anything) beat any other text; two
    /// release versions, or two other texts, are compared as plain texts
    /// (so "2023.10.10" is older than "2023.10.9"). Empty texts are not
    /// release versions and are the smallest text.
    static bool isUpToDate(const QString& latestVersion, const QString& currentVersion);

protected slots:
    void onTemporaryMapAvailable(QString uuid, QDir baseDir, QList<korv::VioMapFiles> mapFiles);
    void onMappingFinished(QString uuid, korv::Tasks::Result result, QString details, QString mapFolderPath);
    void onMeasurementSystemChanged();
    void onRadiationUnitChanged();
    void onAnalyticsSettingsChanged();
    void onFlightOpened(korv::Flight* flight);
    void onFlightClosed(korv::Flight* flight);
    void onRobotUpdateManagerStateChanged();
    void onRobotAdded(const korv::ConnectedRobot* robot);
    void onRobotRemoved(const korv::ConnectedRobot* robot);
    void onAboutToAddTask(korv::TaskPtr task);

private:
    // Closes the open flights before a logout, each saved: false (the logout
    // waits) when one could not be saved and stays open.
    bool closeFlightsForLogout();

    TaskScheduler* m_scheduler;
    CoreSettings* m_settings;
    NotificationCenter* m_notificationCenter;
    ICoreNotifier* m_notifier = nullptr;
    UserManager* m_userManager = nullptr;
    // A logout waits for the flights that could not be saved to be closed.
    bool m_logoutWaiting = false;
    IFlightManager* m_flightManager;
    AnalyticsApi* m_analytics = nullptr;
    IFlightMapperFactory* m_mapperFactory = nullptr;
    QNetworkAccessManager* m_networkAccessManager;
    RobotManager* m_robotManager = nullptr;
    IUpdateManager* m_robotUpdateManager = nullptr;
    IUpdateManager* m_updateManager = nullptr;
    bool m_mappingEngineUpdated = false;
    QString m_reportTemplateFile;
};

} // namespace korv
