/*
 * Works out where a drone's network share is mounted, maps the three storage prefixes to folders
 * below it, checks which of them are present and clears them in the background. The constructor
 * settles the mount point and the folders; readiness, storage state and the camera's volume are
 * refreshed in update(), so their getters answer with its last findings. Both clear methods run
 * through clearStorage, which wraps clearRoot in a WorkerTask and gives it to the scheduler or,
 * without one, starts it itself.
 */
#include <ingest/Tarvo3StoragesManager.h>

#include "IngestLogging_p.h"

#include <ingest/FileManager.h>

#include <coretools/FileRemoval.h>
#include <robot/Identification.h>
#include <tasks/Task.h>
#include <tasks/TaskScheduler.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

#include <unistd.h>

namespace korv {

namespace {

using FileRemoval::isGone;
using FileRemoval::removeWithoutFollowing;

/// Empties a storage root (everything, or its debug folder only).
bool clearRoot(const QString& root, bool debugOnly)
{
    // A missing root folder counts as a failure, not as a storage already empty.
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir())
        return false;
    if (debugOnly) {
        const QString debug = QDir(root).filePath(Tarvo3StoragesManager::s_debugFolderName);
        return isGone(debug) || removeWithoutFollowing(debug);
    }
    bool ok = true;
    // Hidden and System bring in dot files, broken links and special files, which a plain listing
    // omits; the root folder itself stays.
    const QDir dir(root);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        ok = removeWithoutFollowing(dir.filePath(entry)) && ok;
    return ok;
}

/// A task whose work runs on a worker of the global thread pool.
class WorkerTask : public Task
{
public:
    explicit WorkerTask(std::function<bool()> work)
        : m_work(std::move(work))
    {
    }

protected:
    bool startTask() override
    {
        // The worker gets copies of the work and of the shared info, plus a guarded pointer, as
        // the task may be released while the work runs. The result is set before onFinished is
        // queued, and the true returned here says only that the work was started.
        QPointer<Task> self(this);
        const TaskInfoPtr taskInfo = info();
        std::function<bool()> work = m_work;
        (void)QtConcurrent::run([self, taskInfo, work] {
            const bool success = work();
            taskInfo->setResult(success, success ? QString() : QObject::tr("Could not clear the storage"));
            // The task ends on its own thread; one released meanwhile is not called.
            if (Task* task = self.data()) {
                QMetaObject::invokeMethod(task, [self] {
                    if (self)
                        self->onFinished();
                }, Qt::QueuedConnection);
            }
        });
        return true;
    }

private:
    std::function<bool()> m_work;
};

/// The default mount folder of an SMB share: the desktop's GVfs mount point.
QString gvfsMountPoint(const QString& host, const QString& share)
{
    // For user id 1000, host "drone7" and share "data", and without XDG_RUNTIME_DIR, the result is
    // "/run/user/1000/gvfs/smb-share:server=drone7,share=data".
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(QString::number(getuid()));
    return QDir(runtime).filePath(QStringLiteral("gvfs/smb-share:server=%1,share=%2").arg(host, share));
}

} // namespace

const QString Tarvo3StoragesManager::s_CameraPathsPrefix = QStringLiteral("camera://");
const QString Tarvo3StoragesManager::s_ObcPathsPrefix = QStringLiteral("obc://");
const QString Tarvo3StoragesManager::s_AvionicsPathsPrefix = QStringLiteral("avionics://");
const QString Tarvo3StoragesManager::s_mountPointSettingsKey = QStringLiteral("ingest/shareMountPoint");
const QString Tarvo3StoragesManager::s_debugFolderName = QStringLiteral("debug");

Tarvo3StoragesManager::Tarvo3StoragesManager(const QString& location, const Identification* identification,
                                             TaskScheduler* scheduler, QObject* parent)
    : IRobotStoragesManager(parent)
    , m_identification(identification)
    , m_scheduler(scheduler)
{
    const QUrl url(location);
    const QString host = url.host();
    // The path's leading slash makes section 0 empty, so section 1 is the share: "/data/x" gives
    // "data".
    const QString share = url.path().section(QLatin1Char('/'), 1, 1);
    const QString configured = QSettings().value(s_mountPointSettingsKey).toString();
    // A configured mount point wins over the desktop's, and "%1" in it stands for the host:
    // "/mnt/%1" becomes "/mnt/drone7" for host "drone7". A text without "%1" is used as it stands,
    // since arg would find nothing to replace and print a warning.
    m_mountPoint = configured.isEmpty() ? gvfsMountPoint(host, share)
                                        : (configured.contains(QLatin1String("%1")) ? configured.arg(host) : configured);
    const QDir mount(m_mountPoint);
    m_translations.insert(s_CameraPathsPrefix, mount.filePath(QStringLiteral("camera")));
    m_translations.insert(s_AvionicsPathsPrefix, mount.filePath(QStringLiteral("avionics")));
    m_translations.insert(s_ObcPathsPrefix, mount.filePath(QStringLiteral("obc")));
    qCDebug(lcIngest) << "Storages of" << location << "read from" << m_mountPoint;
}

Tarvo3StoragesManager::~Tarvo3StoragesManager() = default;

bool Tarvo3StoragesManager::isReady() const
{
    return m_ready;
}

IRobotStoragesManager::StoragesState Tarvo3StoragesManager::storagesState() const
{
    return m_state;
}

QString Tarvo3StoragesManager::cameraRoot() const
{
    return m_translations.value(s_CameraPathsPrefix);
}

QString Tarvo3StoragesManager::obcRoot() const
{
    return m_translations.value(s_ObcPathsPrefix);
}

QString Tarvo3StoragesManager::avionicsRoot() const
{
    return m_translations.value(s_AvionicsPathsPrefix);
}

const StoragePathTranslation& Tarvo3StoragesManager::pathTranslations() const
{
    return m_translations;
}

void Tarvo3StoragesManager::setupFileManager(FileManager* fileManager) const
{
    if (!fileManager)
        return;
    // The folders are handed over whether or not they exist at the moment, so this does not depend
    // on update().
    fileManager->addStorageRoot(cameraRoot());
    fileManager->addStorageRoot(avionicsRoot());
    fileManager->addStorageRoot(obcRoot());
}

QStorageInfo Tarvo3StoragesManager::cameraStorage() const
{
    return m_cameraStorage;
}

QString Tarvo3StoragesManager::mountPoint() const
{
    return m_mountPoint;
}

void Tarvo3StoragesManager::update()
{
    StoragesState state;
    state.cameraReady = QFileInfo(cameraRoot()).isDir();
    state.avionicsReady = QFileInfo(avionicsRoot()).isDir();
    state.obcReady = QFileInfo(obcRoot()).isDir();
    const bool ready = state.cameraReady && state.avionicsReady && state.obcReady;

    // Stays invalid when the camera folder is missing; two invalid volumes compare equal below, so
    // a camera that stays away sends no signal.
    QStorageInfo camera;
    if (state.cameraReady)
        camera.setPath(cameraRoot());
    const bool cameraChanged = camera.isValid() != m_cameraStorage.isValid()
        || camera.rootPath() != m_cameraStorage.rootPath() || camera.bytesTotal() != m_cameraStorage.bytesTotal()
        || camera.bytesAvailable() != m_cameraStorage.bytesAvailable();
    // The changes are worked out and the new values stored before the first signal goes out, so a
    // slot called by any of the three signals reads one consistent state.
    const bool stateChanged = state != m_state;
    const bool readyChanged_ = ready != m_ready;
    m_state = state;
    m_ready = ready;
    m_cameraStorage = camera;

    if (readyChanged_)
        emit readyChanged();
    if (stateChanged)
        emit storagesStateChanged();
    if (cameraChanged)
        emit cameraStorageChanged();
}

void Tarvo3StoragesManager::clearCameraStorage(bool debugOnly)
{
    clearStorage(cameraRoot(), debugOnly, tr("Clearing camera storage"));
}

void Tarvo3StoragesManager::clearObcStorage(bool debugOnly)
{
    clearStorage(obcRoot(), debugOnly, tr("Clearing onboard computer storage"));
}

void Tarvo3StoragesManager::clearStorage(const QString& root, bool debugOnly, const QString& title)
{
    const QString serial = m_identification ? m_identification->robot().serialNumber() : QString();
    qCInfo(lcIngest) << title << (debugOnly ? "(debug data)" : "(everything)") << "of" << serial << root;
    // The work has its own copy of the root and goes on even if the manager is deleted meanwhile;
    // only the signal needs the manager. It is emitted on the worker's thread, before the task has
    // its result.
    QPointer<Tarvo3StoragesManager> self(this);
    auto task = TaskPtr(new WorkerTask([self, root, debugOnly] {
        const bool success = clearRoot(root, debugOnly);
        if (!success)
            qCWarning(lcIngest) << "Could not clear storage:" << root;
        if (self)
            emit self->storageCleared(success);
        return success;
    }));
    task->info()->setInfo(title, root, QStringLiteral("clear_storage"), false);
    if (m_scheduler) {
        m_scheduler->addTask(task, 0, QStringLiteral("clear-storage"));
        return;
    }
    // Without a scheduler the manager keeps the task until it ends.
    m_ownTasks.append(task);
    // Queued, so the task leaves the list after its own signal has returned and not during it. The
    // raw pointer serves only for comparison; a shared one captured in a connection of the task
    // itself would keep the task alive.
    connect(task.data(), &Task::finished, this, [this, task = task.data()] {
        m_ownTasks.removeIf([task](const TaskPtr& own) { return own.data() == task; });
    }, Qt::QueuedConnection);
    task->start();
}

} // namespace korv
