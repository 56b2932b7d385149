/*
 * Runs one flight mapping as a main task with four steps: initialization, IMU extraction, then
 * visual tracking and map optimization side by side. mapFlight prepares the output folder and
 * returns the main task; starting that task builds the steps. Each step's end arrives in
 * finishedTask, which starts what follows or settles the main task. The optimization step sends
 * one request through the client and waits while the message slots settle its TaskInfo. The run
 * ends once, in endRun, when the main task has ended and no started step is still at work.
 */
#include "viomapping/IMaplabEngine.h"

#include "viomapping/Logging_p.h"

#include <concurrenttask/ConcurrentTask.h>
#include <coretools/FilesUtils.h>
#include <coretools/WholeFileWriter.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <system_error>

namespace korv {

// The optimization step looks for an abort at this interval, so it notices one after about 200 ms
// at the latest while its loop is free.
const int IMaplabEngine::s_abortCheckIntervalMs = 200;
const int IMaplabEngine::s_optiProgressIntervalMs = 1000;

namespace {

const QString s_titleVideoExtraction = QStringLiteral("[VIO engine - Frames tracking] ");
const QString s_titleMapOptimization = QStringLiteral("[VIO engine - Map optimization] ");

// canonicalFilePath resolves links but is empty for a path that does not exist; such a path falls
// back to its cleaned absolute form.
QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// True when `folder` is `path` itself or one of its parents.
bool isSameOrParent(const QString& folder, const QString& path)
{
    if (folder == path)
        return true;
    // The closing slash keeps siblings apart: "/data/vio" is no parent of "/data/vio2". A root
    // already ends in a slash and must not get a second one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QStringList folderEntries(const QDir& folder)
{
    // Hidden and system entries count too, so a folder holding only dot files is not taken for
    // empty. The marker is itself such an entry, and callers that do not want it filter it out.
    return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The leading '#' makes readMarker skip this line as a comment.
const char s_markerHeader[] = "# Made by a mapping run. A later run removes the entries listed below, and nothing else.";

// The entries a marker lists: plain names of the folder, the marker itself
// never among them.
QStringList readMarker(const QDir& folder)
{
    QFile marker(folder.filePath(IMaplabEngine::vioFolderMarkerName()));
    // Without a readable marker nothing is listed, so nothing will be removed on its account.
    if (!marker.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    while (!marker.atEnd()) {
        const QString line = QString::fromUtf8(marker.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // These names are later removed from the disk, so a line that validateName turns down, the
        // marker's own name and repeats are all left out.
        const QString name = FilesUtils::validateName(line);
        if (!name.isEmpty() && name != IMaplabEngine::vioFolderMarkerName() && !names.contains(name))
            names.append(name);
    }
    return names;
}

bool writeMarker(const QDir& folder, QStringList names)
{
    // The list is taken by value, so sorting it leaves the caller's order alone.
    names.sort();
    WholeFileWriter marker(folder.filePath(IMaplabEngine::vioFolderMarkerName()));
    QByteArray text = QByteArray(s_markerHeader) + '\n';
    for (const QString& name : names)
        text += name.toUtf8() + '\n';
    // The commit comes last and only after a full-length write, so a short write is never
    // committed as the new marker.
    if (marker.open(QIODevice::WriteOnly | QIODevice::Text) && marker.write(text) == text.size() && marker.commit())
        return true;
    qCWarning(vioMappingLog).noquote().nospace() << "Could not write " << marker.fileName() << ": "
                                                << marker.errorString();
    return false;
}

// Removes one entry of a folder: a link as a link, a folder with its content.
bool removeEntry(const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test. An entry that
    // is already gone counts as removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link to a folder is excluded here and removed below as a link, so the content it points to
    // stays.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

// The arguments of mapFlight, kept by value because the steps run after that call has returned.
// The handler for the main task's start holds a copy, and so do the steps that need them.
struct IMaplabEngine::RunArguments
{
    QStringList videoFiles;
    QString logFile;
    QDir vioFolder;
    QString flightId;
    DroneSpecType::Type robotType;
    Time start;
    Time stop;
    ushort maxTrackingFailure;
    ushort optimizationRound;
    bool calibrationFlight;
    bool overwriteExport;
    // A plain file name inside the vio folder, or empty when the common calibration is used.
    QString calibrationFile;
};

// A random identifier gives each engine its own workspace path. The Id128 form is 32 hexadecimal
// digits without braces or dashes.
IMaplabEngine::IMaplabEngine(bool printProgress, QObject* parent)
    : IMappingEngine(printProgress, parent)
    , m_workspaceFolder(QStringLiteral("/workspace_") + QUuid::createUuid().toString(QUuid::Id128))
{
}

IMaplabEngine::~IMaplabEngine()
{
    // The run has to end while this class's members still exist, as both the steps and the
    // clean-up use them.
    endRunBeforeDestruction();
}

void IMaplabEngine::endRunBeforeDestruction()
{
    // There is nothing to end when no run was accepted or when it has already ended.
    if (!m_mainTask || m_runEnded)
        return;
    // From here on startStep refuses. Otherwise an initialization that succeeds during the wait
    // below would start the extraction.
    m_stopping = true;
    const TaskInfoPtr info = m_mainTask->info();
    if (!m_unfinishedSteps.isEmpty()) {
        info->abort();
        // The steps' ends arrive through the event loop (and a step may wait
        // for this thread); `finishedTask` ends the run once they all returned.
        // The engine is often deleted from a posted event: the ends posted
        // before that event's round began then wake no waiting loop (it
        // would sleep with them queued), so they are delivered before each
        // wait. An end posted later wakes the wait.
        for (;;) {
            QCoreApplication::sendPostedEvents();
            // Tested between delivering and waiting: if the last step's end was among the events
            // just sent, there may be no further event to wake the wait.
            if (m_runEnded || m_unfinishedSteps.isEmpty())
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    // finishedTask may have ended the run inside the loop; a second endRun would clean up and
    // report the end twice.
    if (m_runEnded)
        return;
    if (info->result() == Tasks::NoResult)
        info->abort(); // `onFinished` then records it aborted
    m_mainEnded = true;
    endRun();
}

// Both retrieveImuCamCalibFile and saveCalibrationFile use this folder, so a calibration saved by
// one run is found by a later run for the same drone.
QString IMaplabEngine::cameraCalibrationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/camera-calibrations");
}

QVersionNumber IMaplabEngine::compatBackendVersion() { return QVersionNumber(1, 0); }
QVersionNumber IMaplabEngine::engineFrontendVersion() { return QVersionNumber(1, 0, 0); }
QString IMaplabEngine::vioFolderMarkerName() { return QStringLiteral(".mapping-run"); }
// Relative to the vio folder; saveCalibrationFile looks there for the result of a calibration
// flight.
QString IMaplabEngine::newCalibrationPath()
{
    return QStringLiteral("opti_map_1/1d68f4b2d31130a4c46f28dbd933ae0b.yaml");
}

QString IMaplabEngine::containerWorkspaceFolder() const { return m_workspaceFolder; }
VioMapFiles IMaplabEngine::vioMapFiles() const { return m_finalMap; }
MaplabCom* IMaplabEngine::client() const { return m_client; }
void IMaplabEngine::setPort(quint16 port) { m_port = port; }
quint16 IMaplabEngine::port() const { return m_port; }

// The client must not be null, since its message object is used at once. These connections are
// what lets server messages settle the optimization step.
void IMaplabEngine::setClient(MaplabCom* client)
{
    m_client = client;
    MaplabComMsg* msg = client->maplabComMsg();
    connect(msg, &MaplabComMsg::parsingError, this, &IMaplabEngine::onRecvParsingError);
    connect(msg, &MaplabComMsg::processingError, this, &IMaplabEngine::onRecvProcessingError);
    connect(msg, &MaplabComMsg::startedTracking, this, &IMaplabEngine::onRecvStartedTracking);
    connect(msg, &MaplabComMsg::trackingFailure, this, &IMaplabEngine::onRecvTrackingFailure);
    connect(msg, &MaplabComMsg::trackingComplete, this, &IMaplabEngine::onRecvTrackingComplete);
    connect(msg, &MaplabComMsg::startedOpti, this, &IMaplabEngine::onRecvStartedOpti);
    connect(msg, &MaplabComMsg::optiUpdate, this, &IMaplabEngine::onRecvOptiUpdate);
    connect(msg, &MaplabComMsg::singleFlightMappingResults, this, &IMaplabEngine::onRecvSingleFlightMappingResults);
    // The optimization step emits this signal, and a step may run on another thread; the
    // connection then queues the call to the engine's thread, where the client is used. Being
    // unique, it does not send a request twice after a second setClient.
    connect(this, &IMaplabEngine::sendMsgFromRootThread, this, &IMaplabEngine::onSendMsgFromRootThread,
            Qt::UniqueConnection);
}

// ---------------------------------------------------------------------------
// Preparing a run

bool IMaplabEngine::prepareVioFolder(const QDir& vioFolder, const QString& logFile, const QStringList& videoFiles,
                                     bool overwriteExport)
{
    // The comparison uses resolved paths, so a link that leads to the home folder is refused as
    // well.
    const QString path = canonical(vioFolder.path());
    if (QDir(path).isRoot() || path == canonical(QDir::homePath())) {
        qCCritical(vioMappingLog).noquote()
            << "[Maplab enigine error] The home folder or a file-system root is never a vio folder.\n"
                   + vioFolder.path();
        setRefusal(tr("The home folder or a file-system root is never a mapping output folder: %1")
                       .arg(vioFolder.path()));
        return false;
    }
    QStringList runEntries;
    if (vioFolder.exists() && !folderEntries(vioFolder).isEmpty()) {
        QStringList inputs{logFile};
        inputs += videoFiles;
        bool guarded = false;
        for (const QString& input : inputs) {
            // The folder is guarded when an input lies in it or anywhere below it. With the log in
            // "/flights/7", both "/flights/7" and "/flights" are guarded, while "/flights/7/vio"
            // is not.
            if (!input.isEmpty())
                guarded = guarded || isSameOrParent(path, canonical(QFileInfo(input).absolutePath()));
        }
        // The marker file shows that an earlier run used this folder. It does not outweigh the
        // guard: a folder containing the inputs is refused even with a marker.
        const bool ours = QFileInfo(QDir(path).filePath(vioFolderMarkerName())).isFile();
        if (guarded || !ours) {
            qCCritical(vioMappingLog).noquote()
                << "[Maplab enigine error] The vio folder holds files that a mapping run did not make; it is left "
                   "alone.\n"
                       + vioFolder.path();
            setRefusal(tr("The mapping output folder holds files that a mapping run did not make: %1")
                           .arg(vioFolder.path()));
            return false;
        }
        // Only what earlier runs wrote goes; what a user put there stays.
        runEntries = readMarker(QDir(path));
        if (overwriteExport) {
            for (const QString& name : runEntries) {
                // When a removal fails, the marker still lists all the names. A later attempt
                // passes over those already gone, because removeEntry counts a missing entry as
                // removed.
                if (!removeEntry(QDir(path), name)) {
                    qCCritical(vioMappingLog).noquote()
                        << "[Maplab enigine error] Removing the previous vio folder failed.\n"
                               + QDir(path).filePath(name);
                    setRefusal(tr("The previous mapping output could not be removed: %1")
                                   .arg(QDir(path).filePath(name)));
                    return false;
                }
            }
            // The removed names are no longer present. Without overwriting, the list is kept, so
            // older outputs still count as a run's and not as the user's.
            runEntries.clear();
        }
    }
    if (!FilesUtils::ensureFolder(vioFolder)) {
        qCCritical(vioMappingLog).noquote() << "[Maplab enigine error] Creating vio folder failed.\n" + vioFolder.path();
        setRefusal(tr("The mapping output folder could not be created: %1").arg(vioFolder.path()));
        return false;
    }
    // The entries present now that no run wrote are the user's, for good.
    m_userEntries.clear();
    // Has to follow the removal and precede the first output of this run. If the marker lists only
    // the IMU file and the folder also holds "notes.txt", then "notes.txt" is remembered here and
    // recordRunEntries will not list it.
    for (const QString& name : folderEntries(vioFolder)) {
        if (name != vioFolderMarkerName() && !runEntries.contains(name))
            m_userEntries.insert(name);
    }
    // The fixed outputs are listed before they are made, so a run that breaks off midway still
    // leaves a marker naming them.
    for (const QString& name : {logFileName(), imuFileName(), cameraFileName(), cameraFolderName()}) {
        if (!runEntries.contains(name))
            runEntries.append(name);
    }
    m_markerEntries = runEntries;
    if (!writeMarker(vioFolder, runEntries)) {
        qCCritical(vioMappingLog).noquote() << "[Maplab enigine error] Creating vio folder failed.\n" + vioFolder.path();
        setRefusal(tr("The mapping output folder could not be created: %1").arg(vioFolder.path()));
        return false;
    }
    return true;
}

// Adds to the marker what has appeared in the folder since prepareVioFolder. Names listed earlier
// stay even if their files are gone, which does no harm because removeEntry accepts missing
// entries.
void IMaplabEngine::recordRunEntries()
{
    if (!m_vioFolder.exists())
        return;
    QStringList entries = m_markerEntries;
    for (const QString& name : folderEntries(m_vioFolder)) {
        if (name != vioFolderMarkerName() && !m_userEntries.contains(name) && !entries.contains(name))
            entries.append(name);
    }
    m_markerEntries = entries;
    if (!writeMarker(m_vioFolder, entries))
        qCWarning(vioMappingLog).noquote() << "[Maplab enigine warning] The vio folder's marker could not be written.\n"
                + m_vioFolder.path();
}

// Returns the main task without starting it; nothing is mapped until the caller does so. An empty
// pointer means the run was refused, with the reason left through setRefusal.
TaskPtr IMaplabEngine::mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                                 const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                                 const Time& start, const Time& stop, ushort maxTrackingFailure,
                                 ushort optimizationRound, bool calibrationFlight, bool useCamImuCalibFile,
                                 bool overwriteExport, bool cleanUp)
{
    // m_mainTask is not reset when a run ends, so an engine accepts one run in its life. A call
    // refused by prepareVioFolder has not set it yet and may be repeated.
    if (m_mainTask) {
        qCWarning(vioMappingLog).noquote()
            << "[Maplab enigine warning] Map flight request while a mapping is already running.\n"
               "                         Ignoring the second mapping request.";
        setRefusal(tr("This mapping engine has already served a mapping run."));
        return {};
    }
    setRefusal(QString());
    m_cleanUp = cleanUp;
    m_vioFolder = vioFolder;
    m_droneId = droneId;
    if (!prepareVioFolder(vioFolder, logFile, videoFiles, overwriteExport))
        return {};

    // The calibration is copied only after the folder has been prepared. Earlier, the copy would
    // be recorded among the user's entries and no later run would remove it.
    QString calibrationFile;
    if (useCamImuCalibFile)
        calibrationFile = includeCalibrationFile(droneId);

    // Logging starts only now, when the folder exists and old outputs have been dealt with.
    initLogging(vioFolder);
    logMappingParameters(vioFolder, flightId, robotType, calibrationFile, start, stop, maxTrackingFailure,
                         optimizationRound, calibrationFlight);

    m_mainTask = Task::create();
    const TaskInfoPtr info = m_mainTask->info();
    Task* mainTask = m_mainTask.data();
    // Suppose the optimization fails while tracking is still writing frames: the abort asks
    // tracking to stop, and the clean-up waits for its end instead of removing the camera folder
    // under it.
    connect(info.data(), &TaskInfo::finished, this, [this, mainTask] {
        // A run that did not succeed stops the steps still at work; the run
        // ends (clean-up, `finished`) once they have all returned.
        if (mainTask->info()->result() != Tasks::Success && !m_unfinishedSteps.isEmpty())
            mainTask->info()->abort();
        m_mainEnded = true;
        endRunWhenStepsReturned();
    });
    connect(info.data(), &TaskInfo::abortRequested, this,
            [] { qCDebug(vioMappingLog) << "Map flight task: abort requested"; });
    info->setResources(5);

    const RunArguments run{videoFiles, logFile, vioFolder, flightId, robotType, start, stop, maxTrackingFailure,
                           optimizationRound, calibrationFlight, overwriteExport, calibrationFile};
    // The single-shot connection builds the tree once, even if the signal were emitted again.
    connect(info.data(), &TaskInfo::started, this, [this, run] { buildTree(run); }, Qt::SingleShotConnection);
    return m_mainTask;
}

// Creates all four steps at once, so the main task has its complete set of sub-tasks from the
// start, but starts only the first. handleFinishedStep starts the others.
void IMaplabEngine::buildTree(const RunArguments& run)
{
    struct Step
    {
        // A reference to the engine's member, so assigning it in the loop below fills m_initTask
        // and the others.
        TaskPtr& task;
        const char* title;
        const char* id;
        std::function<bool(QSharedPointer<TaskInfo>)> work;
        // Null for a step whose progress is not printed.
        void (IMaplabEngine::*progress)(quint64, quint64) const;
    };
    // QT_TR_NOOP only marks the titles for translation; the tr() call in the loop translates them
    // at run time. The lambdas copy run, because they are executed after this function has
    // returned.
    const Step steps[] = {
        {m_initTask, QT_TR_NOOP("VIO engine initialization"), "maplab_initialization",
         [this](QSharedPointer<TaskInfo> info) { return initialize(info); }, nullptr},
        {m_extractionTask, QT_TR_NOOP("IMU data extraction"), "maplab_extraction",
         [this, run](QSharedPointer<TaskInfo> info) {
             return exportImuData(run.overwriteExport, run.logFile, run.videoFiles, run.vioFolder, run.start, run.stop,
                                  info, logTextStream());
         },
         nullptr},
        {m_trackingTask, QT_TR_NOOP("Visual tracking"), "maplab_visual_tracking",
         [this, run](QSharedPointer<TaskInfo> info) {
             return extractVideoFrames(run.overwriteExport, run.videoFiles, run.vioFolder, run.start, run.stop,
                                       m_tiltSamples, info);
         },
         &IMaplabEngine::showProgressVideoExtraction},
        {m_optimizationTask, QT_TR_NOOP("Map optimization"), "maplab_optimization",
         [this, run](QSharedPointer<TaskInfo> info) {
             return startFlightMappingPipeline(run.flightId, run.robotType, run.start, run.stop, run.maxTrackingFailure,
                                               run.optimizationRound, run.calibrationFlight, run.calibrationFile, info);
         },
         &IMaplabEngine::showProgressMapOptimization},
    };
    for (const Step& step : steps) {
        step.task = ConcurrentTask<bool>::create(step.work);
        const TaskInfoPtr info = step.task->info();
        info->setInfo(tr(step.title), QString(), QString::fromLatin1(step.id), false);
        if (step.progress) {
            // Only the two steps that report progress, tracking and optimization, get this weight;
            // the others keep the default.
            info->setWeight(50);
            connect(info.data(), &TaskInfo::progressChanged, this, step.progress);
        }
        connect(step.task.data(), &Task::finished, this, &IMaplabEngine::finishedTask);
        m_mainTask->info()->addSubTask(info);
    }
    startStep(m_initTask);
}

bool IMaplabEngine::startStep(const TaskPtr& step) const
{
    if (m_stopping)
        return false;
    // Entered before the start, so that a step which ends at once is already in the set when
    // finishedTask removes it. A failed start takes it out again, or the run would wait for an end
    // that never comes.
    m_unfinishedSteps.insert(step->info()->uid());
    if (step->start())
        return true;
    m_unfinishedSteps.remove(step->info()->uid());
    return false;
}

// Called when the main task ends and again after each step's end; whichever comes last finds all
// conditions met and ends the run.
void IMaplabEngine::endRunWhenStepsReturned()
{
    if (!m_mainEnded || m_runEnded || !m_unfinishedSteps.isEmpty())
        return;
    endRun();
}

void IMaplabEngine::endRun()
{
    // Set first, so that a call coming back here from the clean-up or from onFinished does not end
    // the run again.
    m_runEnded = true;
    // The clean-up precedes onFinished, so whoever is told of the end finds the folder and its
    // marker in their final state.
    cleanUpResources();
    m_mainTask->onFinished();
}

// ---------------------------------------------------------------------------
// Steps

TaskPtr IMaplabEngine::taskFromId(quint64 uid) const
{
    for (const TaskPtr& task : {m_initTask, m_extractionTask, m_trackingTask, m_optimizationTask}) {
        // The members are null until buildTree has run, hence the first test.
        if (task && task->info()->uid() == uid)
            return task;
    }
    return {};
}

void IMaplabEngine::finishedTask(quint64 uid)
{
    // The step leaves the set before it is handled: handling the last one may settle the main
    // task, whose end handler then has to see an empty set. The check at the end covers a main
    // task that had ended earlier and was waiting for this step.
    m_unfinishedSteps.remove(uid);
    handleFinishedStep(uid);
    endRunWhenStepsReturned();
}

// Decides what follows a step: initialization leads to extraction, extraction to tracking and
// optimization together, and the end of either of those to the question whether the run is
// complete.
void IMaplabEngine::handleFinishedStep(quint64 uid)
{
    const TaskPtr task = taskFromId(uid);
    if (!task) {
        qCCritical(vioMappingLog) << "Unknown task uid for finished task";
        if (m_mainTask)
            m_mainTask->info()->setFailed(tr("Unknown task uid in mapping"));
        return;
    }
    const TaskInfoPtr info = task->info();
    const Tasks::Result result = info->result();
    log(QString(56, QLatin1Char('-')));
    log(QStringLiteral("Task ") + info->title() + QStringLiteral(" has sent result: ")
        + QString::fromLatin1(QMetaEnum::fromType<Tasks::Result>().valueToKey(result)));
    switch (result) {
    case Tasks::Failure:
    case Tasks::Aborted:
        // Only logs the message: no further step is started, and the main task's result is not set
        // here.
        log(info->message());
        return;
    case Tasks::Success:
        if (task == m_initTask) {
            qCDebug(vioMappingLog) << "Starting IMU extraction";
            startStep(m_extractionTask);
        } else if (task == m_extractionTask) {
            qCDebug(vioMappingLog) << "Starting processing";
            startProcessing();
        } else if (task == m_optimizationTask) {
            if (m_optiTimer)
                m_optiTimer->stop();
            // Done before the main task can succeed. The result is not used, so a calibration that
            // could not be saved is logged and the run still succeeds.
            if (m_calibrationFlight) {
                qCDebug(vioMappingLog) << "Saving calibration file";
                saveCalibrationFile();
            }
            m_optimizationSucceeded = true;
            finishMainTaskWhenDone();
        } else {
            // Only the tracking step is left here. It may end before or after the optimization, so
            // both branches make the same check.
            finishMainTaskWhenDone();
        }
        return;
    default:
        log(info->message());
        m_mainTask->info()->setFailed(tr("Unknown state received from %1").arg(info->title()));
        return;
    }
}

// The run has succeeded once the map is there and the frames are all written:
// the main task's end cleans the folder up, so it waits for the tracking step.
void IMaplabEngine::finishMainTaskWhenDone()
{
    // If the optimization ends after 40 s and tracking after 60 s, the first call finds tracking
    // unfinished and does nothing; the second one settles the run.
    if (m_optimizationSucceeded && m_trackingTask->info()->isFinished())
        m_mainTask->info()->setSucceeded(QString());
}

bool IMaplabEngine::startProcessing() const
{
    const bool tracking = startStep(m_trackingTask);
    const bool optimization = startStep(m_optimizationTask);
    // If either step cannot start, the main task is aborted, so that the other does not carry on
    // alone.
    if (!tracking || !optimization) {
        m_mainTask->abort();
        return false;
    }
    return true;
}

bool IMaplabEngine::exportImuData(bool overwrite, const QString& logFile, const QStringList& videoFiles,
                                  const QDir& vioFolder, const Time& start, const Time& stop,
                                  QSharedPointer<TaskInfo> task, QTextStream& log)
{
    task->setSyncSuccessFromSubtasks(true);
    const TaskInfoPtr parsing = task->addSubTask(tr("Parsing log"), QString(), QString());
    const TaskInfoPtr writing = task->addSubTask(tr("Writing IMU data"), QString(), QString());
    // The frames collected here are read by the tracking step, which starts only after this step
    // has succeeded.
    m_tiltSamples.clear();

    parsing->start();
    QList<Imu> samples;
    QString error;
    // The reader of the log's kind, told by its content as when the flight is opened.
    if (!extractFlightData(logFile, videoFiles, start, stop, samples, m_tiltSamples, error, parsing, log)) {
        qCDebug(vioMappingLog).noquote() << error;
        parsing->setFailed(error);
        writing->setFailed(error); // no sub-task is left without an outcome
        return false;
    }
    if (task->isAbortRequested())
        return false;
    // The sub-task was handed to the log reader, which may already have settled it; a result that
    // is there is kept.
    if (parsing->result() == Tasks::NoResult)
        parsing->setSucceeded(QString());

    writing->start();
    if (!writeImuToFile(overwrite, vioFolder, samples, error, writing)) {
        writing->setFailed(error);
        return false;
    }
    if (writing->result() == Tasks::NoResult)
        writing->setSucceeded(QString()); // an existing file kept
    return true;
}

// Connects to the mapping server and blocks in a local event loop until the handshake succeeds,
// the connection fails or the initialization is aborted. An abort only leaves the loop, so the
// result stays false.
bool IMaplabEngine::startMapcom()
{
    if (!m_client)
        return false;
    QEventLoop loop;
    // The lambdas below refer to local variables. This object's destruction cuts their connections
    // on return, so a later signal from the client cannot reach them.
    QObject context;
    bool result = false;
    connect(m_client, &MaplabCom::hanshakeComplete, &context, [&] {
        result = true;
        loop.quit();
    });
    connect(m_client, &MaplabCom::communicationError, &context, [&] {
        result = false;
        loop.quit();
    });
    connect(m_client, &MaplabCom::disconnected, &context, [&] {
        result = false;
        loop.quit();
    });
    // An abort of the initialisation (the run's, or the engine's end) stops waiting.
    const TaskInfoPtr step = m_initTask ? m_initTask->info() : TaskInfoPtr();
    if (step)
        connect(step.data(), &TaskInfo::abortRequested, &context, [&] { loop.quit(); });
    // Called after all the connections are made, so that no answer is missed.
    m_client->connectToDocker(QStringLiteral("localhost"), m_port);
    // An abort requested before the loop runs would be lost, because quitting a loop that is not
    // running has no effect; hence the direct check.
    if (!step || !step->isAbortRequested())
        loop.exec();
    return result;
}

// Sends the mapping request and blocks this step until there is an outcome. Normally a message
// slot settles the task through m_optiInfo, which ends the wait; otherwise the variable end
// records whether the connection, the protocol version or an abort ended it.
bool IMaplabEngine::startFlightMappingPipeline(const QString& flightId, DroneSpecType::Type robotType,
                                               const Time& start, const Time& stop, ushort maxTrackingFailure,
                                               ushort optimizationRound, bool calibrationFlight,
                                               const QString& calibrationFile, QSharedPointer<TaskInfo> task)
{
    m_calibrationFlight = calibrationFlight;
    // Must be set before the request goes out: the slots that give the verdict ignore their
    // message while this is null.
    m_optiInfo = task;

    const QString w = m_workspaceFolder;
    const QString slash = QStringLiteral("/");
    MaplabComMsg writer(false);
    // The files are named under the workspace folder, not under the local vio folder. An empty
    // calibration name stays empty instead of turning into a bare folder path.
    const QString request = writer.singleFlightMappingMsg(
        flightId, w + slash + cameraFolderName(), w + slash + cameraFileName(), w + slash + imuFileName(),
        calibrationFile.isEmpty() ? QString() : w + slash + calibrationFile, w, robotType, start, stop,
        maxTrackingFailure, optimizationRound, calibrationFlight);

    QEventLoop loop;
    QObject context;
    // Verdict is the starting value and remains when the task's own end quits the loop.
    enum class End { Verdict, Lost, Version, Abort } end = End::Verdict;
    QString versionText;
    connect(task.data(), &TaskInfo::finished, &context, [&] { loop.quit(); });
    if (m_client) {
        connect(m_client, &MaplabCom::disconnected, &context, [&] {
            end = End::Lost;
            loop.quit();
        });
        // A message that cannot be read is the message slots' to judge; only a
        // protocol version error ends the wait here.
        connect(m_client, &MaplabCom::communicationError, &context,
                [&](MaplabComError error, const QString& message) {
                    if (error != VersionError)
                        return;
                    end = End::Version;
                    versionText = message;
                    loop.quit();
                });
    }
    // The timer runs inside the loop below and turns an abort request into an end of the wait,
    // even when the server sends nothing.
    QTimer abortCheck;
    connect(&abortCheck, &QTimer::timeout, &context, [&] {
        if (task->isAbortRequested()) {
            qCDebug(vioMappingLog) << "Mapping: abort requested";
            end = End::Abort;
            loop.quit();
        }
    });
    abortCheck.start(s_abortCheckIntervalMs);

    emit sendMsgFromRootThread(request);
    task->setProgress(0, 10);
    // There is no wait when the task is already settled, or when there is no client whose signals
    // could end it.
    if (!task->isFinished() && !(m_client.isNull()))
        loop.exec();
    abortCheck.stop();

    // A slot has given the verdict, which may be a failure as well as a success. True only says
    // that nothing is left to set here; the outcome is in the task.
    if (task->isFinished())
        return true;
    // Tested before the error texts, so a connection lost during an abort is reported as an abort
    // and not as a failure.
    if (end == End::Abort || task->isAbortRequested()) {
        task->setResult(Tasks::Aborted, QString());
        return false;
    }
    QString text;
    // Without a client the code also gets here, with end still at Verdict, and reports the
    // connection as lost.
    if (end == End::Version)
        text = tr("[Communication error] Mapping engine protocol version mismatch.\n") + versionText;
    else
        text = tr("[Communication error] Connection to the mapping engine lost.");
    emit processingError(CommunicationError, text);
    task->setFailed(text);
    return false;
}

// ---------------------------------------------------------------------------
// Server messages

void IMaplabEngine::onSendMsgFromRootThread(const QString& msg) const
{
    // Without a client the message is dropped; the waiting step tests for a client itself.
    if (m_client)
        m_client->sendMessage(msg);
}

void IMaplabEngine::onRecvParsingError(const QString& message)
{
    // Null until the optimization step has begun, so a message that arrives earlier is ignored.
    if (!m_optiInfo)
        return;
    const QString text = tr("[Communication error] Unable to parse server message\n") + message;
    // Emitted before the task is marked failed, so the error is announced before its failure sets
    // off the end of the run.
    emit processingError(CommunicationError, text);
    m_optiInfo->setFailed(text);
}

void IMaplabEngine::onRecvProcessingError(int errorType, const QString& errorMsg)
{
    if (!m_optiInfo)
        return;
    const QString text = tr("[VIO Engine error] Processing failed with error type ") + QString::number(errorType)
        + QStringLiteral("\n") + errorMsg;
    emit processingError(EngineError, text);
    m_optiInfo->setFailed(text);
}

void IMaplabEngine::onRecvStartedTracking()
{
    qCInfo(vioMappingLog) << "[VIO status] Mapping started successfuly.";
    emit startedTracking();
}

void IMaplabEngine::onRecvTrackingFailure(ushort failureNo, const Time& failTime)
{
    qCInfo(vioMappingLog).noquote() << QStringLiteral("[VIO status] Tracking failure no %1 at time %2")
                                           .arg(failureNo)
                                           .arg(failTime.value(sec));
    emit trackingFailure(failureNo, failTime);
}

void IMaplabEngine::onRecvTrackingComplete(ushort mapNo, const QList<VioMapFiles>& mapFiles)
{
    qCInfo(vioMappingLog) << "[VIO status] Tracking phase completed successfuly.";
    emit trackingComplete(mapNo, mapFiles);
}

void IMaplabEngine::onRecvStartedOpti()
{
    if (!m_optiInfo)
        return;
    qCInfo(vioMappingLog) << "[VIO status] Optimization phase started successfuly.";
    m_optiInfo->setProgress(1, 100);
    emit startedOpti();
    // The time that tracking has taken so far serves as the estimate for the optimization;
    // updateOptiProgress measures against it.
    m_expectedOptiTime = Time(m_trackingTask ? m_trackingTask->info()->elapsedTime() : 0.0, sec, true);
    m_optiClock.start();
    // Created once and owned by the engine; a repeated start message only restarts it.
    if (!m_optiTimer) {
        m_optiTimer = new QTimer(this);
        connect(m_optiTimer, &QTimer::timeout, this, &IMaplabEngine::updateOptiProgress);
    }
    m_optiTimer->start(s_optiProgressIntervalMs);
}

void IMaplabEngine::onRecvOptiUpdate(const VioMapFiles& map)
{
    qCInfo(vioMappingLog) << "[VIO status] New optimized map received.";
    emit optiUpdate(map);
}

void IMaplabEngine::onRecvSingleFlightMappingResults(double quality, const VioMapFiles& map)
{
    if (!m_optiInfo)
        return;
    qCInfo(vioMappingLog) << "[VIO status] Single flight mapping completed successfully";
    m_optiInfo->setProgress(100, 100);
    // Stored before the success below, since that ends the step and the run; vioMapFiles must
    // return the map by then.
    m_finalMap = map;
    emit singleFlightMappingResults(quality, map);
    m_optiInfo->setSucceeded(QString());
}

bool IMaplabEngine::updateOptiProgress() const
{
    if (!m_optiInfo)
        return true;
    // Once the step has its verdict the timer stops itself, so no later tick overwrites the final
    // progress.
    if (m_optiInfo->isFinished()) {
        if (m_optiTimer)
            m_optiTimer->stop();
        return true;
    }
    const double expectedMs = m_expectedOptiTime.value(msec);
    quint64 percent = 100;
    // With 120 s of tracking as the estimate, 30 s of optimization give 30000 / 120000 * 100 = 25
    // percent. Past 120 s the value stays at 100, and an estimate of zero gives 100 at once.
    if (expectedMs > 0 && m_optiClock.isValid())
        percent = qMin<quint64>(100, static_cast<quint64>(double(m_optiClock.elapsed()) / expectedMs * 100));
    showProgressMapOptimization(percent, 100);
    m_optiInfo->setProgress(percent, 100);
    return !m_optiInfo->isAbortRequested();
}

void IMaplabEngine::showProgressVideoExtraction(quint64 done, quint64 total) const
{
    printProgress(s_titleVideoExtraction, done, total);
}

void IMaplabEngine::showProgressMapOptimization(quint64 done, quint64 total) const
{
    printProgress(s_titleMapOptimization, done, total);
}

// ---------------------------------------------------------------------------
// Calibration files

bool IMaplabEngine::retrieveImuCamCalibFile(const QString& droneId, QFileInfo& file)
{
    // The identifier becomes part of a file path, so one that validateName turns down finds no
    // file. The output argument is set only on success.
    const QString name = FilesUtils::validateName(droneId);
    if (name.isEmpty())
        return false;
    const QFileInfo found(QDir(cameraCalibrationFolder()).filePath(name + QStringLiteral(".yaml")));
    if (!found.isFile())
        return false;
    file = found;
    return true;
}

// Copies the drone's calibration into the vio folder and returns its bare name, which the request
// later puts behind the workspace path. Each failure is logged and gives an empty name, so the run
// goes on with the common calibration.
QString IMaplabEngine::includeCalibrationFile(const QString& droneId)
{
    // Tested here as well as in retrieveImuCamCalibFile, so that the log tells an unusable
    // identifier from a missing file.
    if (FilesUtils::validateName(droneId).isEmpty()) {
        qCWarning(vioMappingLog).noquote() << "[Include calibration] The drone identifier \"" + droneId
                + "\" cannot name a calibration file; using the common calibration.";
        return {};
    }
    QFileInfo source;
    if (!retrieveImuCamCalibFile(droneId, source)) {
        qCInfo(vioMappingLog).noquote() << "[Include calibration] Calibration file for drone " + droneId + " not found.";
        return {};
    }
    if (!FilesUtils::ensureFolder(m_vioFolder)) {
        qCCritical(vioMappingLog).noquote() << "[Include calibration] Impossible to create " + m_vioFolder.absolutePath();
        return {};
    }
    const QString target = m_vioFolder.filePath(source.fileName());
    QString reason;
    if (!FilesUtils::copyFile(source.absoluteFilePath(), target, &reason)) {
        qCCritical(vioMappingLog).noquote() << "[Include calibration] Unable to copy calibration file "
                + source.absoluteFilePath() + " to " + target + ": " + reason;
        return {};
    }
    return source.fileName();
}

// Makes the calibration found by this flight the drone's stored one, under the same name that
// retrieveImuCamCalibFile looks for. It must run after the optimization, which is expected to have
// left the new file in the vio folder.
bool IMaplabEngine::saveCalibrationFile()
{
    const QString name = FilesUtils::validateName(m_droneId);
    if (name.isEmpty()) {
        qCWarning(vioMappingLog).noquote() << "[Save Calibration] The drone identifier \"" + m_droneId
                + "\" cannot name a calibration file; the new calibration is not saved.";
        return false;
    }
    // The path of the calibration file without its last part, here "opti_map_1" inside the vio
    // folder. Testing it separately lets the log tell a missing map folder from a missing file.
    const QDir mapFolder(m_vioFolder.filePath(QFileInfo(newCalibrationPath()).path()));
    if (!mapFolder.exists()) {
        qCInfo(vioMappingLog).noquote() << "[Save Calibration] Map folder doesn't exist at " + m_vioFolder.absolutePath();
        return false;
    }
    const QFileInfo source(m_vioFolder.filePath(newCalibrationPath()));
    if (!source.isFile()) {
        qCInfo(vioMappingLog).noquote()
            << "[Save Calibration] New calibration file doesn't exist at " + source.absoluteFilePath();
        return false;
    }
    const QDir folder(cameraCalibrationFolder());
    if (!FilesUtils::ensureFolder(folder)) {
        qCCritical(vioMappingLog).noquote()
            << "[Save Calibration] Unable to create the calibration folder at " + folder.absolutePath();
        return false;
    }
    // Copied whole beside the drone's file, which it then replaces in one
    // step: a failed copy leaves the previous calibration as it was.
    const QString target = folder.filePath(name + QStringLiteral(".yaml"));
    QString reason;
    if (!FilesUtils::copyFile(source.absoluteFilePath(), target, &reason)) {
        qCCritical(vioMappingLog).noquote() << "[Save Calibration] Unable to save calibration file "
                + source.absoluteFilePath() + " to " + target + ": " + reason;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// End of a run, parameters

void IMaplabEngine::cleanUpResources()
{
    // Stopped first, so that no progress is reported once the run is being cleaned up.
    if (m_optiTimer)
        m_optiTimer->stop();
    IMappingEngine::cleanUpResources();
    // Only the camera folder and the IMU file go, which were made as input for the mapping; other
    // results in the vio folder stay.
    if (m_cleanUp) {
        QDir camera(m_vioFolder.filePath(cameraFolderName()));
        // The root test keeps the recursive removal from ever starting at a file-system root.
        if (!camera.isRoot() && camera.exists())
            camera.removeRecursively();
        QFile::remove(m_vioFolder.filePath(imuFileName()));
    }
    // Comes after the removals, so files just deleted are not picked up as new entries. Without an
    // accepted run there is no folder to record.
    if (m_mainTask)
        recordRunEntries();
}

// Called before the main task is created, so the log shows the run's settings ahead of any step's
// output.
void IMaplabEngine::logMappingParameters(const QDir& vioFolder, const QString& flightId,
                                         DroneSpecType::Type robotType, const QString& calibrationFile,
                                         const Time& start, const Time& stop, ushort maxTrackingFailure,
                                         ushort optimizationRound, bool calibrationFlight)
{
    // Six significant digits, not six decimals: 12.5 is written as "12.5" and 1234.5678 as
    // "1234.57".
    const auto seconds = [](const Time& t) { return QString::number(t.value(sec), 'g', 6); };
    log(QStringLiteral("Version: ") + QCoreApplication::applicationVersion());
    log(QStringLiteral("VIO engine frontend version: ") + engineFrontendVersion().toString());
    log(QStringLiteral("VIO engine compat version: ") + compatBackendVersion().toString());
    log(QStringLiteral("Mapcom version: ") + MaplabComMsg::s_version.toString());
    log(QStringLiteral("Flight id: ") + flightId);
    log(QStringLiteral("Start vio time: ") + seconds(start));
    log(QStringLiteral("Stop vio time: ") + seconds(stop));
    log(QStringLiteral("VIO folder: ") + vioFolder.path());
    log(QStringLiteral("Camera calibration file: ")
        + (calibrationFile.isEmpty() ? QStringLiteral("using common calibration file") : calibrationFile));
    log(QStringLiteral("Max tracking failure: ") + QString::number(maxTrackingFailure));
    log(QStringLiteral("Optimization round: ") + QString::number(optimizationRound));
    log(QStringLiteral("Robot type: ")
        + QString::fromLatin1(QMetaEnum::fromType<DroneSpecType::Type>().valueToKey(robotType)));
    log(QStringLiteral("Calibration flight: ") + (calibrationFlight ? QStringLiteral("True") : QStringLiteral("False")));
}

} // namespace korv
