#pragma once

#include <core/IFlightManager.h>
#include <core/core_export.h>

#include <mission/FlightFile.h>
#include <robot/FlightDescriptorData.h>
#include <tasks/Tasks.h>

#include <QFutureWatcher>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korv {

class FileManager;
class Robot;
class RobotManager;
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
/// `FlightLoader` per stored flight, the newest flights first; the flights
/// read are listed part by part (the first part small), so the library shows
/// its newest flights before the rest are read. A stored flight whose file
/// is missing or does not read is reported through the notifier's
/// `notifyFlightNotFound` and not listed. While the reading is held
/// (`holdLibraryReading`), the run lists the first part and waits to read
/// the rest until it is released, or for at most the hold's limit.
///
/// The flight library (`IFlightDatabase`) is only used off the GUI thread:
/// loading it at start, storing imported flights, forgetting, relocating and
/// adding flights opened by their file all run on the thread pool; a write
/// that fails fails its task with the library's reason. Besides the
/// import's own task, writes are tasks on `LibraryQueue` ("forget_flight",
/// "store_flight", "relocate_flight", and the silent "store_last_opened":
/// each open keeps its time in the library, whose later time the next start
/// lists, as `FlightLoader` says). At start, the partial copies that
/// interrupted imports left in the import folder are removed, and the whole
/// flights of the import folder that the library does not list (an import
/// interrupted before its row was stored) are stored and listed.
///
/// Importing and deleting found flights go through a new `FileManager` per
/// task, handed to the set-up callback (which gives it the storage roots of
/// the connected drones); for older-model flights both may also touch the
/// log and video folders of the last folder search. Files elsewhere are
/// never copied or deleted (see `FlightImporter`). An import stores the
/// flight in the library before the drone's files are removed; a flight the
/// library already lists is never imported over (reported as "Flight not
/// imported", with the reason, and with delete its drone copy goes once the
/// library's copy is found whole). A deletion drops from the list only the
/// flights whose files were all deleted; the others are reported with the
/// reason and stay. A search that finds a listed flight whose data changed
/// (its files as the folders now hold them) replaces its entry, unless it is
/// being imported. A null descriptor is skipped with a warning.
///
/// Opening reads the flight file once, on the thread pool (its objects are
/// made there and handed to the main thread), while the caller waits with
/// the event loop turning (user input waits; painting, timers and replies
/// go on; quitting ends the wait and the open). The file of an open flight
/// is never read again: `openFlightByFile` on it (by any path that leads to
/// it: a link, a hard link, another mount; the file is known by its device
/// and inode) shows the open flight (`flightAlreadyOpened`), so edits not
/// yet saved stay. The file is the one its path leads to now, and each
/// state it had while open, as read and as each save left it, while
/// unchanged (device, inode, size and modification time): a save replaces
/// the file, so a hard link made before it leads to the file it replaced.
/// Before another flight file is read, the open flights are saved. A path
/// where no file is (or a link to nothing) is told through the notifier's
/// `notifyFlightFileNotFound`. A file whose uuid is that of an
/// open flight that cannot be saved is not opened: the open flight stays
/// and is shown. A file whose flight the list holds from another file takes
/// its place in the list and the library (the open flight of its uuid is
/// closed first), and the notifier's `notifyFlightFileReplaced` tells which
/// file the library now lists and which it left. A file whose flight would
/// take more memory than allowed
/// (`FlightFileEnvelope::MaxContentMemory`) is refused before anything is
/// built: a warning with the reason, "Could not open flight" with the
/// reason, no flight; so is a file whose flight descriptor does not read.
/// Then the flight is built; the drone model is
/// read from the flight log on the thread pool (task "open_flight"), the
/// reader chosen by the log's content (`detectFlightLogFormat`: a packet log
/// or an older model's log, whatever the file's name), and attached when the
/// task ends if the flight is still open; the task fails with the reason
/// when the log cannot be read. An open task that ends without a drone model
/// (aborted before it ran) notifies "Could not open flight".
/// Each opened flight is saved every 20000 ms, on every added map, before
/// another flight file is read and when it is closed; each of these saves
/// writes nothing unless the user changed the flight since it was read or
/// last saved (as below: what the program adds as it opens, the drone's
/// log and the pictures the program takes again are no change). What the
/// user can change of the flight (`FlightFile::editableContents`) is told
/// as its file is read, on the reading's thread, and what the program adds
/// is taken into it (`FlightFile::takeProgramChange`): opening a flight
/// never describes it whole on the main thread. A save that finds the file
/// changed on disk since it was read or saved (device, inode, size or
/// modification time; another program wrote it, or took it away) leaves it
/// as it is: the flight is written to a new file beside it
/// (`FlightFile::saveFlightBeside`) and saved there from then on, and the
/// notifier's `notifyFlightFileChanged` names both (a warning in the log as
/// well). A flight whose file failed to load is told through the
/// notifier's `notifyFlightNotLoaded` as it opens; it is never saved over
/// (each save fails, with that reason) and gets no maps attached. Its close
/// saves nothing and closes it, unless the user changed it since it opened
/// (what its file would keep of it, `FlightFile::editableContents`, or its
/// descriptor; what the drone's log brings is no change): that close fails
/// as a save does, below. An open flight whose row leaves the flights list
/// keeps its descriptor (it becomes the flight's child), is saved to its
/// file and closes as before; one whose descriptor is gone otherwise is
/// not saved, and its saves fail with that reason. A save
/// that fails leaves the file as it was and is told through the notifier's
/// `notifyFlightNotSaved` with the reason (once while the saves go on
/// failing); a close whose save fails leaves the flight open, until it is
/// closed again and saved, or closed without saving from that notification,
/// when the user changed the flight since it opened (as above: the drone's
/// log and the pictures the program takes again are no change); otherwise
/// the flight closes unsaved, the reason logged and nothing told.
class CORE_EXPORT FlightManager : public IFlightManager
{
    Q_OBJECT

public:
    static constexpr int AutosaveIntervalMs = 20000;
    /// How many of the library's flights, the latest, are listed before the
    /// others: enough to fill the shown library's first screen.
    static constexpr qsizetype FirstListedPart = 64;
    /// The scheduler queue of the flight library's writes besides imports.
    static const QString LibraryQueue;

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
    /// Holds the library's loading after its first part until
    /// `releaseLibraryReading` (or `waitForFlightsLoaded`), for at most
    /// `limit`: the program holds it while its window draws its first
    /// screen, which the rest's reading would slow down.
    void holdLibraryReading(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    void releaseLibraryReading();
    FlightDescriptorList* flightsToImport() const override;
    FlightDescriptorList* flights() const override;
    bool openFlight(FlightDescriptor* descriptor) override;
    bool openFlightByFile(const QString& path) override;
    /// Saves the flight when the user changed it, and closes it; one that
    /// cannot be saved stays open, and the notifier tells why.
    void closeFlight(FlightDescriptor* descriptor) override;
    /// Closes every open flight as `closeFlight` does.
    void closeAll() override;
    /// Closes, without saving, an open flight whose close was refused
    /// because it could not be saved (the notifier's
    /// `closeFlightWithoutSaving`); nothing for any other flight.
    void closeFlightWithoutSaving(const QString& uuid);
    const QMap<QString, Flight*>& openFlights() const override;
    Flight* openedFlight(const QString& uuid) const override;
    /// Reads the new file and moves the library's entry to it off the GUI
    /// thread (task "relocate_flight"); the flight is listed once both
    /// succeeded. False when no path is given.
    bool relocateFlight(const QString& oldPath, const QString& newPath) override;
    void forgetFlight(const QString& flightFilePath) override;

    /// Connects the notifier's `openFlight` and `forgetFlight`; a previous
    /// notifier is disconnected in both directions.
    void setNotifier(ICoreNotifier* notifier);
    void setSetupFileManagerCallback(std::function<void(FileManager*)> callback);
    /// The program's file manager set-up: hands each file manager to the
    /// storages of every drone connected through the robot manager.
    static std::function<void(FileManager*)> connectedDronesSetup(const RobotManager* robots);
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
    /// One state of a file: what a path must lead to, unchanged, to be it.
    struct FileVersion
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileVersion& other) const;
        bool sameFile(const FileVersion& other) const;
    };
    /// What the manager keeps of an open flight besides the flight.
    struct OpenState
    {
        /// The states its file had while open: as read, then as each save
        /// left it (and those of the file it is saved to instead, below). A
        /// save replaces the file, so a hard link made before it keeps the
        /// state before.
        QList<FileVersion> versions;
        /// Where it is saved: its flight file (empty), or the file a save
        /// wrote beside it once the flight file had changed on disk.
        QString file;
        /// That file as it was read or last saved; none when nothing was
        /// there.
        std::optional<FileVersion> known;
        /// What the user can change of it as it opened (or as the program
        /// alone changed it since).
        QJsonObject unedited;
        FlightDescriptorData uneditedDescriptor;
        /// The same as its file holds it: as read or last saved (or as the
        /// program alone changed it since).
        QJsonObject saved;
        FlightDescriptorData savedDescriptor;
    };

    /// Lists the first of the parts read (all of them when `all`).
    void listReadParts(bool all);
    void logEvent(const QString& event, const QJsonObject& values) const;
    /// A file manager for work on these found flights.
    QSharedPointer<FileManager> fileManagerFor(const QList<FlightDescriptorData>& flights) const;
    /// The flights list's descriptor of an imported flight, made when the
    /// list does not hold it yet.
    FlightDescriptor* listImported(const FlightDescriptorData& flight);
    void onFlightAlreadyImported(const FlightDescriptorData& flight, const QString& originalUid,
                                 const QString& message, bool clean);
    /// Queues a write of the flight library on `LibraryQueue` (a silent
    /// task when `silent`).
    void writeLibrary(const QString& title, const QString& id, const std::function<bool(IFlightDatabase&)>& write,
                      bool silent = false);
    /// When the flight is open: warns, emits `flightAlreadyOpened`, true.
    bool alreadyOpen(const QString& uuid);
    /// The open flight whose flight file `path` is (links resolved), or null.
    Flight* flightOfFile(const QString& path) const;
    /// Whether the user changed the open flight since it was opened.
    bool editedSinceOpening(const QString& uuid, const Flight& flight) const;
    /// Whether the user changed the open flight since it was read or last
    /// saved: otherwise its file holds it already.
    bool editedSinceSaved(const QString& uuid, const Flight& flight) const;
    /// Runs `change`, a change the program itself makes to the open flight:
    /// a flight the user had not changed counts as unchanged after it.
    void changeUnedited(const QString& uuid, Flight& flight, const std::function<void()>& change);
    /// Reads the flight file on the thread pool while the event loop turns
    /// (user input waits); false when the program quits first.
    bool readFlightFile(const QString& path, FlightFile::Reading& reading);
    /// Opens the flight from what was read of its file.
    bool openRead(FlightDescriptor* descriptor, FlightFile::Reading& reading);
    void onOpenFinished(const QString& uuid, Robot* robot);
    /// Saves an opened flight that the user changed since it was read or
    /// last saved (true otherwise, nothing written); a failure is told
    /// (`tellNotSaved`).
    bool saveOpened(Flight* flight, const char* why);
    /// Saves an opened flight to its file, or beside it when the file
    /// changed on disk (told); one whose file failed to load fails, the
    /// reason of a failure in `error`, not told.
    bool saveFile(Flight* flight, const QString& uuid, QString* error);
    /// Logs a failed save and tells it through the notifier: always when
    /// `closing`, otherwise once while the saves go on failing.
    void tellNotSaved(const Flight* flight, const QString& uuid, const char* why, const QString& error, bool closing);
    /// Closes the open flight, saved unless not `save` or unchanged since
    /// it was read or saved; one that cannot be saved stays open (false)
    /// when the user changed it since it opened, and closes unsaved
    /// otherwise.
    bool closeOpened(const QString& uuid, bool save = true);
    /// What the file at the path (links followed) is now, or none when
    /// nothing is there.
    static std::optional<FileVersion> versionOf(const QString& path);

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
    QHash<QString, OpenState> m_openStates;
    /// The flights, and flight files, being read to be opened.
    QSet<QString> m_opening;
    QSet<QString> m_openingFiles;
    /// The open flights whose last save failed, and those of them whose
    /// close was refused for it.
    QSet<QString> m_saveFailing;
    QSet<QString> m_closeRefused;
    QList<FlightDescriptorData> m_loadedFlights;
    QFutureWatcher<bool> m_loadingWatcher;
    /// From the start of the library's loading run to the watcher's report
    /// of its end: flights loaded otherwise meanwhile wait for it.
    bool m_loadingRun = false;
    /// The parts of the library read and not listed yet, listed one per turn
    /// of the event loop so the window draws between them.
    QList<QList<FlightDescriptorData>> m_readParts;
    QTimer m_partListing;
    struct ReadingHold;
    std::shared_ptr<ReadingHold> m_readingHold;
    std::function<void(FileManager*)> m_setupFileManager;
};

} // namespace korv
