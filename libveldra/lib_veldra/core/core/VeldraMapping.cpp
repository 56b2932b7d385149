// The mapping operations of the central object: the mapping back end's
// environment, mapping a flight (open or closed, whole or in part) on the
// scheduler's "mapping" queue, and the maps, notifications and analytics
// that follow.

#include "Veldra.h"

#include "CoreLogging_p.h"
#include "CoreTasks.h"
#include "DroneModelReader_p.h"
#include "ICoreNotifier.h"
#include "IFlightManager.h"

#include <coretools/FilesUtils.h>
#include <coretools/SystemInfo.h>
#include <coretools/Versioning.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <robot/Identification.h>
#include <robot/Robot.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <units/Time.h>
#include <viomapping/IFlightMapper.h>
#include <viomapping/IFlightMapperFactory.h>
#include <viomapping/IMappingEngine.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>
#include <QVersionNumber>

#include <exception>

namespace korv {

namespace {

/// Older model-2 firmware may not map well.
const QVersionNumber MappingFirmwareMinimum(1, 4, 0);
/// The mapping output folder beside a flight file, and how far a unique
/// name beside it is sought.
const QString OutputFolderName = QStringLiteral("vio");
constexpr int UniqueFolderLimit = 100000;
constexpr TaskScheduler::Priority MappingPriority = 0;
// An engine update goes onto the same "mapping" queue as the mappings themselves, with 2 against
// their 0.
constexpr TaskScheduler::Priority EngineUpdatePriority = 2;

/// What a mapping reports to the analytics, taken when it is asked for (the
/// flight may be gone by its end).
struct MappingFacts
{
    QString uuid;
    QString firmwareVersion;
    QString droneId;
    // In seconds, like the start, stop and elapsed times used further down.
    double flightDurationS = 0;
    // Empty until a mapper exists to ask; mapOpenFlightPart fills it in before the first point at
    // which a failure can be reported.
    QString backendRuntime;
};

/// The identification of the flight's drone: its drone model's once the log
/// is read, else the one the flight file recorded.
const Identification& droneIdentification(const Flight* flight)
{
    if (const Robot* robot = flight->robot()) {
        // A robot can be there without an identification, so both are tested before the flight
        // file's record is used instead.
        if (const Identification* identification = robot->identification())
            return *identification;
    }
    return flight->descriptor()->flight().robot();
}

/// The drone type the mapping is run for: the drone model's, else the
/// flight file's; the older model when neither knows.
DroneSpecType::Type droneType(const Flight* flight)
{
    // Unlike droneIdentification, a drone model that is present but of Unknown type does not
    // settle the matter here: the flight file is asked next. A model saying Unknown and a file
    // saying Unknown therefore end as Tarvo2.
    if (const Robot* robot = flight->robot()) {
        const Identification* identification = robot->identification();
        if (identification && identification->robotType() != DroneSpecType::Unknown)
            return identification->robotType();
    }
    const DroneSpecType::Type recorded = flight->descriptor()->flight().robot().robotType();
    return recorded != DroneSpecType::Unknown ? recorded : DroneSpecType::Tarvo2;
}

// The back end's runtime is stored under the key the caller names: "mapping_backend_runtime" for a
// mapping that failed before it started, "mapping_backend_id" for one whose task finished. The
// result goes in as the plain integer of the enum, so renumbering Tasks::Result would change what
// is reported.
QJsonObject resultEvent(const MappingFacts& facts, double durationS, int trackingErrors, int maps,
                        const QString& error, Tasks::Result result, const char* backendKey)
{
    return QJsonObject{{QStringLiteral("uuid"), facts.uuid},
                       {QStringLiteral("firmware_version"), facts.firmwareVersion},
                       {QStringLiteral("drone_id"), facts.droneId},
                       {QStringLiteral("flight_duration"), facts.flightDurationS},
                       {QStringLiteral("duration"), durationS},
                       {QStringLiteral("tracking_error"), trackingErrors},
                       {QStringLiteral("number_of_maps"), maps},
                       {QStringLiteral("error"), error},
                       {QStringLiteral("system_version"), SystemInfo().windowsVersion()},
                       {QLatin1String(backendKey), facts.backendRuntime},
                       {QStringLiteral("result"), int(result)}};
}

/// A flight made for a moment from its database descriptor, with point-of-
/// interest and map managers of its own, all deleted together.
Flight* transientFlight(FlightDescriptor* descriptor, QObject* parent)
{
    // The flight's constructor needs both managers, so they are made first without a parent and
    // handed to the flight afterwards. From then on deleting the flight deletes them too, and
    // callers must not delete them separately.
    auto* pois = new PointOfInterestManager;
    auto* maps = new MapManager;
    auto* flight = new Flight(descriptor, pois, maps, parent);
    pois->setParent(flight);
    maps->setParent(flight);
    return flight;
}

/// Attaches a finished mapping to a flight that is not open: through a
/// transient flight read from its file and saved again. A file that does
/// not load is left as it is.
void addMapToClosedFlight(FlightDescriptor* descriptor, bool success, const QString& folder)
{
    // The caller looks the descriptor up by uuid when the mapping ends, so it is null if the
    // flight has left the list in the meantime.
    if (!descriptor) {
        qCCritical(lcCore).noquote() << "ERROR: Could not locate flight to add finished map" << folder;
        return;
    }
    // Cleared before the file is read, so that a file that does not load cannot leave the flight
    // marked, which would make every later mapping request for it return false.
    descriptor->setMappingInProgress(false);
    // No Qt parent is given because the unique_ptr is the owner; each return below deletes the
    // flight and its managers.
    std::unique_ptr<Flight> flight(transientFlight(descriptor, nullptr));
    QString error;
    // Loading comes first because the whole flight is saved again below: saving one that was not
    // filled from its file would lose what the file held.
    if (!FlightFile::loadFlight(flight.get(), &error)) {
        qCWarning(lcCore).noquote() << "The flight file does not load; the finished map is not saved into it:"
                                    << descriptor->flight().ekvoFilePath() << error;
        return;
    }
    // A failed mapping is passed on and saved as well, with success false; the map manager decides
    // what to keep of it.
    flight->maps()->handleMappingFinished(folder, success, descriptor->flight().videoOffset());
    if (!FlightFile::saveFlight(flight.get(), &error))
        qCWarning(lcCore).noquote() << "The finished map could not be saved into the flight file:" << error;
}

} // namespace

bool Veldra::automaticEnvironmentSetupAvailable() const
{
    return m_mapperFactory && m_mapperFactory->automaticEnvironmentSetupAvailable();
}

EnvForMapping::EnvForMappingState Veldra::environmentMappingState()
{
    // Without a factory the state reads Ready, yet mapOpenFlightPart refuses to map then. Ready
    // alone is no promise that a mapping can start.
    return m_mapperFactory ? m_mapperFactory->environmentMappingState() : EnvForMapping::Ready;
}

bool Veldra::setupEnvironmentForMapping()
{
    if (!m_mapperFactory)
        return false;
    // Only the two states that an installation can resolve go on; in any other, Ready included,
    // nothing is run and the answer is false.
    const EnvForMapping::EnvForMappingState state = m_mapperFactory->environmentMappingState();
    if (state != EnvForMapping::InstallRequired && state != EnvForMapping::KernelUpdateRequired)
        return false;
    const QString systemVersion = SystemInfo().windowsVersion();
    // Logged before the set-up runs, so one that never returns still leaves its start on record.
    // The system version is read once and used for both events.
    logAnalytics(QStringLiteral("wsl2_install_started"), {{QStringLiteral("system_version"), systemVersion}});
    const bool result = m_mapperFactory->setupEnvironmentForMapping();
    logAnalytics(QStringLiteral("wsl2_install_finished"),
                 {{QStringLiteral("success"), result}, {QStringLiteral("system_version"), systemVersion}});
    return result;
}

// Chooses the way by where the flight is now. An open flight is mapped through its live object,
// even though it may be in the list too; a listed one is read from its file first. A flight found
// in neither place is refused.
bool Veldra::mapFlightWhole(FlightDescriptor* descriptor)
{
    if (!descriptor || !m_flightManager) {
        qCCritical(lcCore) << "Null flight descriptor to map a flight";
        return false;
    }
    const QString uuid = descriptor->flight().uuid();
    if (Flight* flight = m_flightManager->openFlights().value(uuid, nullptr))
        return mapOpenFlightWhole(flight);
    if (m_flightManager->flights() && m_flightManager->flights()->contains(uuid))
        return mapClosedFlightWhole(descriptor);
    qCWarning(lcCore) << "Error: Flight to map is not open nor in the list";
    return false;
}

// The whole flight is the special case of a part: start and end 0, quality 1, no calibration and
// no calibration file.
bool Veldra::mapOpenFlightWhole(Flight* flight)
{
    // A zero start and end ask the mapper for the whole flight.
    return mapOpenFlightPart(flight, Time(0, sec, true), Time(0, sec, true), 1, false, false);
}

// Works in two stages: a task reads the drone model from the flight log, then its finished handler
// starts the mapping through mapOpenFlightWhole. True therefore means only that the reading was
// queued; the mapping can still be refused later, and that outcome reaches the user through the
// notifier, not through this return value.
bool Veldra::mapClosedFlightWhole(FlightDescriptor* descriptor)
{
    // A flight already on its way to a map (its log being read, or mapping)
    // is not read again for nothing.
    if (!descriptor || descriptor->isMappingInProgress())
        return false;
    const FlightDescriptorData& data = descriptor->flight();
    qCDebug(lcCore) << "Opening flight from descriptor for mapping" << data.uuid();
    // Parented to this object so that it is not left behind if the handler never runs; the
    // QPointer lets the handler notice that it has already gone.
    QPointer<Flight> flight = transientFlight(descriptor, this);
    QString error;
    if (!FlightFile::loadFlight(flight, &error)) {
        qCWarning(lcCore).noquote() << "Error: Could not load flight correctly" << data.ekvoFilePath() << error;
        delete flight;
        return false;
    }
    const QString logPath = data.flightLogFilePath();
    // The task captures the path by value and nothing of the flight, so it can run on another
    // thread while the flight stays with the main one.
    auto task = RobotTask::create([logPath](TaskInfoPtr info) { return readDroneModel(logPath, QString(), info); });
    task->info()->setInfo(tr("Opening flight %1 for mapping...").arg(data.flightDisplay()), QString(),
                          QStringLiteral("map_closed_flight"), false);
    // The handler captures the plain pointer, not the shared one: a shared pointer held by the
    // task's own connection would keep the task alive for good.
    RobotTask* raw = task.data();
    // Marked from now on: the mapping marks it again when it starts.
    const QPointer<FlightDescriptor> marked(descriptor);
    // The mark set for the reading has to be cleared before mapOpenFlightWhole is called, since
    // mapOpenFlightPart returns false for a flight already marked as in progress. The descriptor
    // is guarded because it may be deleted while the log is being read.
    connect(raw, &Task::finished, this, [this, raw, flight, marked] {
        Robot* robot = raw->result();
        if (marked)
            marked->setMappingInProgress(false);
        // Cancelled while it waited: no mapping follows.
        if (flight && raw->info()->result() != Tasks::Aborted) {
            // With the drone model set, the firmware check, the drone type and the analytics use
            // what the log says instead of the flight file's record.
            flight->setRobot(robot);
            mapOpenFlightWhole(flight);
        }
        // The mapping keeps only the uuid, the paths and the database descriptor.
        delete flight;
        // Deleted after the flight that was pointing at it, and also when the reading was
        // cancelled and no mapping followed. A null result is harmless here.
        delete robot;
    });
    // Set before queueing so that a second request for this flight is turned away from here on; a
    // refusal by the scheduler takes it back.
    descriptor->setMappingInProgress(true);
    if (!m_scheduler->addTask(task, MappingPriority)) {
        qCWarning(lcCore) << "The flight could not be queued for mapping:" << data.uuid();
        descriptor->setMappingInProgress(false);
        delete flight;
        return false;
    }
    return true;
}

// Prepares everything on the main thread, gets a task from the mapping engine, with one retry in a
// new folder, starts the engine's own update where needed, and queues the task. True means queued:
// the outcome arrives later through onMappingFinished. The descriptor is marked as in progress
// only after the scheduler has accepted the task, so the refusals before that have no mark to
// undo.
bool Veldra::mapOpenFlightPart(Flight* flight, const Time& start, const Time& end, int quality, bool calibrate,
                               bool useCalibrationFile)
{
    if (!m_mapperFactory) {
        qCCritical(lcCore) << "ERROR: Flight mapper factory undefined";
        return false;
    }
    if (!flight || !flight->descriptor() || flight->descriptor()->isMappingInProgress())
        return false;
    FlightDescriptor* descriptor = flight->descriptor();
    const FlightDescriptorData data = descriptor->flight();

    // Old firmware only brings a warning; the mapping goes on. With the minimum at 1.4.0, 1.3.9
    // warns and 1.4.0 does not. A flight whose log has not been read has no robot and is not
    // checked.
    if (const Robot* robot = flight->robot()) {
        const Identification* identification = robot->identification();
        if (identification && identification->robotType() == DroneSpecType::Tarvo2) {
            const QVersionNumber firmware = Versioning::parseVersion(identification->robot().firmwareVersion());
            if (firmware < MappingFirmwareMinimum && m_notifier)
                m_notifier->notifyOldFirmwareVersion(firmware, MappingFirmwareMinimum);
        }
    }

    const QString uuid = data.uuid();
    const Component& drone = droneIdentification(flight).robot();
    MappingFacts facts{uuid, drone.firmwareVersion(), drone.serialNumber(), data.duration().value(sec), QString()};
    // Start and stop are in seconds within the flight; both 0 stand for all of it. The same
    // options serve the second attempt below, which differs in its folder alone.
    const QVariantMap options{{IFlightMapper::RobotIdKey, drone.serialNumber()},
                              {IFlightMapper::FlightUuidKey, uuid},
                              {IFlightMapper::StartKey, start.value(sec)},
                              {IFlightMapper::StopKey, end.value(sec)},
                              {IFlightMapper::DoCalibrationKey, calibrate},
                              {IFlightMapper::UseCamImuCalibFileKey, useCalibrationFile},
                              {IFlightMapper::OverwriteExportKey, true},
                              {QStringLiteral("visualization"), false},
                              {QStringLiteral("quality"), quality}};
    const DroneSpecType::Type type = droneType(flight);
    // The engine decides what of an earlier run's output it may wipe there,
    // once it is known to be able to map at all.
    QString outputFolder = QFileInfo(data.ekvoFilePath()).absoluteDir().filePath(OutputFolderName);

    // Fails a mapping that never started: the user and the analytics learn why.
    auto failBeforeStart = [this, &facts](const QString& error, int trackingErrors) {
        // The facts are captured by reference, so the runtime filled in after this lambda is made
        // is still reported. That also ties the lambda to this call: it must not be stored or
        // connected to a signal.
        if (m_notifier)
            m_notifier->notifyFlightMappingDone(Tasks::Failure, error);
        logAnalytics(QStringLiteral("map_flight_started"), QJsonObject());
        logAnalytics(QStringLiteral("map_flight_failed"), QJsonObject());
        logAnalytics(QStringLiteral("map_flight_result"),
                     resultEvent(facts, 0, trackingErrors, 0, error, Tasks::Failure, "mapping_backend_runtime"));
    };

    // Declared outside the try block so that the catch can delete it.
    IFlightMapper* mapper = nullptr;
    try {
        mapper = m_mapperFactory->createFlightMapper(m_networkAccessManager, data.videoFilesPaths(),
                                                     data.flightLogFilePath(), QDir(outputFolder), type, false, this);
        IMappingEngine* engine = mapper->mappingEngine();
        facts.backendRuntime = engine->backendRuntime();
        QString error;
        if (!engine->checkAvailability(error)) {
            failBeforeStart(error, mapper->trackingFailuresCount());
            delete mapper;
            return false;
        }
        // A null task is the engine's refusal, not an exception; the reason is then read from the
        // engine before its mapper is deleted.
        TaskPtr task = mapper->buildMapForFlight(options, true);
        if (!task) {
            // The engine would not use the folder (not one a run made, or its
            // old output could not be removed): a new folder beside it.
            QString refusal = engine->refusal();
            const QString unique = FilesUtils::makeUnique(outputFolder, UniqueFolderLimit);
            delete mapper;
            // Nulled at once: if no unique name is found or the second createFlightMapper throws,
            // the deletes further down would otherwise hit the first mapper again.
            mapper = nullptr;
            if (!unique.isEmpty()) {
                qCWarning(lcCore).noquote() << "Mapping output folder refused (" + refusal + "), mapping into"
                                            << unique;
                // Replaced before the handlers below copy it, so temporary maps, the finished map
                // and the count of maps all refer to the folder really used.
                outputFolder = unique;
                mapper = m_mapperFactory->createFlightMapper(m_networkAccessManager, data.videoFilesPaths(),
                                                             data.flightLogFilePath(), QDir(outputFolder), type,
                                                             false, this);
                engine = mapper->mappingEngine();
                task = mapper->buildMapForFlight(options, true);
                if (!task)
                    refusal = engine->refusal();
            }
            if (!task) {
                // The reason is the second engine's if there was a second attempt, else the first
                // one's; the general text stands in when the engine gave none.
                if (refusal.isEmpty())
                    refusal = tr("The mapping engine refused to map this flight");
                qCCritical(lcCore).noquote() << "[VIO engine final result] Mapping refused by the engine:" << refusal;
                failBeforeStart(refusal, mapper ? mapper->trackingFailuresCount() : 0);
                delete mapper;
                return false;
            }
        }
        task->info()->setInfo(calibrate ? tr("Calibrating camera %1").arg(data.flightDisplay())
                                        : tr("Mapping flight %1").arg(data.flightDisplay()),
                              QString(), QStringLiteral("map_flight"), false);

        // The back end's update, hooked once per process until one fails.
        if (!m_mappingEngineUpdated) {
            // Connected before update() is called, so that an update task announced during that
            // call is queued too.
            connect(engine, &IMappingEngine::updateEngineStarted, this, [this](TaskPtr updateTask) {
                m_scheduler->addTask(updateTask, EngineUpdatePriority, MappingQueue);
            });
            // Set before the update's outcome is known, so that another mapping started meanwhile
            // does not begin a second update. Any end but success resets it, and the next mapping
            // tries again; a cancelled update does so without a notification.
            m_mappingEngineUpdated = true;
            auto updateEnded = [this](Tasks::Result result) {
                if (result == Tasks::Success)
                    return;
                if (result == Tasks::Failure && m_notifier)
                    m_notifier->notifyMappingEngineUpdateFailed();
                m_mappingEngineUpdated = false;
            };
            if (const TaskPtr update = engine->update()) {
                // An update that ended within the call is handled at once.
                if (update->info()->isFinished()) {
                    // Its finished signal has already been sent, so a connection made now would
                    // never be called.
                    updateEnded(update->info()->result());
                } else {
                    connect(
                        update->info().data(), &TaskInfo::finished, this,
                        [updateEnded](quint64, Tasks::Result result, const QString&) { updateEnded(result); },
                        Qt::SingleShotConnection);
                }
            }
        }

        if (!m_scheduler->addTask(task, MappingPriority, MappingQueue)) {
            const QString refused = tr("The mapping could not be queued");
            qCCritical(lcCore).noquote() << "[VIO engine final result]" << refused;
            failBeforeStart(refused, mapper->trackingFailuresCount());
            delete mapper;
            return false;
        }

        connect(mapper, &IFlightMapper::temporaryMapGenerated, this,
                [this, uuid, outputFolder](const QList<VioMapFiles>& mapFiles) {
                    onTemporaryMapAvailable(uuid, QDir(outputFolder), mapFiles);
                });
        // The handler runs long after this call, so mapper and task info are guarded; if either
        // has gone, it reports 0 tracking failures, or a duration of 0 and an empty message.
        const QPointer<IFlightMapper> guardedMapper(mapper);
        const QPointer<TaskInfo> info(task->info().data());
        connect(
            info.data(), &TaskInfo::finished, this,
            [this, uuid, outputFolder, facts, guardedMapper, info](quint64, Tasks::Result result, const QString&) {
                const double elapsedS = info ? info->elapsedTime() : 0.0;
                const QString message = info ? info->message() : QString();
                const QString text = result == Tasks::Success
                    ? tr("Mapped in %1").arg(Time(elapsedS, sec, true).toString(Time::Duration))
                    : message;
                qCInfo(lcCore).noquote() << "[VIO engine final result] " << result << message
                                         << "Mapping time:" << elapsedS;
                // The user sees the mapping time on success and the task's message otherwise,
                // while the analytics below get the message in both cases.
                onMappingFinished(uuid, result, text, outputFolder);
                // Counts the .pcd files directly in the output folder, not those in its
                // subfolders.
                const int maps = QDir(outputFolder).entryList({QStringLiteral("*.pcd")}, QDir::Files).size();
                logAnalytics(QStringLiteral("map_flight_result"),
                             resultEvent(facts, elapsedS, guardedMapper ? guardedMapper->trackingFailuresCount() : 0,
                                         maps, message, result, "mapping_backend_id"));
                // The engine's own clean-up runs as it goes.
                if (guardedMapper)
                    guardedMapper->deleteLater();
            },
            Qt::SingleShotConnection);

        descriptor->setMappingInProgress(true);
        flight->maps()->handleMappingStarted(outputFolder);
        return true;
    } catch (const std::exception& exception) {
        qCCritical(lcCore).noquote()
            << QStringLiteral("[VIO engine final result] Single flight mapping triggered an excpetion: ")
                + QString::fromLocal8Bit(exception.what());
        // Does nothing when the exception came from creating a mapper, as the pointer is null
        // then.
        delete mapper;
        flight->maps()->handleMappingFinished(QString(), false, Time());
        if (m_notifier)
            m_notifier->notifyFlightMappingDone(Tasks::Failure, tr("Exception during flight mapping"));
        return false;
    }
}

void Veldra::onTemporaryMapAvailable(QString uuid, QDir baseDir, QList<VioMapFiles> mapFiles)
{
    // The flight is looked up again for every batch, since it may have been closed since the
    // mapping began. Temporary maps are then dropped; the finished map still reaches the flight's
    // file.
    Flight* flight = m_flightManager ? m_flightManager->openFlights().value(uuid, nullptr) : nullptr;
    if (!flight)
        return;
    const Time videoOffset = flight->descriptor()->flight().videoOffset();
    for (const VioMapFiles& map : mapFiles) {
        qCDebug(lcCore) << "Temporary map available:" << map.mapFolderPath() << map.pointCloudPath()
                        << map.trajPath();
        // A relative map folder is resolved against the output folder: "a" under "vio" gives
        // "vio/a". An absolute path is taken as it is.
        flight->maps()->handleTemporaryMaps(baseDir.filePath(map.mapFolderPath()), videoOffset);
    }
}

void Veldra::onMappingFinished(QString uuid, Tasks::Result result, QString details, QString mapFolderPath)
{
    const bool success = result == Tasks::Success;
    // What counts is whether the flight is open now, not when the mapping began: an open one gets
    // the map in its live object, any other through its file. Writing to the file of an open
    // flight would bypass the object the user is working with.
    Flight* flight = m_flightManager ? m_flightManager->openFlights().value(uuid, nullptr) : nullptr;
    if (flight) {
        flight->descriptor()->setMappingInProgress(false);
        flight->maps()->handleMappingFinished(mapFolderPath, success, flight->descriptor()->flight().videoOffset());
    } else {
        FlightDescriptorList* flights = m_flightManager ? m_flightManager->flights() : nullptr;
        addMapToClosedFlight(flights ? flights->flight(uuid) : nullptr, success, mapFolderPath);
    }
    // Notified last, when the flight has already been given its map and its mark has been cleared.
    if (m_notifier)
        m_notifier->notifyFlightMappingDone(result, details);
}

} // namespace korv
