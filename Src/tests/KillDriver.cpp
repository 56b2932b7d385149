// Drives the flight library through imports, imports with delete, saves,
// relocations and exports so that a harness can kill it at any moment, and
// checks afterwards what the next start finds. Two ways to run it:
// - "program": the program's whole body (`lumerisdesk::run`) with this
//   driver's event loop, reaching the back end as the screens do;
// - "library": the core's services alone (flight library, scheduler,
//   flight manager), where the driver can also kill itself at fixed points
//   of an import.
//
//   lumerisdesk_kill_driver prepare <work> <flights> <videoBytes>   (again: more flights)
//   lumerisdesk_kill_driver work <work> <program|library> <seed> <operations> [<point>]
//   lumerisdesk_kill_driver check <work> <program|library>
//
// <work> holds the older model's drives ("drives", the drone), the user's
// own flights ("own"), the program's home ("home": its flight library and
// import folder) and "manifest.json" (what "prepare" made). "work" runs that
// many operations (0: until killed); at <point> ("copy", "before-row",
// "after-row", "removing") of its first import it kills itself; the
// environment variable KILL_DRIVER_OPERATIONS may name the operations it
// chooses from ("import", "import-move", "save", "relocate", "export",
// comma-separated). "check" prints its findings as JSON and exits 0 when
// nothing is wrong.
#include "lumerisdesk/Program.h"

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <ingest/FileManager.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingest/FlightImporter.h>
#include <ingest/LocalFileClient.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingestfixtures/IngestFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPointOfInterest.h>
#include <missionfixtures/FlightGenerator.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>

using namespace korv;
using korv::testing::IngestFixture;

namespace {

constexpr int Wait = 120000;

QString g_point; // where the first import kills the driver
bool g_armed = false;

void killHere(const char* point)
{
    if (g_armed && g_point == QLatin1String(point)) {
        std::cerr << "killed at " << point << std::endl;
        std::raise(SIGKILL);
    }
}

/// The library, with the import's kill points around storing a row.
class HookedDatabase : public FlightDatabase
{
public:
    using FlightDatabase::FlightDatabase;
    bool addFlight(const FlightDescriptorData& data) override
    {
        killHere("before-row");
        const bool stored = FlightDatabase::addFlight(data);
        if (stored)
            killHere("after-row");
        return stored;
    }
};

/// This computer's files, with the import's kill points inside copying and
/// removing: after the first path.
class HookedClient : public LocalFileClient
{
public:
    bool copyPaths(const QList<PathCopy>& paths, TaskInfoPtr task) const override
    {
        if (paths.size() < 2 || !g_armed)
            return LocalFileClient::copyPaths(paths, task);
        if (!LocalFileClient::copyPaths(paths.mid(0, 1), TaskInfoPtr::create()))
            return false;
        killHere("copy");
        return LocalFileClient::copyPaths(paths.mid(1), task);
    }
    bool removePaths(const QList<SourcePath>& paths, TaskInfoPtr task) const override
    {
        if (paths.size() < 2 || !g_armed)
            return LocalFileClient::removePaths(paths, task);
        LocalFileClient::removePaths(paths.mid(0, 1), TaskInfoPtr::create());
        killHere("removing");
        return LocalFileClient::removePaths(paths.mid(1), task);
    }
};

struct Work
{
    QDir root;
    QString drives() const { return root.filePath(QStringLiteral("drives")); }
    QString own() const { return root.filePath(QStringLiteral("own")); }
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString manifest() const { return root.filePath(QStringLiteral("manifest.json")); }
    QString exports() const { return root.filePath(QStringLiteral("exports")); }
};

void useHome(const Work& work)
{
    const QDir home(work.home());
    home.mkpath(QStringLiteral("."));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
}

void setNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumeris"));
}

QJsonObject readManifest(const Work& work)
{
    QFile file(work.manifest());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

/// Turns the event loop until `done` answers true (false after `Wait`).
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > Wait)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/// The back end as the driver reaches it, whichever way it runs.
struct Backend
{
    FlightManager* manager = nullptr;
    TaskScheduler* scheduler = nullptr;
    NotificationCenter* center = nullptr;
    IVeldra* veldra = nullptr; // program only
    QList<TaskPtr> tasks;
    QSet<const Task*> ended; // tasks whose `finished` was handled

    void follow()
    {
        QObject::connect(scheduler, &TaskScheduler::aboutToAddTask, scheduler, [this](const TaskPtr& task) {
            tasks << task;
            // Connected after the operation's own handler, so it runs after it.
            QObject::connect(task.data(), &Task::finished, scheduler, [this, raw = task.data()] { ended << raw; });
        });
    }

    /// Runs `start` and waits until every task it queued has ended and its
    /// result was handled.
    bool run(const std::function<void()>& start)
    {
        const qsizetype before = tasks.size();
        start();
        const QList<TaskPtr> queued = tasks.mid(before);
        return spinUntil([&] {
            for (const TaskPtr& task : queued) {
                if (!ended.contains(task.data()))
                    return false;
            }
            return true;
        });
    }
};

// ---- Operations -------------------------------------------------------------

struct Driver
{
    Work work;
    Backend& backend;
    QRandomGenerator random;
    int exported = 0;

    FlightManager& manager() const { return *backend.manager; }

    template <typename T>
    T pick(const QList<T>& list)
    {
        return list.at(int(random.bounded(quint32(list.size()))));
    }

    void import(bool move)
    {
        const QStringList logs{IngestFixture::logDrive(work.drives())};
        const QStringList videos{IngestFixture::mediaDrive(work.drives())};
        backend.run([&] { manager().findFlights(logs, videos, true); });
        // Flights imported before are imported again too: the import finds
        // them in the library.
        QList<FlightDescriptor*> candidates;
        for (FlightDescriptor* found : manager().flightsToImport()->flights()) {
            if (found->importState() != FlightDescriptor::Importing)
                candidates << found;
        }
        if (candidates.isEmpty())
            return;
        FlightDescriptor* chosen = pick(candidates);
        std::cerr << (move ? "import-move " : "import ") << qPrintable(chosen->flight().uuid()) << std::endl;
        g_armed = !g_point.isEmpty();
        backend.run([&] { manager().importFlight(chosen, manager().coreSettings()->importFolder(), move, false); });
    }

    /// A library flight of the user's own folder that loads, or null.
    FlightDescriptor* ownFlight()
    {
        QList<FlightDescriptor*> own;
        for (FlightDescriptor* flight : manager().flights()->flights()) {
            if (flight->flight().ekvoFilePath().startsWith(work.own()) && QFileInfo::exists(flight->flight().ekvoFilePath()))
                own << flight;
        }
        return own.isEmpty() ? nullptr : pick(own);
    }

    Flight* open(FlightDescriptor* descriptor)
    {
        if (!descriptor)
            return nullptr;
        backend.run([&] { manager().openFlight(descriptor); });
        return manager().openedFlight(descriptor->flight().uuid());
    }

    void save()
    {
        Flight* flight = open(ownFlight());
        if (!flight)
            return;
        std::cerr << "save " << qPrintable(flight->descriptor()->flight().uuid()) << std::endl;
        FlightDescriptorData& data = flight->descriptor()->editFlight();
        data.setMission(data.inspectionName(), QStringLiteral("renamed %1").arg(random.bounded(1000)),
                        data.flightNumber(), data.dateTime());
        if (flight->pois()->pois().isEmpty())
            missionfixtures::fillFlight(*flight, 3, 2, QSize(320, 240));
        FlightFile::saveFlight(flight);
        manager().closeFlight(flight->descriptor());
    }

    void exportPoints()
    {
        if (!backend.veldra)
            return;
        Flight* flight = open(ownFlight());
        if (!flight)
            return;
        std::cerr << "export " << qPrintable(flight->descriptor()->flight().uuid()) << std::endl;
        if (flight->pois()->pois().isEmpty())
            missionfixtures::fillFlight(*flight, 3, 2, QSize(320, 240));
        const QString folder = QDir(work.exports()).filePath(QString::number(++exported));
        QDir().mkpath(folder);
        backend.run([&] { backend.veldra->exportPointsOfInterest(flight, folder); });
        manager().closeFlight(flight->descriptor());
    }

    void relocate()
    {
        const QJsonArray lost = readManifest(work).value(QStringLiteral("lost")).toArray();
        QList<QJsonObject> candidates;
        for (const QJsonValue& one : lost)
            candidates << one.toObject();
        if (candidates.isEmpty())
            return;
        const QJsonObject chosen = pick(candidates);
        const QString from = chosen.value(QStringLiteral("listed")).toString();
        const QString to = chosen.value(QStringLiteral("found")).toString();
        std::cerr << "relocate " << qPrintable(from) << std::endl;
        backend.run([&] { manager().relocateFlight(from, to); });
    }

    /// One operation, chosen at random among those that
    /// KILL_DRIVER_OPERATIONS names (comma-separated; all when unset).
    void one()
    {
        const QList<std::pair<QString, std::function<void()>>> all{
            {QStringLiteral("import"), [this] { import(false); }},
            {QStringLiteral("import-move"), [this] { import(true); }},
            {QStringLiteral("save"), [this] { save(); }},
            {QStringLiteral("relocate"), [this] { relocate(); }},
            {QStringLiteral("export"), [this] { exportPoints(); }},
        };
        const QStringList wanted =
            qEnvironmentVariable("KILL_DRIVER_OPERATIONS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        QList<std::function<void()>> operations;
        for (const auto& [name, operation] : all) {
            if (wanted.isEmpty() || wanted.contains(name))
                operations << operation;
        }
        if (!operations.isEmpty())
            pick(operations)();
    }
};

// ---- Checks -----------------------------------------------------------------

QJsonObject check(const Work& work, Backend& backend)
{
    QJsonArray problems;
    const auto problem = [&](const QString& text) { problems.append(text); };
    FlightManager& manager = *backend.manager;
    const QJsonObject manifest = readManifest(work);

    QSet<QString> lost;
    for (const QJsonValue& one : manifest.value(QStringLiteral("lost")).toArray())
        lost.insert(one.toObject().value(QStringLiteral("listed")).toString());
    if (backend.center) {
        for (const auto& notification : backend.center->notifications()) {
            if (notification->data().title() == QLatin1String("Flight not found")
                && !lost.contains(notification->data().message()))
                problem(QStringLiteral("listed flight not found: ") + notification->data().message());
        }
    }

    // Every listed flight loads.
    QSet<QString> listedPaths;
    QSet<QString> listedUuids;
    int loaded = 0;
    for (FlightDescriptor* descriptor : manager.flights()->flights()) {
        const QString path = QDir::cleanPath(descriptor->flight().ekvoFilePath());
        listedPaths.insert(path);
        listedUuids.insert(descriptor->flight().uuid());
        backend.run([&] { manager.openFlight(descriptor); });
        Flight* flight = manager.openedFlight(descriptor->flight().uuid());
        if (!flight || flight->loadFailed())
            problem(QStringLiteral("listed flight does not load: ") + path);
        else
            ++loaded;
        manager.closeAll();
    }

    // The import folder holds no partial copy, and every flight folder in
    // it is listed.
    const QString importFolder = manager.coreSettings()->importFolder();
    const QStringList staging = QDir(importFolder).entryList({FlightImporter::StagingPrefix + QLatin1Char('*')},
                                                             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : staging)
        problem(QStringLiteral("partial copy left: ") + entry);
    int folders = 0;
    for (const QString& entry : QDir(importFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.startsWith(FlightImporter::StagingPrefix))
            continue;
        ++folders;
        const QString flightFile = QDir(QDir(importFolder).filePath(entry)).filePath(entry + QStringLiteral(".ekvo"));
        if (!listedPaths.contains(QDir::cleanPath(flightFile)))
            problem(QStringLiteral("flight folder not listed: ") + entry);
    }

    // No drone copy was deleted without its row in the library.
    int touched = 0;
    FlightDatabase library(FlightDatabase::defaultDatabaseFilePath());
    QSet<QString> stored;
    for (const FlightDescriptorData& row : library.listFlights())
        stored.insert(row.uuid());
    for (const QJsonValue& value : manifest.value(QStringLiteral("drone")).toArray()) {
        const QJsonObject flight = value.toObject();
        bool missing = false;
        for (const QJsonValue& file : flight.value(QStringLiteral("files")).toArray())
            missing = missing || !QFileInfo::exists(file.toString());
        if (!missing)
            continue;
        ++touched;
        const QString uuid = flight.value(QStringLiteral("uuid")).toString();
        if (!stored.contains(uuid))
            problem(QStringLiteral("drone copy deleted without its row: ") + uuid);
    }
    return {{QStringLiteral("problems"), problems},
            {QStringLiteral("listed"), int(listedPaths.size())},
            {QStringLiteral("loaded"), loaded},
            {QStringLiteral("importFolders"), folders},
            {QStringLiteral("dronesTouched"), touched}};
}

// ---- Modes ------------------------------------------------------------------

/// Adds `count` flights to the drone, after those made before.
bool addDroneFlights(const Work& work, QJsonObject& manifest, int count, qint64 videoBytes)
{
    const int first = manifest.value(QStringLiteral("nextFlight")).toInt(1);
    QString error;
    if (!IngestFixture::makeModel2Flights(work.drives(), first, count, videoBytes, &error)) {
        std::cerr << qPrintable(error) << std::endl;
        return false;
    }
    QSet<QString> known;
    QJsonArray drone = manifest.value(QStringLiteral("drone")).toArray();
    for (const QJsonValue& flight : std::as_const(drone))
        known.insert(flight.toObject().value(QStringLiteral("uuid")).toString());
    for (const FlightDescriptorData& found :
         Tarvo2FlightFinder::findFlights({IngestFixture::logDrive(work.drives())},
                                         {IngestFixture::mediaDrive(work.drives())}, TaskInfoPtr::create())) {
        if (!known.contains(found.uuid())) {
            drone.append(QJsonObject{{QStringLiteral("uuid"), found.uuid()},
                                     {QStringLiteral("files"), QJsonArray::fromStringList(found.flightFiles())}});
        }
    }
    manifest.insert(QStringLiteral("drone"), drone);
    manifest.insert(QStringLiteral("nextFlight"), first + count);
    return true;
}

/// The user's own flights in the library: some as they are, some listed
/// where they no longer are (moved before this session; "Relocate" finds
/// them).
bool addOwnFlights(const Work& work, QJsonObject& manifest)
{
    FlightDatabase library(FlightDatabase::defaultDatabaseFilePath());
    const QDir own(work.own());
    const auto write = [](const FlightDescriptorData& flight) {
        return QDir().mkpath(QFileInfo(flight.ekvoFilePath()).absolutePath())
            && FlightFileEnvelope::writeFixture(flight.ekvoFilePath(), flight);
    };
    QJsonArray lost;
    for (int n = 0; n < 4; ++n) {
        FlightDescriptorData kept = missionfixtures::generatedFlight(QDir(own.filePath(QStringLiteral("kept"))), n);
        kept.setUuid(QStringLiteral("kept-%1").arg(n));
        FlightDescriptorData found = missionfixtures::generatedFlight(QDir(own.filePath(QStringLiteral("found"))), n);
        found.setUuid(QStringLiteral("moved-%1").arg(n));
        FlightDescriptorData listed = found;
        listed.setEkvoFilePath(QDir(own.filePath(QStringLiteral("lost"))).filePath(QStringLiteral("flight-%1.ekvo").arg(n)));
        if (!write(kept) || !write(found) || !library.addFlight(kept) || !library.addFlight(listed)) {
            std::cerr << "cannot make the user's flights: " << qPrintable(library.lastError()) << std::endl;
            return false;
        }
        lost.append(QJsonObject{{QStringLiteral("listed"), QDir::cleanPath(listed.ekvoFilePath())},
                                {QStringLiteral("found"), found.ekvoFilePath()}});
    }
    manifest.insert(QStringLiteral("lost"), lost);
    return true;
}

/// Makes the work folder; when it was made before, only adds flights to
/// the drone.
int prepare(const Work& work, int flights, qint64 videoBytes)
{
    QJsonObject manifest = readManifest(work);
    const bool fresh = manifest.isEmpty();
    if (!addDroneFlights(work, manifest, flights, videoBytes) || (fresh && !addOwnFlights(work, manifest)))
        return 1;
    QSaveFile file(work.manifest());
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(manifest).toJson());
    return file.commit() ? 0 : 1;
}

/// Runs `body` over the back end, in the program or over the services alone.
int withBackend(int argc, char** argv, bool program, const std::function<int(Backend&)>& body)
{
    Backend backend;
    if (program) {
        int programArgc = 1;
        lumerisdesk::RunOptions options;
        options.eventLoop = [&](QApplication&) {
            backend.veldra = VeldraProvider::get();
            backend.manager = qobject_cast<FlightManager*>(backend.veldra->flightManager());
            backend.scheduler = backend.veldra->tasks();
            backend.center = backend.veldra->notifications();
            backend.follow();
            backend.manager->waitForFlightsLoaded();
            return body(backend);
        };
        return lumerisdesk::run(programArgc, argv, options);
    }
    QApplication app(argc, argv);
    setNames();
    CoreSettings settings(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Lumeris")));
    FlightDescriptorList toImport;
    FlightDescriptorList flights;
    HookedDatabase library(FlightDatabase::defaultDatabaseFilePath());
    TaskScheduler scheduler(8.0);
    NotificationCenter center;
    CoreNotifier notifier(&center);
    FlightManager manager(&toImport, &flights, &library, &scheduler, &settings);
    manager.setNotifier(&notifier);
    manager.setSetupFileManagerCallback(
        [](FileManager* files) { files->setClient(QSharedPointer<HookedClient>::create()); });
    scheduler.start();
    backend.manager = &manager;
    backend.scheduler = &scheduler;
    backend.center = &center;
    backend.follow();
    manager.loadFlights();
    manager.waitForFlightsLoaded();
    const int code = body(backend);
    manager.closeAll();
    scheduler.stop();
    scheduler.waitForFinished();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: lumerisdesk_kill_driver prepare|work|check <work> ..." << std::endl;
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const Work work{QDir(QString::fromLocal8Bit(argv[2]))};
    useHome(work);
    if (mode == QLatin1String("prepare") && argc == 5) {
        QCoreApplication app(argc, argv);
        setNames();
        return prepare(work, QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toLongLong());
    }
    const bool program = argc > 3 && QByteArray(argv[3]) == "program";
    if (mode == QLatin1String("work") && argc >= 6) {
        const quint32 seed = QByteArray(argv[4]).toUInt();
        const int operations = QByteArray(argv[5]).toInt();
        g_point = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
        return withBackend(argc, argv, program, [&](Backend& backend) {
            std::cerr << "ready" << std::endl;
            Driver driver{work, backend, QRandomGenerator(seed)};
            if (!g_point.isEmpty()) {
                driver.import(true);
                return 3; // the point was never reached
            }
            for (int done = 0; operations == 0 || done < operations; ++done)
                driver.one();
            return 0;
        });
    }
    if (mode == QLatin1String("check")) {
        return withBackend(argc, argv, program, [&](Backend& backend) {
            const QJsonObject found = check(work, backend);
            std::cout << QJsonDocument(found).toJson(QJsonDocument::Compact).constData() << std::endl;
            return found.value(QStringLiteral("problems")).toArray().isEmpty() ? 0 : 1;
        });
    }
    std::cerr << "bad arguments" << std::endl;
    return 2;
}
