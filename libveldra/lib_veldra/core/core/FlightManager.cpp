#include <core/FlightManager.h>

#include <core/CoreLogging_p.h>
#include <core/CoreSettings.h>
#include <core/CoreTasks.h>
#include <core/DroneModelReader_p.h>
#include <core/ICoreNotifier.h>
#include <core/UserManager.h>

#include <analytics/AnalyticsApi.h>
#include <coretools/FilesUtils.h>
#include <cvcodecs/CvCodecs.h>
#include <dronespec/DroneSpec.h>
#include <ingest/FileManager.h>
#include <ingest/FlightConverter.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingest/FlightImporter.h>
#include <ingest/IRobotStoragesManager.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingest/Tarvo3FlightFinder.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/FlightLoader.h>
#include <mission/IFlightDatabase.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <mission/TrajectoryFeed.h>
#include <robot/Robot.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <units/Time.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace korv {

namespace {

/// The name of an opened flight's autosave timer.
const char AutosaveTimerName[] = "autosave";

QString elapsedText(const TaskInfoPtr& info)
{
    return Time(info->elapsedTime(), sec, true).toString(sec, 0, 6, true);
}

QString cleanPath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

/// Why the library's last operation on this thread failed.
QString libraryError(const IFlightDatabase& database)
{
    const QString error = database.lastError();
    return error.isEmpty() ? FlightManager::tr("The flight library could not be written") : error;
}

/// Stores a flight in the library unless it is stored already.
bool storeInLibrary(IFlightDatabase* database, const FlightDescriptorData& flight, QString* error)
{
    if (!database || database->containsFlight(flight.ekvoFilePath()) || database->addFlight(flight))
        return true;
    *error = libraryError(*database);
    return false;
}

/// Says why the library could not be read by the listing that just ran on
/// this thread: once for as long as it fails for the same reason (the
/// newest flights and then the rest are listed at every start).
void warnUnreadable(const IFlightDatabase& database)
{
    static std::mutex mutex;
    static QString said;
    const QString error = database.lastError();
    const std::lock_guard<std::mutex> lock(mutex);
    if (error != said && !error.isEmpty())
        qCWarning(lcCore).noquote() << "The flight library cannot be read:" << error;
    said = error;
}

/// The library's latest flights, the latest first.
QList<FlightDescriptorData> newestFlights(IFlightDatabase* database, qsizetype count)
{
    QList<FlightDescriptorData> flights;
    if (database) {
        flights = database->listNewestFlights(count);
        warnUnreadable(*database);
    }
    return flights;
}

/// The library's flights, newest first: the order the library is shown in
/// unless its user chose another, so the first of them read fill the top of
/// the shown library.
QList<FlightDescriptorData> listedFlights(IFlightDatabase* database)
{
    QList<FlightDescriptorData> flights;
    if (database) {
        flights = database->listFlights();
        warnUnreadable(*database);
    }
    std::stable_sort(flights.begin(), flights.end(), [](const FlightDescriptorData& a, const FlightDescriptorData& b) {
        return a.dateTime() > b.dateTime();
    });
    return flights;
}

/// The complete flights of the import folder the library does not list (an
/// import interrupted after the flight's folder took its name), which are
/// stored now. The partial copies interrupted imports left are removed
/// first.
QList<FlightDescriptorData> unlistedImports(IFlightDatabase* database, const QString& importFolder,
                                            const QList<FlightDescriptorData>& listed)
{
    FlightImporter::removePartialImports(importFolder);
    QSet<QString> paths;
    QSet<QString> uuids;
    for (const FlightDescriptorData& flight : listed) {
        paths.insert(cleanPath(flight.ekvoFilePath()));
        uuids.insert(flight.uuid());
    }
    QList<FlightDescriptorData> flights;
    for (const QString& path : FlightImporter::importedFlightFiles(importFolder)) {
        if (paths.contains(path))
            continue;
        FlightDescriptorData flight;
        QString error;
        if (!FlightFile::loadFlightDescriptor(flight, path, &error)) {
            qCWarning(lcCore).noquote() << "Flight of the import folder not listed, it does not read:" << error;
            continue;
        }
        if (uuids.contains(flight.uuid())) {
            qCWarning(lcCore) << "Flight of the import folder not listed, its flight is listed elsewhere:" << path;
            continue;
        }
        qCInfo(lcCore) << "Flight of the import folder missing from the library, added:" << path;
        if (!storeInLibrary(database, flight, &error))
            qCWarning(lcCore).noquote() << "The flight could not be stored in the flight library:" << error;
        uuids.insert(flight.uuid());
        flights << flight;
    }
    return flights;
}

// How many more of the library's flights are read at a time, once the first
// part is listed.
constexpr qsizetype ListedPart = 1024;

/// Whether the user's part of the flight (what its file keeps of what the
/// user can change, and its descriptor) differs from the one given. The
/// descriptor is compared first: it is quick.
bool changedFrom(const Flight& flight, const QJsonObject& contents, const FlightDescriptorData& descriptor)
{
    return (flight.descriptor() && !(flight.descriptor()->flight() == descriptor))
        || FlightFile::editableContents(flight) != contents;
}

} // namespace

/// Whether the library's loading run waits before reading past its first part.
struct FlightManager::ReadingHold
{
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::chrono::milliseconds limit{0};

    /// Returns once not held, or once the limit has passed.
    void wait()
    {
        std::unique_lock lock(mutex);
        released.wait_for(lock, limit, [this] { return !held; });
    }
};

const QString FlightManager::LibraryQueue = QStringLiteral("flight-library");

bool FlightManager::FileVersion::sameFile(const FileVersion& other) const
{
    return device == other.device && inode == other.inode;
}

bool FlightManager::FileVersion::operator==(const FileVersion& other) const
{
    return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
}

std::optional<FlightManager::FileVersion> FlightManager::versionOf(const QString& path)
{
    struct stat status{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileVersion{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                       qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec)};
}

FlightManager::FlightManager(FlightDescriptorList* flightsToImport, FlightDescriptorList* flights,
                             IFlightDatabase* database, TaskScheduler* scheduler, CoreSettings* settings,
                             QObject* parent)
    : IFlightManager(parent)
    , m_scheduler(scheduler)
    , m_settings(settings)
    , m_database(database)
    , m_flights(flights)
    , m_flightsToImport(flightsToImport)
    , m_readingHold(std::make_shared<ReadingHold>())
{
    qRegisterMetaType<Flight*>();
    connect(&m_loadingWatcher, &QFutureWatcher<bool>::finished, this, [this] {
        m_loadingRun = false;
        loadingFinished();
    });
    m_partListing.setSingleShot(true);
    m_partListing.setInterval(0);
    connect(&m_partListing, &QTimer::timeout, this, [this] { listReadParts(false); });
    // An open flight whose row leaves the library keeps its descriptor, and
    // with it its file: it is still saved there, and closes as any other.
    if (m_flights) {
        connect(m_flights, &FlightDescriptorList::flightRemoved, this, [this](const QString& uuid) {
            Flight* flight = m_openFlights.value(uuid, nullptr);
            FlightDescriptor* descriptor = flight ? flight->descriptor() : nullptr;
            if (descriptor && descriptor->parent() == m_flights && m_flights->flight(uuid) != descriptor) {
                qCInfo(lcCore) << "Flight left the library while open, it stays open with its file:" << uuid;
                descriptor->setParent(flight);
            }
        });
    }
}

FlightManager::~FlightManager()
{
    // The loading run calls back into the manager: let it end first.
    releaseLibraryReading();
    disconnect(&m_loadingWatcher, nullptr, this, nullptr);
    m_loadingWatcher.waitForFinished();
}

UserManager* FlightManager::userManager() const
{
    return m_userManager;
}

void FlightManager::setUserManager(UserManager* userManager)
{
    m_userManager = userManager;
}

void FlightManager::setAnalytics(AnalyticsApi* analytics)
{
    m_analytics = analytics;
}

const IFlightDatabase* FlightManager::flightDatabase() const
{
    return m_database;
}

CoreSettings* FlightManager::coreSettings() const
{
    return m_settings;
}

FlightDescriptorList* FlightManager::flightsToImport() const
{
    return m_flightsToImport;
}

FlightDescriptorList* FlightManager::flights() const
{
    return m_flights;
}

const QMap<QString, Flight*>& FlightManager::openFlights() const
{
    return m_openFlights;
}

Flight* FlightManager::openedFlight(const QString& uuid) const
{
    return m_openFlights.value(uuid, nullptr);
}

void FlightManager::setNotifier(ICoreNotifier* notifier)
{
    if (notifier == m_notifier)
        return;
    if (m_notifier) {
        disconnect(m_notifier, nullptr, this, nullptr);
        disconnect(this, nullptr, m_notifier, nullptr);
    }
    m_notifier = notifier;
    if (!notifier)
        return;
    connect(notifier, &ICoreNotifier::openFlight, this, [this](const QString& uuid) { openFlightByUid(uuid); });
    connect(notifier, &ICoreNotifier::forgetFlight, this, &FlightManager::forgetFlight);
    connect(notifier, &ICoreNotifier::closeFlightWithoutSaving, this, &FlightManager::closeFlightWithoutSaving);
}

void FlightManager::setSetupFileManagerCallback(std::function<void(FileManager*)> callback)
{
    m_setupFileManager = std::move(callback);
}

std::function<void(FileManager*)> FlightManager::connectedDronesSetup(const RobotManager* robots)
{
    return [robots](FileManager* fileManager) {
        if (!robots || !robots->robots())
            return;
        for (ConnectedRobot* robot : robots->robots()->robots()) {
            if (robot && robot->storages())
                robot->storages()->setupFileManager(fileManager);
        }
    };
}

void FlightManager::logEvent(const QString& event, const QJsonObject& values) const
{
    if (m_analytics)
        m_analytics->log(event, values);
}

bool FlightManager::addFlightDescriptor(FlightDescriptor* descriptor)
{
    return addFlightsDescriptor({descriptor});
}

bool FlightManager::addFlightsDescriptor(const QList<FlightDescriptor*>& descriptors)
{
    return m_flights->add(descriptors);
}

bool FlightManager::removeFlightDescriptor(const FlightDescriptor* descriptor)
{
    return descriptor && m_flights->remove(descriptor->flight().uuid());
}

// ---- Loading the flight database -------------------------------------------

bool FlightManager::loadFlights()
{
    IFlightDatabase* database = m_database;
    const QString importFolder = m_settings ? m_settings->importFolder() : QString();
    const QPointer<ICoreNotifier> notifier = m_notifier;
    // A flight as read from its file, or none when it is missing or does not read.
    std::function<std::optional<FlightDescriptorData>(const FlightDescriptorData&)> load =
        [notifier](const FlightDescriptorData& data) {
            FlightLoader loader;
            std::optional<FlightDescriptorData> read;
            connect(&loader, &FlightLoader::flightLoaded, &loader,
                    [&read](const FlightDescriptorData& flight) { read = flight; });
            if (ICoreNotifier* target = notifier.data())
                connect(&loader, &FlightLoader::flightNotFound, target, &ICoreNotifier::notifyFlightNotFound);
            loader.load(data);
            return read;
        };
    // The library is read off the GUI thread too: it may be slow or locked.
    // The run is started on the pool by hand, so that no wait for it ever
    // takes it over onto the waiting thread.
    auto loading = std::make_shared<QPromise<bool>>();
    m_loadingRun = true;
    m_loadingWatcher.setFuture(loading->future());
    loading->start();
    QThreadPool::globalInstance()->start([this, loading, database, importFolder, load, hold = m_readingHold] {
        // As many readers as cores: the reading is processor work, and the
        // global pool's hundreds of threads would only contend for them.
        QThreadPool readers;
        readers.setMaxThreadCount(QThread::idealThreadCount());
        // The flights are listed part by part as they are read, the newest
        // first, each part in one call: the library shows its first screen
        // without waiting for the rest, and its window draws between parts.
        const auto readPart = [this, &readers, &load](const QList<FlightDescriptorData>& flights) {
            QList<FlightDescriptorData> part;
            const QList<std::optional<FlightDescriptorData>> reads =
                QtConcurrent::blockingMapped(&readers, flights, load);
            for (const std::optional<FlightDescriptorData>& read : reads) {
                if (read)
                    part << *read;
            }
            QMetaObject::invokeMethod(this, [this, part] {
                m_readParts << part;
                m_partListing.start();
            }, Qt::QueuedConnection);
        };
        // The latest flights are found without parsing the other rows: a
        // large library's first screen waits for them alone.
        const QList<FlightDescriptorData> newest = newestFlights(database, FirstListedPart);
        if (!newest.isEmpty()) {
            readPart(newest);
            hold->wait();
        }
        const QList<FlightDescriptorData> listed = listedFlights(database);
        QSet<QString> firstPart;
        for (const FlightDescriptorData& flight : newest)
            firstPart.insert(flight.ekvoFilePath());
        QList<FlightDescriptorData> rest;
        rest.reserve(listed.size());
        for (const FlightDescriptorData& flight : listed) {
            if (!firstPart.contains(flight.ekvoFilePath()))
                rest << flight;
        }
        for (qsizetype at = 0; at < rest.size(); at += ListedPart)
            readPart(rest.mid(at, ListedPart));
        // The first part counts as listed even when the full listing failed.
        readPart(unlistedImports(database, importFolder, listed + newest));
        loading->addResult(true);
        loading->finish();
    });
    return true;
}

void FlightManager::holdLibraryReading(std::chrono::milliseconds limit)
{
    const std::lock_guard lock(m_readingHold->mutex);
    m_readingHold->held = true;
    m_readingHold->limit = limit;
}

void FlightManager::releaseLibraryReading()
{
    {
        const std::lock_guard lock(m_readingHold->mutex);
        m_readingHold->held = false;
    }
    m_readingHold->released.notify_all();
}

void FlightManager::waitForFlightsLoaded()
{
    releaseLibraryReading();
    m_loadingWatcher.waitForFinished();
    QEventLoop loop;
    loop.processEvents();
    listReadParts(true);
}

void FlightManager::listReadParts(bool all)
{
    while (!m_readParts.isEmpty()) {
        m_loadedFlights += m_readParts.takeFirst();
        loadingFinished();
        if (!all)
            break;
    }
    if (!m_readParts.isEmpty())
        m_partListing.start();
}

void FlightManager::onFlightLoaded(FlightDescriptorData flight)
{
    m_loadedFlights.append(flight);
    // The run's future ends before its queued flights are all delivered:
    // they wait for the watcher's report, which comes after them.
    if (!m_loadingRun)
        loadingFinished();
}

void FlightManager::loadingFinished()
{
    if (m_loadedFlights.isEmpty())
        return;
    QList<FlightDescriptor*> descriptors;
    for (const FlightDescriptorData& data : std::as_const(m_loadedFlights)) {
        auto* descriptor = new FlightDescriptor(data, m_flights);
        descriptor->setImportState(FlightDescriptor::Imported);
        descriptors << descriptor;
    }
    m_loadedFlights.clear();
    addFlightsDescriptor(descriptors);
}

// ---- Finding flights -------------------------------------------------------

void FlightManager::findFlights(const QStringList& logPaths, const QStringList& videoPaths, bool force)
{
    if (logPaths == m_logPaths && videoPaths == m_videoPaths && !force) {
        qCDebug(lcCore) << "Same import paths, skip search" << logPaths << videoPaths;
        return;
    }
    auto task = FlightDataListTask::create([logPaths, videoPaths](TaskInfoPtr info) {
        return Tarvo2FlightFinder::findFlights(logPaths, videoPaths, info);
    });
    task->info()->setInfo(tr("Searching flights..."), QString(), QStringLiteral("find_flights_t2"), false);
    FlightDataListTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw] { onFlightsFound(raw->result()); });
    connect(task->info().data(), &TaskInfo::abortRequested, this, [this] {
        m_logPaths.clear();
        m_videoPaths.clear();
    });
    m_logPaths = logPaths;
    m_videoPaths = videoPaths;
    m_scheduler->addTask(task, 3);
}

void FlightManager::findFlights(const ConnectedRobot* robot, bool listIdle)
{
    if (!robot || !robot->robot() || !robot->storages()) {
        qCWarning(lcCore) << "No drone, or a drone without storages, to search flights on";
        return;
    }
    const IRobot* model = robot->robot();
    const QList<FlightDescriptorData> logbook = Tarvo3FlightFinder::logbookFlights(*model->flightLogbook());
    const IRobotStoragesManager* storages = robot->storages();
    const StoragePathTranslation translation = storages->pathTranslations();
    const QString cameraRoot = storages->cameraRoot();
    auto files = QSharedPointer<FileManager>::create();
    storages->setupFileManager(files.data());
    const QString serial = model->identification() ? model->identification()->robot().serialNumber() : QString();

    auto task = FlightDataListTask::create([=](TaskInfoPtr info) {
        return Tarvo3FlightFinder::findFlights(logbook, translation, cameraRoot, files, info, listIdle);
    });
    task->info()->setInfo(tr("Searching flights on %1...").arg(serial), QString(), QStringLiteral("find_flights_t3"),
                          false);
    FlightDataListTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw] { onFlightsFound(raw->result()); });
    m_scheduler->addTask(task, 3);
}

void FlightManager::onFlightsFound(QList<FlightDescriptorData> found)
{
    QStringList previous = m_flightsToImport->flights().keys();
    QList<FlightDescriptor*> added;
    for (const FlightDescriptorData& data : std::as_const(found)) {
        previous.removeAll(data.uuid());
        // A listed flight keeps its entry unless what was found of it changed
        // (its files as the folders hold them now); one being imported keeps
        // it whatever changed.
        if (const FlightDescriptor* listed = m_flightsToImport->flight(data.uuid())) {
            if (listed->importState() == FlightDescriptor::Importing || listed->flight() == data)
                continue;
            m_flightsToImport->remove(data.uuid());
        }
        auto* descriptor = new FlightDescriptor(data, m_flightsToImport);
        descriptor->setImportState(m_flights->contains(data.uuid()) ? FlightDescriptor::Imported
                                                                     : FlightDescriptor::NotImported);
        added << descriptor;
    }
    if (!added.isEmpty())
        m_flightsToImport->add(added);
    for (const QString& uuid : std::as_const(previous))
        m_flightsToImport->remove(uuid);
    if (found.isEmpty() && m_notifier)
        m_notifier->notifyNoFlightFound();
}

// ---- Importing and deleting found flights ----------------------------------

void FlightManager::importFlight(FlightDescriptor* descriptor, const QString& importFolder, bool move,
                                 bool importDebug)
{
    if (!descriptor) {
        qCWarning(lcCore) << "No flight to import";
        return;
    }
    const FlightDescriptorData data = descriptor->flight();
    const QSharedPointer<FileManager> files = fileManagerFor({data});
    // The library's row is stored by the import itself, before the drone's
    // files are removed; a flight the library lists is never imported over.
    FlightImporter::Library library;
    if (const FlightDescriptor* listed = m_flights->flight(data.uuid()))
        library.listedFlightFile = listed->flight().ekvoFilePath();
    library.store = [database = m_database](const FlightDescriptorData& flight, QString* error) {
        return storeInLibrary(database, flight, error);
    };

    // The start's tidying of the import folder (partial copies removed,
    // unlisted flights stored) never runs beside an import.
    const QFuture<bool> starting = m_loadingWatcher.future();
    auto task = FlightDataTask::create([=](TaskInfoPtr info) {
        QFuture<bool>(starting).waitForFinished();
        return FlightImporter::importFlight(data, importFolder, move, files, info, importDebug, library);
    });
    task->info()->setInfo(tr("Importing flight %1").arg(data.flightDisplay()), QString(),
                          QStringLiteral("import_flight"), false);
    descriptor->setImportState(FlightDescriptor::Importing);
    FlightDataTask* raw = task.data();
    const QString uuid = data.uuid();
    connect(raw, &Task::finished, this, [this, raw, uuid, move, importDebug] {
        const TaskInfoPtr info = raw->info();
        logEvent(QStringLiteral("import_flight_result"), {{QStringLiteral("duration"), elapsedText(info)},
                                                          {QStringLiteral("number_of_flights"), 1},
                                                          {QStringLiteral("import_debug"), importDebug},
                                                          {QStringLiteral("clean"), move}});
        if (info->result() == Tasks::Success && info->metrics().value(FlightImporter::AlreadyImportedMetric).toBool())
            onFlightAlreadyImported(raw->result(), uuid, info->firstMessage(), move);
        else
            onFlightImportFinished(raw->result(), uuid, info->result(), info->firstMessage(), move);
    });
    connect(task->info().data(), &TaskInfo::progressChanged, this, [](quint64 done, quint64 total) {
        qCDebug(lcCore) << "Import flight progress:" << done << total;
    });
    m_scheduler->addTask(task, 2, ImportQueue);
}

void FlightManager::onFlightImportFinished(FlightDescriptorData flight, QString originalUid, Tasks::Result result,
                                           QString errorMessage, bool clean)
{
    FlightDescriptor* found = m_flightsToImport->flight(originalUid);
    if (result != Tasks::Success) {
        if (found) {
            found->setImportState(m_flights->contains(originalUid) ? FlightDescriptor::Imported
                                                                   : FlightDescriptor::NotImported);
        }
        if (m_notifier)
            m_notifier->notifyFlightNotImported(result, errorMessage);
        return;
    }
    if (found) {
        if (clean)
            m_flightsToImport->remove(originalUid);
        else
            found->setImportState(FlightDescriptor::Imported);
    }
    // The import stored the flight in the library before it ended.
    FlightDescriptor* descriptor = listImported(flight);
    if (m_notifier)
        m_notifier->notifyFlightImported(descriptor, errorMessage);
    QJsonObject detail = flightDetail(flight);
    detail.insert(QStringLiteral("import_date"), double(QDateTime::currentSecsSinceEpoch()));
    logEvent(QStringLiteral("import_flight_result_detail"), detail);
}

FlightDescriptor* FlightManager::listImported(const FlightDescriptorData& flight)
{
    if (FlightDescriptor* listed = m_flights->flight(flight.uuid()))
        return listed;
    auto* descriptor = new FlightDescriptor(flight, m_flights);
    descriptor->setImportState(FlightDescriptor::Imported);
    addFlightDescriptor(descriptor);
    return descriptor;
}

void FlightManager::onFlightAlreadyImported(const FlightDescriptorData& flight, const QString& originalUid,
                                            const QString& message, bool clean)
{
    if (FlightDescriptor* found = m_flightsToImport->flight(originalUid)) {
        if (clean)
            m_flightsToImport->remove(originalUid);
        else
            found->setImportState(FlightDescriptor::Imported);
    }
    const FlightDescriptor* descriptor = listImported(flight);
    qCInfo(lcCore) << "Flight already imported, not imported again:" << originalUid << message;
    if (m_notifier) {
        m_notifier->notifyFlightNotImported(Tasks::Success,
                                            descriptor->flight().flightDisplay() + QStringLiteral(": ") + message);
    }
}

QJsonObject FlightManager::flightDetail(const FlightDescriptorData& data)
{
    const Component& robot = data.robot().robot();
    return {
        {QStringLiteral("flight_uuid"), data.uuid()},
        {QStringLiteral("flight_timestamp"),
         data.dateTime().isValid() ? double(data.dateTime().toSecsSinceEpoch()) : 0.0},
        {QStringLiteral("flight_duration"), data.duration().isValid() ? data.duration().value(sec) : 0.0},
        {QStringLiteral("number_of_flights_on_drone"), data.flightCount()},
        {QStringLiteral("drone_id"), robot.serialNumber()},
        {QStringLiteral("drone_fw"), robot.firmwareVersion()},
        {QStringLiteral("drone_type"), DroneSpec::toString(data.robot().robotType())},
        {QStringLiteral("drone_hours"),
         data.robotStatistics().totalFlightDuration().isValid()
             ? data.robotStatistics().totalFlightDuration().value(sec) / 3600.0
             : 0.0},
    };
}

void FlightManager::deleteImportFlights(const QStringList& uuids)
{
    QList<FlightDescriptorData> listed;
    for (const QString& uuid : uuids) {
        if (const FlightDescriptor* descriptor = m_flightsToImport->flight(uuid))
            listed << descriptor->flight();
    }
    if (listed.isEmpty())
        return;
    const QSharedPointer<FileManager> files = fileManagerFor(listed);
    // Filled on the worker, read once the task ended.
    const auto deleted = QSharedPointer<QStringList>::create();
    auto task = BoolTask::create([listed, files, deleted](TaskInfoPtr info) {
        return FlightImporter::removeFlights(listed, files, info, deleted.data());
    });
    task->info()->setInfo(tr("Deleting %1 flights").arg(listed.size()), QString(), QStringLiteral("delete_flight"),
                          false);
    connect(task->info().data(), &TaskInfo::progressChanged, this, [](quint64 done, quint64 total) {
        qCDebug(lcCore) << "Delete flight progress:" << done << total;
    });
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, uuids, deleted] {
        const TaskInfoPtr info = raw->info();
        logEvent(QStringLiteral("delete_flight_result"),
                 {{QStringLiteral("duration"), elapsedText(info)},
                  {QStringLiteral("number_of_flights"), int(uuids.size())}});
        // A flight whose files were not all deleted keeps its entry and is
        // reported with the reason.
        for (const QString& uuid : uuids) {
            const FlightDescriptor* descriptor = m_flightsToImport->flight(uuid);
            if (!descriptor)
                continue;
            const bool gone = deleted->contains(uuid);
            const Tasks::Result result = gone ? Tasks::Success
                : info->result() == Tasks::Success ? Tasks::Failure : info->result();
            if (m_notifier) {
                const QString name = descriptor->flight().flightDisplay();
                m_notifier->notifyFlightDeleted(
                    result, gone || info->message().isEmpty() ? name : name + QLatin1Char('\n') + info->message());
            }
            if (gone)
                m_flightsToImport->remove(uuid);
        }
    });
    m_scheduler->addTask(task, 2, ImportQueue);
}

QSharedPointer<FileManager> FlightManager::fileManagerFor(const QList<FlightDescriptorData>& flights) const
{
    auto files = QSharedPointer<FileManager>::create();
    // An older-model flight lies in the folders of the last folder search.
    const bool olderModel = std::any_of(flights.cbegin(), flights.cend(), [](const FlightDescriptorData& flight) {
        return flight.robot().robotType() == DroneSpecType::Tarvo2;
    });
    if (olderModel) {
        for (const QString& folder : m_logPaths + m_videoPaths)
            files->addStorageRoot(folder);
    }
    if (m_setupFileManager)
        m_setupFileManager(files.data());
    return files;
}

// ---- Library writes --------------------------------------------------------

void FlightManager::writeLibrary(const QString& title, const QString& id,
                                 const std::function<bool(IFlightDatabase&)>& write, bool silent)
{
    if (!m_database)
        return;
    IFlightDatabase* database = m_database;
    auto task = BoolTask::create([database, write](TaskInfoPtr info) {
        const bool written = write(*database);
        info->setResult(written, libraryError(*database));
        return written;
    });
    task->info()->setInfo(title, QString(), id, silent);
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [raw] {
        const TaskInfoPtr info = raw->info();
        if (info->result() != Tasks::Success)
            qCWarning(lcCore).noquote() << "Flight library not updated:" << info->title() << "-" << info->message();
    });
    m_scheduler->addTask(task, 3, LibraryQueue);
}

void FlightManager::forgetFlight(const QString& path)
{
    writeLibrary(tr("Removing a flight from the library"), QStringLiteral("forget_flight"),
                 [path](IFlightDatabase& database) { return database.removeFlight(path); });
}

// ---- Opening and closing flights -------------------------------------------

bool FlightManager::openFlight(FlightDescriptor* descriptor)
{
    if (!descriptor) {
        qCWarning(lcCore) << "No flight to open";
        return false;
    }
    const QString uuid = descriptor->flight().uuid();
    if (alreadyOpen(uuid))
        return false;
    if (m_opening.contains(uuid)) {
        qCWarning(lcCore) << "Flight is already being opened:" << uuid;
        return false;
    }
    // The flight file is read off the main thread, which turns meanwhile.
    const QPointer<FlightDescriptor> listed(descriptor);
    m_opening.insert(uuid);
    FlightFile::Reading reading;
    const bool read = readFlightFile(descriptor->flight().ekvoFilePath(), reading);
    m_opening.remove(uuid);
    if (!read)
        return false;
    if (!listed) {
        qCWarning(lcCore) << "Flight left the list while it was opened:" << uuid;
        return false;
    }
    return openRead(descriptor, reading);
}

bool FlightManager::alreadyOpen(const QString& uuid)
{
    Flight* opened = m_openFlights.value(uuid, nullptr);
    if (!opened)
        return false;
    qCWarning(lcCore) << "Flight is already open:" << uuid;
    emit flightAlreadyOpened(opened);
    return true;
}

bool FlightManager::readFlightFile(const QString& path, FlightFile::Reading& reading)
{
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = this->thread();
    QFutureWatcher<FlightFile::Reading> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // On Qt's global pool, which video work (whose opens may wait for long)
    // never takes: it has threads of its own (`CvCodecs::videoPool`).
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path, thread, cancel] {
        FlightFile::Reading reading = FlightFile::read(path, thread, cancel.get());
        // The flight's views open its videos on the main thread, through the
        // codecs' plug-in: loading it takes a second or more, paid here.
        if (reading.descriptorRead)
            CvCodecs::load();
        return reading;
    }));
    // User input waits until the file is read; painting, timers and replies
    // go on. Quitting ends the wait (every event loop ends then).
    if (!watcher.future().isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!watcher.future().isFinished()) {
        // What it made is dropped on its worker once it stops.
        cancel->store(true);
        qCWarning(lcCore) << "Stopped waiting for the flight file:" << path;
        return false;
    }
    reading = watcher.future().takeResult();
    return true;
}

bool FlightManager::openRead(FlightDescriptor* descriptor, FlightFile::Reading& reading)
{
    const QString uuid = descriptor->flight().uuid();
    if (alreadyOpen(uuid))
        return false;
    if (reading.tooLarge) {
        // Refused before anything was built.
        qCWarning(lcCore).noquote() << "Could not open flight:" << reading.error;
        if (m_notifier)
            m_notifier->notifyOpenFlightFailed(reading.error);
        return false;
    }
    qCDebug(lcCore) << "Opening flight from descriptor" << uuid;
    auto* pois = new PointOfInterestManager;
    auto* maps = new MapManager;
    auto* flight = new Flight(descriptor, pois, maps, this);
    pois->setParent(flight);
    maps->setParent(flight);

    QString error;
    const bool loaded = FlightFile::loadFlight(flight, reading, &error);
    if (!loaded) {
        qCWarning(lcCore).noquote() << "Flight file did not load, it is not saved over:"
                                    << descriptor->flight().ekvoFilePath() << "-" << error;
        // Told now; its saves fail, and are told again only at close.
        m_saveFailing.insert(uuid);
        if (m_notifier)
            m_notifier->notifyFlightNotLoaded(descriptor->flight().flightDisplay(), error);
    }
    // What the user can change of it as it opens, to tell later whether
    // the user changed it: told as its file was read (on the reading's
    // thread), with what the program adds to it now.
    QJsonObject editable = loaded ? reading.editable : FlightFile::editableContents(*flight);
    if (loaded) {
        const QJsonObject outline = FlightFile::editableOutline(*flight);
        flight->importLiveMaps();
        FlightFile::takeProgramChange(editable, *flight, outline);
    }
    connect(maps, &MapManager::mapAdded, flight, [this, flight] { saveOpened(flight, "map added"); });
    connect(maps, &MapManager::mapFilesNotFound, flight,
            [this, flight](const QString& mapName, const QStringList& missing) {
                if (m_notifier)
                    m_notifier->notifyMapFilesNotFound(flight->descriptor()->flight().flightDisplay(), mapName,
                                                       missing);
            });

    const FlightDescriptorData& data = descriptor->flight();
    // When it was opened is kept in the library: its file is written only
    // once the user changes the flight (this time is no change of the
    // user's, below), and the library's time is listed at the next start
    // when it is the later (`FlightLoader`).
    const QDateTime openedAt = QDateTime::currentDateTimeUtc();
    descriptor->editFlight().setLastOpenedDateTimeUtc(openedAt);
    writeLibrary(tr("Keeping when a flight was opened"), QStringLiteral("store_last_opened"),
                 [path = data.ekvoFilePath(), openedAt](IFlightDatabase& database) {
                     return database.setLastOpened(path, openedAt);
                 },
                 true);
    const QString logPath = data.flightLogFilePath();
    const QString metadataPath = data.thermalVideoMetaDataFilePath();
    auto task = RobotTask::create([logPath, metadataPath](TaskInfoPtr info) {
        return readDroneModel(logPath, metadataPath, info);
    });
    task->info()->setInfo(tr("Opening flight..."), QString(), QStringLiteral("open_flight"), false);
    RobotTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, uuid] { onOpenFinished(uuid, raw->result()); });
    if (!m_scheduler->addTask(task, 3))
        QMetaObject::invokeMethod(this, [this, uuid] { onOpenFinished(uuid, nullptr); }, Qt::QueuedConnection);

    m_openFlights.insert(uuid, flight);
    OpenState& state = m_openStates[uuid];
    state = OpenState();
    state.known = versionOf(data.ekvoFilePath());
    if (state.known)
        state.versions << *state.known;
    maps->checkMapsConsistency();

    auto* autosave = new QTimer(flight);
    autosave->setObjectName(QLatin1String(AutosaveTimerName));
    connect(autosave, &QTimer::timeout, flight, [this, flight] { saveOpened(flight, "autosave"); });
    autosave->start(AutosaveIntervalMs);

    // Map elements whose files could not be read opened without their data.
    if (!reading.leftOut.isEmpty()) {
        qCWarning(lcCore).noquote() << "Flight opened without some of its files:" << data.flightDisplay() << "-"
                                    << reading.leftOut.join(QStringLiteral("; "));
        if (m_notifier)
            m_notifier->notifyFlightFilesLeftOut(data.flightDisplay(), reading.leftOut);
    }
    state.unedited = editable;
    // Taken with the time it was opened: that time is no change of the
    // user's, and makes no save write the file.
    state.uneditedDescriptor = descriptor->flight();
    state.saved = state.unedited;
    state.savedDescriptor = state.uneditedDescriptor;
    emit flightOpened(flight);
    return true;
}

bool FlightManager::saveOpened(Flight* flight, const char* why)
{
    const QString uuid = flight->descriptor() ? flight->descriptor()->flight().uuid() : m_openFlights.key(flight);
    if (!editedSinceSaved(uuid, *flight)) {
        qCDebug(lcCore) << "Flight not written, its file holds it already:" << uuid << why;
        return true;
    }
    QString error;
    if (saveFile(flight, uuid, &error))
        return true;
    tellNotSaved(flight, uuid, why, error, false);
    return false;
}

bool FlightManager::saveFile(Flight* flight, const QString& uuid, QString* error)
{
    const FlightDescriptor* descriptor = flight->descriptor();
    if (!descriptor) {
        // The manager keeps the descriptor of an open flight whose row left
        // the library; one deleted otherwise took the flight's file along.
        *error = tr("Flight %1 not saved: its flight file is no longer known").arg(uuid);
        return false;
    }
    OpenState& state = m_openStates[uuid];
    const QString file = state.file.isEmpty() ? descriptor->flight().ekvoFilePath() : state.file;
    // A file that changed on disk since it was read or saved (another
    // program wrote it, or took it away) is left as it is: the flight goes
    // to a new file beside it, and the user is told of both.
    QString written = file;
    if (!(versionOf(file) == state.known)) {
        if (!FlightFile::saveFlightBeside(flight, &written, error))
            return false;
        qCWarning(lcCore).noquote() << "Flight file changed on disk since it was read or saved, left as it is:" << file
                                    << "- the flight is saved to" << written;
        state.file = written;
        if (m_notifier)
            m_notifier->notifyFlightFileChanged(descriptor->flight().flightDisplay(), file, written);
    } else if (!FlightFile::saveFlight(flight, state.file, error)) {
        return false;
    }
    m_saveFailing.remove(uuid);
    state.saved = FlightFile::editableContents(*flight);
    state.savedDescriptor = descriptor->flight();
    // The save replaced the file: what the path leads to now is the file.
    state.known = versionOf(written);
    if (state.known && !state.versions.contains(*state.known))
        state.versions << *state.known;
    return true;
}

void FlightManager::tellNotSaved(const Flight* flight, const QString& uuid, const char* why, const QString& error,
                                 bool closing)
{
    const FlightDescriptor* descriptor = flight->descriptor();
    qCWarning(lcCore).noquote() << QStringLiteral("Flight not saved (%1):").arg(QLatin1String(why)) << error;
    // Told once while the saves go on failing; a close is always told.
    const bool told = m_saveFailing.contains(uuid);
    m_saveFailing.insert(uuid);
    if (m_notifier && (closing || !told))
        m_notifier->notifyFlightNotSaved(uuid, descriptor ? descriptor->flight().flightDisplay() : uuid, error,
                                         closing);
}

bool FlightManager::editedSinceOpening(const QString& uuid, const Flight& flight) const
{
    const auto state = m_openStates.constFind(uuid);
    return state == m_openStates.cend() || changedFrom(flight, state->unedited, state->uneditedDescriptor);
}

bool FlightManager::editedSinceSaved(const QString& uuid, const Flight& flight) const
{
    const auto state = m_openStates.constFind(uuid);
    return state == m_openStates.cend() || changedFrom(flight, state->saved, state->savedDescriptor);
}

void FlightManager::changeUnedited(const QString& uuid, Flight& flight, const std::function<void()>& change)
{
    const auto state = m_openStates.find(uuid);
    if (state == m_openStates.end()) {
        change();
        return;
    }
    // The program's change is taken into what the flight was as it opened
    // and as it was saved; the user's changes there stay changes.
    const QJsonObject outline = FlightFile::editableOutline(flight);
    const FlightDescriptorData before = flight.descriptor() ? flight.descriptor()->flight() : FlightDescriptorData();
    change();
    FlightFile::takeProgramChange(state->unedited, flight, outline);
    FlightFile::takeProgramChange(state->saved, flight, outline);
    const FlightDescriptorData after = flight.descriptor() ? flight.descriptor()->flight() : FlightDescriptorData();
    if (state->uneditedDescriptor == before)
        state->uneditedDescriptor = after;
    if (state->savedDescriptor == before)
        state->savedDescriptor = after;
}

void FlightManager::onOpenFinished(const QString& uuid, Robot* robot)
{
    Flight* flight = m_openFlights.value(uuid, nullptr);
    if (!robot) {
        qCWarning(lcCore) << "Flight opened without its drone model:" << uuid;
        if (m_notifier)
            m_notifier->notifyOpenFlightFailed({});
        return;
    }
    if (!flight) {
        qCDebug(lcCore) << "Flight has been closed during loading";
        delete robot;
        return;
    }
    auto* trajectory = new TrajectoryFeed(robot, flight->maps(), robot);
    // What the drone's log brings is no change of the user's.
    changeUnedited(uuid, *flight, [flight, robot] {
        flight->setRobot(robot);
        flight->importPointsOfInterestFromRobot();
        // Stored points whose picture no file holds are asked of the video
        // now that its offset is known: a time no video holds awaits no
        // picture.
        flight->pois()->fetchAwaitedPictures();
    });
    connect(trajectory, &TrajectoryFeed::trajectoryChanged, flight->pois(), &PointOfInterestManager::reconstructPois);
    robot->setParent(flight);
    if (flight->descriptor())
        logEvent(QStringLiteral("open_flight_result_detail"), flightDetail(flight->descriptor()->flight()));
}

bool FlightManager::openFlightByUid(const QString& uuid)
{
    FlightDescriptor* descriptor = m_flights->flight(uuid);
    return descriptor && openFlight(descriptor);
}

bool FlightManager::openFlightByFile(const QString& given)
{
    // A flight file reached through a symbolic link is read where the link
    // leads: the files it names lie beside it, and its saves go there.
    const QFileInfo givenFile(given);
    const QString path = givenFile.isSymLink() && givenFile.exists() ? givenFile.canonicalFilePath() : given;
    if (path != given)
        qCInfo(lcCore) << "Flight file" << given << "is a link, read from" << path;
    // The file of an open flight is not read again: the flight is shown, and
    // its edits not yet saved stay.
    if (Flight* opened = flightOfFile(path)) {
        qCWarning(lcCore) << "Flight file is already open:" << path;
        emit flightAlreadyOpened(opened);
        return false;
    }
    const auto failed = [this] {
        logEvent(QStringLiteral("open_flight"), QJsonObject());
        logEvent(QStringLiteral("open_flight_failed"), {{QStringLiteral("reason"), QStringLiteral("file_not_existing")}});
        return false;
    };
    if (!QFileInfo::exists(path)) {
        qCWarning(lcCore) << "Flight file not found:" << path;
        if (m_notifier)
            m_notifier->notifyFlightFileNotFound(path);
        return failed();
    }
    const QString file = QFileInfo(path).absoluteFilePath();
    if (m_openingFiles.contains(file)) {
        qCWarning(lcCore) << "Flight file is already being opened:" << path;
        return false;
    }
    // The open flights are saved first: should the file be one of theirs by
    // a way not told above, it is read with their edits.
    for (Flight* flight : m_openFlights.values())
        saveOpened(flight, "before another flight file is read");
    m_openingFiles.insert(file);
    FlightFile::Reading reading;
    const bool read = readFlightFile(path, reading);
    m_openingFiles.remove(file);
    if (!read)
        return false;
    if (reading.version == FlightFileEnvelope::OlderVersion) {
        convertFlight(path);
        return false;
    }
    if (!reading.descriptorRead) {
        if (m_notifier)
            m_notifier->notifyOpenFlightFailed(reading.error);
        qCWarning(lcCore).noquote() << "Could not open flight:" << path << reading.error;
        return failed();
    }
    // Opened meanwhile, from another place: shown, not read over.
    if (Flight* opened = flightOfFile(path)) {
        emit flightAlreadyOpened(opened);
        return false;
    }
    FlightDescriptorData data = reading.descriptor;
    data.setFlightFilesSize(FilesUtils::size(data.flightFiles()));
    // The open flight of its uuid (listed or not) is closed first; one that
    // cannot be saved stays open, with its edits, and shown.
    if (Flight* open = m_openFlights.value(data.uuid(), nullptr)) {
        qCDebug(lcCore) << "- Closing open flight first";
        if (!closeOpened(data.uuid())) {
            qCWarning(lcCore) << "Flight file not opened, the open flight of its uuid could not be saved:" << path;
            emit flightAlreadyOpened(open);
            return false;
        }
    }
    QString replaced;
    if (FlightDescriptor* old = m_flights->flight(data.uuid())) {
        qCDebug(lcCore) << "Removing flight with same ID before opening new one";
        replaced = old->flight().ekvoFilePath();
        m_flights->remove(data.uuid());
    }
    auto* descriptor = new FlightDescriptor(data, m_flights);
    descriptor->setImportState(FlightDescriptor::Imported);
    addFlightDescriptor(descriptor);
    writeLibrary(tr("Adding a flight to the library"), QStringLiteral("store_flight"),
                 [replaced, data](IFlightDatabase& database) {
                     if (!replaced.isEmpty() && cleanPath(replaced) != cleanPath(data.ekvoFilePath())
                         && database.containsFlight(replaced) && !database.removeFlight(replaced))
                         return false;
                     return database.addFlight(data);
                 });
    qCInfo(lcCore) << "Adding and opening unknown flight" << path << data.uuid();
    // The library now lists the flight from this file: the user is told
    // which file it no longer lists, so that none leaves it unseen.
    if (!replaced.isEmpty() && cleanPath(replaced) != cleanPath(data.ekvoFilePath())) {
        qCWarning(lcCore) << "Flight now listed from" << data.ekvoFilePath() << "no longer from" << replaced;
        if (m_notifier)
            m_notifier->notifyFlightFileReplaced(data.flightDisplay(), cleanPath(data.ekvoFilePath()),
                                                 cleanPath(replaced));
    }
    return openRead(descriptor, reading);
}

Flight* FlightManager::flightOfFile(const QString& path) const
{
    const std::optional<FileVersion> file = versionOf(path);
    if (!file)
        return nullptr;
    for (auto open = m_openFlights.cbegin(); open != m_openFlights.cend(); ++open) {
        // The file its path leads to now, whatever became of it...
        const FlightDescriptor* descriptor = open.value()->descriptor();
        const std::optional<FileVersion> current =
            descriptor ? versionOf(descriptor->flight().ekvoFilePath()) : std::nullopt;
        if (current && current->sameFile(*file))
            return open.value();
        // ...or a state the file had while open, as it was then: a hard
        // link made before a save still leads to the file the save replaced.
        const auto state = m_openStates.constFind(open.key());
        if (state != m_openStates.cend() && state->versions.contains(*file))
            return open.value();
    }
    return nullptr;
}

void FlightManager::convertFlight(const QString& path)
{
    auto task = BoolTask::create([path](TaskInfoPtr info) { return FlightConverter::convertFlightVersion2(path, info); });
    task->info()->setInfo(tr("Convert old flight"), tr("Converting flight to newest version, this may take a while"),
                          QStringLiteral("convert_flight"), false);
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, path] {
        const TaskInfoPtr info = raw->info();
        if (info->result() == Tasks::Success) {
            openFlightByFile(path);
            return;
        }
        if (m_notifier)
            m_notifier->notifyFlightConversionFailed(info->result(), info->firstMessage());
        qCWarning(lcCore) << "Could not convert flight:" << path << info->firstMessage();
    });
    m_scheduler->addTask(task, 3);
}

void FlightManager::closeFlight(FlightDescriptor* descriptor)
{
    if (descriptor)
        closeOpened(descriptor->flight().uuid());
}

bool FlightManager::closeOpened(const QString& uuid, bool save)
{
    Flight* flight = m_openFlights.value(uuid, nullptr);
    if (!flight)
        return true;
    // One that is never saved has nothing to lose unless the user changed it.
    if (save && flight->loadFailed() && !editedSinceOpening(uuid, *flight)) {
        qCInfo(lcCore) << "Flight closed unchanged, its file did not load:" << uuid;
        save = false;
    }
    // Its file holds it already: nothing is written.
    if (save && !editedSinceSaved(uuid, *flight)) {
        qCDebug(lcCore) << "Flight closed, its file holds it already:" << uuid;
        save = false;
    }
    if (save) {
        // Tried first: a save that works still saves. One that fails loses
        // nothing of the user's unless the user changed the flight.
        QString error;
        if (!saveFile(flight, uuid, &error)) {
            if (editedSinceOpening(uuid, *flight)) {
                tellNotSaved(flight, uuid, "close", error, true);
                qCWarning(lcCore) << "Flight left open, it could not be saved:" << uuid;
                m_closeRefused.insert(uuid);
                return false;
            }
            qCInfo(lcCore).noquote() << "Flight closed unsaved, unchanged since it opened:" << uuid << "-" << error;
        }
    }
    m_openFlights.remove(uuid);
    m_openStates.remove(uuid);
    m_saveFailing.remove(uuid);
    m_closeRefused.remove(uuid);
    emit flightClosed(flight);
    delete flight;
    return true;
}

void FlightManager::closeFlightWithoutSaving(const QString& uuid)
{
    if (!m_closeRefused.contains(uuid))
        return;
    qCWarning(lcCore) << "Flight closed without saving, as asked:" << uuid;
    closeOpened(uuid, false);
}

void FlightManager::closeAll()
{
    for (const QString& uuid : m_openFlights.keys())
        closeOpened(uuid);
}

bool FlightManager::relocateFlight(const QString& oldPath, const QString& newPath)
{
    if (newPath.isEmpty())
        return false;
    // The new file is read and the library changed off the GUI thread; the
    // flight is listed once both succeeded.
    IFlightDatabase* database = m_database;
    auto task = FlightDataTask::create([database, oldPath, newPath](TaskInfoPtr info) {
        FlightDescriptorData data;
        data.setEkvoFilePath(newPath);
        QString error;
        if (!FlightFile::loadFlightDescriptor(data, newPath, &error)) {
            info->setFailed(error);
        } else if (database && !database->relocateFlight(oldPath, newPath)) {
            info->setFailed(libraryError(*database));
        } else {
            info->setSucceeded(QString());
        }
        return data;
    });
    task->info()->setInfo(tr("Relocating flight"), QString(), QStringLiteral("relocate_flight"), false);
    FlightDataTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, newPath] {
        const TaskInfoPtr info = raw->info();
        if (info->result() == Tasks::Success) {
            onFlightLoaded(raw->result());
            return;
        }
        qCWarning(lcCore).noquote() << "Could not relocate flight:" << QFileInfo::exists(newPath) << newPath << "-"
                                    << info->message();
    });
    m_scheduler->addTask(task, 3, LibraryQueue);
    return true;
}

bool FlightManager::loadFlight(FlightDescriptorData& data, const QString& path)
{
    data.setEkvoFilePath(path);
    FlightLoader loader;
    connect(&loader, &FlightLoader::flightLoaded, this, &FlightManager::onFlightLoaded);
    return loader.load(data);
}

} // namespace korv
