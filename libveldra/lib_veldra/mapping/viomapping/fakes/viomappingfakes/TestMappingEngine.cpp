/*
 * Plays a mapping engine whose tasks are ended by zero-length timers instead of by any work. A
 * mapping task ends only after something starts it, while an update task ends by itself. The
 * timers and the start connection are bound to the engine, so it must outlive its tasks: once it
 * is destroyed, a pending task is no longer finished.
 */
#include "viomappingfakes/TestMappingEngine.h"

#include <viomapping/IMaplabEngine.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QFileInfo>
#include <QTimer>

namespace korv {

// Both switches are shared by all engines in the process and outlast each of them, so a test that
// sets one has to set it back.
bool TestMappingEngine::m_failUpdate = false;
QString TestMappingEngine::m_unavailable;

TestMappingEngine::TestMappingEngine(QObject* parent)
    : IMappingEngine(false, parent)
    , m_backendRuntime(QStringLiteral("not_set"))
{
}

TestMappingEngine::~TestMappingEngine() = default;

TaskPtr TestMappingEngine::mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                                     const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                                     const Time& start, const Time& stop, ushort maxTrackingFailure,
                                     ushort optimizationRound, bool calibrationFlight, bool useCamImuCalibFile,
                                     bool overwriteExport, bool cleanUp)
{
    Q_UNUSED(videoFiles)
    Q_UNUSED(logFile)
    Q_UNUSED(flightId)
    Q_UNUSED(droneId)
    Q_UNUSED(robotType)
    Q_UNUSED(start)
    Q_UNUSED(stop)
    Q_UNUSED(maxTrackingFailure)
    Q_UNUSED(optimizationRound)
    Q_UNUSED(calibrationFlight)
    Q_UNUSED(useCamImuCalibFile)
    Q_UNUSED(overwriteExport)
    Q_UNUSED(cleanUp)
    const bool holdsEntries =
        !vioFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
    // A folder that is empty or does not exist lists no entries and is accepted. Hidden and system
    // entries count, so a single dot file without the marker is enough for a refusal. The marker
    // has to be a file; a folder of that name does not count.
    if (holdsEntries && !QFileInfo(vioFolder.filePath(IMaplabEngine::vioFolderMarkerName())).isFile()) {
        setRefusal(QStringLiteral("The mapping output folder holds files that a mapping run did not make: %1")
                       .arg(vioFolder.path()));
        return {};
    }
    // Clears the text that an earlier refused call left, which would otherwise still be there
    // after this accepted one.
    setRefusal(QString());
    const TaskPtr task = Task::create();
    // Weak: a task that is never started must not keep itself alive through
    // its own connection.
    const QWeakPointer<Task> weakTask = task;
    connect(task->info().data(), &TaskInfo::started, this, [this, weakTask] {
        emit trackingComplete(0, {VioMapFiles(QStringLiteral("vio/pointcloud.pcd"),
                                              QStringLiteral("vio/trajectory.traj"), QStringLiteral("vio"))});
        // Taken after the signal, because a receiver may have dropped the last reference to the
        // task; then there is nothing left to finish.
        const TaskPtr task = weakTask.toStrongRef();
        if (!task)
            return;
        // The lambda holds a strong pointer, so the task lives until the timer fires even if the
        // caller lets go of it.
        QTimer::singleShot(0, this, [task] {
            // The result is set before `onFinished`, so whatever that call sets off can already
            // read it.
            task->info()->setSucceeded(QString());
            task->onFinished();
        });
    });
    return task;
}

TaskPtr TestMappingEngine::update()
{
    const TaskPtr task = Task::create();
    QTimer::singleShot(0, this, [task] {
        // The switch is read when the timer fires, not when `update` is called: `update()`
        // followed by `setFailUpdate(true)` before the event loop turns still ends in failure.
        task->info()->setResult(m_failUpdate ? Tasks::Failure : Tasks::Success, QString());
        task->onFinished();
    });
    return task;
}

bool TestMappingEngine::checkAvailability(QString& error)
{
    if (m_unavailable.isEmpty())
        return true;
    // Written only on failure; on success the caller's text stays as it was.
    error = m_unavailable;
    return false;
}

QString TestMappingEngine::backendRuntime() const
{
    return m_backendRuntime;
}

VioMapFiles TestMappingEngine::vioMapFiles() const
{
    return VioMapFiles();
}

bool TestMappingEngine::publicExtractServoAngle(const LogFile* file, uint startMs, uint stopMs,
                                                QList<MaskedFrame>& samples) const
{
    return extractServoAngle(file, startMs, stopMs, samples);
}

int TestMappingEngine::publicGetClosestServoIndexAtTime(const Time& t, const QList<MaskedFrame>& samples,
                                                        int startIndex) const
{
    return getClosestServoIndexAtTime(t, samples, startIndex);
}

bool TestMappingEngine::publicRetrieveServoAnglesAtFramesTime(const QList<Time>& frameTimes,
                                                              const QList<MaskedFrame>& samples,
                                                              QList<MaskedFrame>& frames) const
{
    return retrieveServoAnglesAtFramesTime(frameTimes, samples, frames);
}

void TestMappingEngine::setFailUpdate(bool fail)
{
    m_failUpdate = fail;
}

void TestMappingEngine::setUnavailable(const QString& error)
{
    m_unavailable = error;
}

bool TestMappingEngine::initialize(QSharedPointer<TaskInfo> task)
{
    Q_UNUSED(task)
    return true;
}

} // namespace korv
