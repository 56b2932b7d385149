#pragma once

#include <core/IFlightManager.h>
#include <core/core_export.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/Tasks.h>

#include <QFutureWatcher>
#include <QJsonObject>
#include <QPointer>

#include <functional>

namespace korv {

class FileManager;
class Robot;
class ICoreNotifier;
class TaskScheduler;

/// The flight manager: the one `IFlightManager`.
///
/// Every long step runs as a task of the scheduler (searches, opening and
/// conversion at priority 3 on the default queue; imports and deletions at
/// priority 2 on `ImportQueue`); work functions get copies only, and results
/// are handled on the main thread. Notifications are skipped while no
/// notifier is set, analytics events while no analytics client is set.
///
/// Loading: `loadFlights` reads the flight database on the thread pool, one
/// `FlightLoader` per stored flight; a stored flight whose file is missing or
/// does not read is reported through the notifier's `notifyFlightNotFound`
/// and not listed.
///
/// Importing and deleting found flights go through a new `FileManager` per
/// task, handed to the set-up callback (which gives it the storage roots of
/// the connected drones); an import of an older-model flight may also touch
/// the log and video folders of the last folder search. Files elsewhere are
/// never copied or deleted (see `FlightImporter`). A null descriptor is
/// skipped with a warning.
///
/// Opening builds the flight and reads its flight file; the drone model is
/// read from the flight log on the thread pool (task "open_flight"), the
/// reader chosen by the log's content (`detectFlightLogFormat`: a packet log
/// or an older model's log, whatever the file's name), and attached when the
/// task ends if the flight is still open. An open task that ends without a
/// drone model (aborted before it ran) notifies "Could not open flight".
/// Each opened flight is saved every 20000 ms, on every added map and when
/// it is closed, except a flight whose file failed to load: that one is
/// never saved over and gets no maps attached.
class CORE_EXPORT FlightManager : public IFlightManager
{
    Q_OBJECT

public:
    static constexpr int AutosaveIntervalMs = 20000;

    FlightManager(FlightDescriptorList* flightsToImport, FlightDescriptorList* flights, IFlightDatabase* database,
                  TaskScheduler* scheduler, CoreSettings* settings, QObject* parent = nullptr);
    ~FlightManager() override;

    UserManager* userManager() const override;
    void setUserManager(UserManager* userManager) override;
    void setAnalytics(AnalyticsApi* analytics) override;
    void waitForFlightsLoaded() override;
    bool addFlightDescriptor(FlightDescriptor* descriptor) override;
    bool addFlightsDescriptor(const QList<FlightDescriptor*>& descriptors) override;
    const IFlightDatabase* flightDatabase() const override;
    CoreSettings* coreSettings() const override;
    void findFlights(const ConnectedRobot* robot, bool listIdle) override;
    void findFlights(const QStringList& logPaths, const QStringList& videoPaths, bool force) override;
    void importFlight(FlightDescriptor* descriptor, const QString& importFolder, bool move,
                      bool importDebug) override;
    void deleteImportFlights(const QStringList& uuids) override;
    bool loadFlights() override;
    FlightDescriptorList* flightsToImport() const override;
    FlightDescriptorList* flights() const override;
    bool openFlight(FlightDescriptor* descriptor) override;
    bool openFlightByFile(const QString& path) override;
    void closeFlight(FlightDescriptor* descriptor) override;
    void closeAll() override;
    const QMap<QString, Flight*>& openFlights() const override;
    Flight* openedFlight(const QString& uuid) const override;
    bool relocateFlight(const QString& oldPath, const QString& newPath) override;

    /// Connects the notifier's `openFlight` and `forgetFlight`; a previous
    /// notifier is disconnected in both directions.
    void setNotifier(ICoreNotifier* notifier);
    void setSetupFileManagerCallback(std::function<void(FileManager*)> callback);
    bool removeFlightDescriptor(const FlightDescriptor* descriptor);
    bool openFlightByUid(const QString& uuid);
    /// Loads the flight file at path into the flight list (import state 3).
    bool loadFlight(FlightDescriptorData& data, const QString& path);
    /// Queues the conversion of a version-2 flight file, then opens it.
    void convertFlight(const QString& path);

    /// The analytics object of a flight ("flight_uuid", "flight_timestamp",
    /// "flight_duration", "number_of_flights_on_drone", "drone_id",
    /// "drone_fw", "drone_type", "drone_hours").
    static QJsonObject flightDetail(const FlightDescriptorData& data);

protected slots:
    void onFlightsFound(QList<korv::FlightDescriptorData> onFlightsFound);
    void onFlightImportFinished(korv::FlightDescriptorData flight, QString originalUid, korv::Tasks::Result result,
                                QString errorMessage, bool clean);
    void onFlightLoaded(korv::FlightDescriptorData flight);
    void loadingFinished();

private:
    void logEvent(const QString& event, const QJsonObject& values) const;
    void onOpenFinished(const QString& uuid, Robot* robot);
    /// Saves an opened flight unless its file failed to load.
    void saveOpened(Flight* flight, const char* why) const;
    void closeOpened(const QString& uuid);

    TaskScheduler* m_scheduler;
    CoreSettings* m_settings;
    IFlightDatabase* m_database;
    FlightDescriptorList* m_flights;
    FlightDescriptorList* m_flightsToImport;
    QPointer<AnalyticsApi> m_analytics;
    QPointer<ICoreNotifier> m_notifier;
    QPointer<UserManager> m_userManager;
    QStringList m_logPaths;
    QStringList m_videoPaths;
    QMap<QString, Flight*> m_openFlights;
    QList<FlightDescriptorData> m_loadedFlights;
    QFutureWatcher<bool> m_loadingWatcher;
    std::function<void(FileManager*)> m_setupFileManager;
};

} // namespace korv
