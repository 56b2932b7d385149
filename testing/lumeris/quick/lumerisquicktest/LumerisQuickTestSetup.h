#pragma once

// The shared world of the Lumeris screen tests.
//
// VELDRA_QUICK_TEST_MAIN(name, LumerisQuickTestSetup) builds, before the
// first test, a real `Veldra` from the real core and `mission` on a
// temporary folder: a flight database (SQLite), the flight manager, the core
// settings, a notification centre with the core notifier, a running task
// scheduler, drones through the test detector and a creator whose drones
// carry a `TestFirmwareUpdater`, scripted update managers for the
// application and the drones' firmware, a user manager over
// `TestUserLoginClient` (or `LocalLoginClient`), the test mapper factory.
// It publishes the object through `VeldraProvider` (so a `VeldraModel` made
// in QML sees it), points QSettings (Qt Labs Settings included) at a
// temporary folder, puts the fake "shutdown" first on PATH and takes the
// http, https, file and mailto addresses that the screens open in the system
// browser (`openedUrls`), so no test starts a program of the desktop. It
// sets QML_XHR_ALLOW_FILE_READ, as the program does, so the screens can read
// their resources' texts with XMLHttpRequest.
//
// Each test's engine gets `eventRecorder` and `screenshots`
// (installQuickTestSupport), the context property `lumerisTest`, a
// LumerisTestWorld, and the root-context properties the program publishes:
// "qtversion", "applicationversion" (at first "1.0.0"; see
// setApplicationVersion) and "applicationversionshort". The host document of the pages (the application view's
// contract: `stacklayout`, `pageslayout`, `addPage`, `removePage`,
// `pushPageOnTop`, `clearTopPages`, `window` with `veldramodel`,
// `isFullScreen` and `createPopup`) is "qrc:/lumeristest/TestApplicationView.qml".

#include <veldraquicktest/QuickTestSupport.h>

#include <core/CoreSettings.h>
#include <core/UserManager.h>

#include <QObject>
#include <QQmlEngine>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace korv {

namespace quicktest {

struct World;

/// What a screen test can do to the world (`lumerisTest` in QML).
class LumerisTestWorld : public QObject
{
    Q_OBJECT
    /// The temporary folder holding everything the world writes.
    Q_PROPERTY(QString rootFolder READ rootFolder CONSTANT)
    /// The real core settings of the central object.
    Q_PROPERTY(korv::CoreSettings* coreSettings READ coreSettings CONSTANT)
    /// The user manager the central object holds now (see useLocalLogin).
    Q_PROPERTY(korv::UserManager* userManager READ userManager NOTIFY userManagerChanged)
    /// The password TestUserLoginClient accepts (its name is "jane.doe").
    Q_PROPERTY(QString testPassword READ testPassword CONSTANT)
    Q_PROPERTY(QString testUserName READ testUserName CONSTANT)

public:
    explicit LumerisTestWorld(QObject* parent = nullptr);
    ~LumerisTestWorld() override;

    bool isValid() const;
    QString rootFolder() const;
    CoreSettings* coreSettings() const;
    UserManager* userManager() const;
    QString testPassword() const;
    QString testUserName() const;

    /// Writes `count` more openable flights (flight file, log, video) under
    /// the root folder, stores them in the database and lists them in the
    /// flight manager at once. Answers their uuids (empty on failure).
    Q_INVOKABLE QStringList writeFlights(int count);
    /// Writes one more openable flight with real media and lists it like
    /// `writeFlights`: a video of `videoSeconds` made by ffmpeg (its test
    /// pattern, 320 x 180, 30 frames per second, so each frame differs), the
    /// packet log written by the protocol runtime's logger, and a map folder
    /// "maps/run1" beside the flight file whose cloud "cloud.pcd" PCL wrote
    /// from `points` ([x, y, z] lists), named in the flight file as the map
    /// "run1"; with `radiation`, the flight says it holds radiation data.
    /// Answers its uuid (empty on failure).
    Q_INVOKABLE QString writeMappedFlight(double videoSeconds, const QVariantList& points, bool radiation = false);
    /// The uuids of every flight written so far, in order.
    Q_INVOKABLE QStringList flightUuids() const;
    /// The path of a written flight's ".ekvo" file.
    Q_INVOKABLE QString flightFile(const QString& uuid) const;
    /// Closes every opened flight.
    Q_INVOKABLE void closeAllFlights();

    /// Connects drone `id` (a Tarvo 3 with the given serial and firmware
    /// version, OBC version "5.2.1", avionics "3.0.7", 3723.9 s of flight in
    /// 42 flights, an accessible OBC storage of 512 GB with 384.5 GB free and
    /// a camera storage of 128 GB with 100 GB free, each in a folder of its
    /// own, and a TestFirmwareUpdater), as the detector and creator would. Answers false when the id is already connected.
    Q_INVOKABLE bool connectDrone(int id, const QString& serial = QString(),
                                  const QString& firmwareVersion = QStringLiteral("2024.1"));
    /// A drone whose handshake finds it incompatible (the connection fails
    /// with code 1): the root model emits `incompatibleRobotDetected`.
    Q_INVOKABLE void connectIncompatibleDrone(int id);
    Q_INVOKABLE void disconnectDrone(int id);
    Q_INVOKABLE void disconnectAllDrones();
    /// The ids of the connected drones, ascending.
    Q_INVOKABLE QList<int> droneIds() const;
    /// The clear requests that drone `id`'s storages received ("obc:all",
    /// "obc:debug", "camera:all", ...), in order.
    Q_INVOKABLE QStringList storageClears(int id) const;
    /// Makes a connected drone's "obc" or "camera" storage (in)accessible.
    Q_INVOKABLE void setStorageAccessible(int id, const QString& storage, bool accessible);
    /// The TestFirmwareUpdater of a connected drone (over the drones' update
    /// manager), or null; `finishFlash` runs the rest of its flash at once
    /// (to its `finished(true)`).
    Q_INVOKABLE QObject* firmwareUpdater(int id) const;
    Q_INVOKABLE void finishFlash(int id);
    /// The storage folders of a connected drone ("obc", "camera").
    Q_INVOKABLE QString droneStorageFolder(int id, const QString& storage) const;

    /// The application's update manager reports `version` with its notes
    /// as a finished check that found an update (`hasPendingUpdates`).
    Q_INVOKABLE void reportUpdate(const QString& version, const QStringList& notes);
    /// The application is up to date again (a finished check, no update).
    Q_INVOKABLE void reportUpToDate();
    /// The drones' update manager holds firmware `version`, downloaded (a
    /// file path under the root folder that nothing reads): drones running
    /// older firmware are then reported not up to date.
    Q_INVOKABLE void reportFirmware(const QString& version);

    /// Adds a notification through the core notifier ("No flight found").
    Q_INVOKABLE void notify();

    /// Replaces the user manager: `LocalLoginClient` when `local`, else
    /// `TestUserLoginClient`. The user file lives in the root folder.
    Q_INVOKABLE void useLocalLogin(bool local);

    /// The argument lists the fake "shutdown" received, each joined by spaces.
    Q_INVOKABLE QStringList shutdownArguments() const;

    /// Reads a value of the application's settings store (the one Qt Labs
    /// Settings uses), "category/key"; setSetting (below) writes one.
    Q_INVOKABLE QVariant setting(const QString& key) const;
    /// The addresses given to Qt.openUrlExternally, in order; `clearOpenedUrls`
    /// forgets them.
    Q_INVOKABLE QStringList openedUrls() const;
    Q_INVOKABLE void clearOpenedUrls();

    /// Publishes another "applicationversion" (and its short form) to every
    /// test engine.
    Q_INVOKABLE void setApplicationVersion(const QString& version);
    QString applicationVersion() const;
    /// Gives the engine the root-context properties of the program.
    void publishTo(QQmlEngine* engine);

    /// Waits (turning the event loop) until every task queued so far has
    /// ended and its result handlers have run. False after a minute.
    Q_INVOKABLE bool runTasks();

    /// Empties the flight library's list and the list of flights found for
    /// import (the descriptors only: files and database rows stay).
    Q_INVOKABLE void clearFlightLists();
    /// Adds flights without files, each described by a map, to the flight
    /// library's list or (`toImport`) to the flights found for import.
    /// Keys, all optional: uuid (a new one when missing), name, inspection,
    /// number, count, date (ISO text), duration (seconds), phase (0 idle,
    /// 1 flight, 2 hand-held), robotType ("Tarvo 2", "Tarvo 3"), firmware,
    /// video, thermal, radiation, lidar, map, mapping (the drone mapped
    /// while flying), debugMissing (a debug file that does not exist): bool;
    /// log (the log's path), importState (FlightDescriptor::ImportState).
    /// Answers the uuids in order.
    Q_INVOKABLE QStringList addFlights(const QVariantList& flights, bool toImport);
    /// A `FlightDescriptorModel` over a descriptor of the world's own (keys
    /// as for addFlights), for a component that shows one flight; both live
    /// as long as the world.
    Q_INVOKABLE QObject* describeFlight(const QVariantMap& fields);
    /// Sets the mapping-in-progress flag of a described or listed flight.
    Q_INVOKABLE void setMappingInProgress(const QString& uuid, bool inProgress);
    /// The state the mapping environment reports from now on
    /// (EnvForMapping; Ready at the start), announced as a change.
    Q_INVOKABLE void setMappingEnvironment(int state);
    /// Drone `id` is detected and its connection stays pending, as while its
    /// handshake runs (`disconnectDrone` forgets it).
    Q_INVOKABLE void detectDrone(int id);
    /// The readiness of connected drone `id`: keys logbook (downloaded),
    /// avionics, camera, obc (storages seen) and obcLoginFailed; a missing
    /// key is false.
    Q_INVOKABLE void setDroneState(int id, const QVariantMap& state);
    // Peers, settings and login service (home and login screens).

    /// Starts the Python peer `script` of testing/peers (such as
    /// "rss_feed.py" or "login_stub.py") on loopback for the rest of the
    /// world's life; answers its base URL "http://127.0.0.1:<port>", or ""
    /// (with a warning) when it did not start.
    Q_INVOKABLE QString startPeer(const QString& script);
    /// What the peer started at `baseUrl` recorded so far (its JSON lines,
    /// one per request for the peers above).
    Q_INVOKABLE QVariantList peerRecords(const QString& baseUrl);
    /// The test program's resident memory now, in bytes (-1 where the
    /// system does not say).
    Q_INVOKABLE double residentBytes() const;
    /// Writes `value` under `key` in the application's settings (QSettings,
    /// which Qt Labs Settings reads too); an empty text removes the key.
    Q_INVOKABLE void setSetting(const QString& key, const QVariant& value);
    /// Replaces the user manager by one over the identity provider's login
    /// client (`OktaLoginClient`) at `baseUrl`; `useLocalLogin` goes back.
    Q_INVOKABLE void useLoginService(const QString& baseUrl);

    // Tasks on the world's running scheduler (task list screens): plain
    // tasks without work, ended by the test. End them all before runTasks.

    /// Queues a task titled `title` on `queue` ("" is the default queue) at
    /// priority 2; answers its uid.
    Q_INVOKABLE double addTask(const QString& title, bool silent, const QString& queue);
    /// Adds a sub-task titled `title` to the task `uid`.
    Q_INVOKABLE void addSubTask(double uid, const QString& title, bool silent);
    Q_INVOKABLE void setTaskProgress(double uid, double current, double total);
    /// Ends the task `uid` (Success when it ran, Aborted when it waited).
    Q_INVOKABLE void finishTask(double uid);
    /// The state (`Tasks::State`) of the task `uid`; -1 when unknown.
    Q_INVOKABLE int taskState(double uid) const;

    // Settings groups (settings screens).

    /// Registers the world's core settings and a graphics settings group of
    /// the world with the settings register (once), as the program does.
    Q_INVOKABLE void registerSettingsGroups();
    /// Writes or reads one key of the core settings: "importfolder",
    /// "measurementsystem", "radiationUnit".
    Q_INVOKABLE void setCoreSetting(const QString& key, const QVariant& value);
    Q_INVOKABLE QVariant coreSetting(const QString& key) const;
    /// The "dark" setting of the world's graphics group.
    Q_INVOKABLE void setGraphicsDark(bool dark);
    Q_INVOKABLE bool graphicsDark() const;

signals:
    void userManagerChanged();

private slots:
    void openUrl(const QUrl& url);

private:
    std::unique_ptr<World> m_world;
    QString m_applicationVersion = QStringLiteral("1.0.0");
    QList<QPointer<QQmlEngine>> m_engines;
    QStringList m_openedUrls;
};

} // namespace quicktest
} // namespace korv

/// The setup object of a Lumeris screen-test program.
class LumerisQuickTestSetup : public QObject
{
    Q_OBJECT

public:
    LumerisQuickTestSetup();
    ~LumerisQuickTestSetup() override;

    korv::quicktest::LumerisTestWorld* world() const { return m_world.get(); }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    std::unique_ptr<korv::quicktest::LumerisTestWorld> m_world;
};
