#pragma once

#include <ingest/IRobotStoragesManager.h>
#include <ingest/ingest_export.h>

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QStorageInfo>

namespace korv {

class Identification;
class Task;
class TaskScheduler;

/// The storages of a model-3 drone, read from its network share
/// "smb://HOST/logs".
///
/// The application mounts nothing: the share is read from the folder where
/// it is mounted. By default that is the desktop's GVfs mount point,
/// "$XDG_RUNTIME_DIR/gvfs/smb-share:server=HOST,share=logs"; the setting
/// "ingest/shareMountPoint" (QSettings of the application) replaces it, "%1"
/// in it standing for HOST. Its sub-folders "camera", "avionics" and "obc"
/// are the three storage roots, known under the prefixes below.
///
/// `update` (called by its owner's timer) sets each ready flag from its
/// folder's presence; the onboard-computer login flag stays false (nothing
/// logs in here). `isReady` holds when all three are present. `readyChanged`,
/// `storagesStateChanged` and `cameraStorageChanged` are emitted only on a
/// change.
///
/// Clearing runs as a task of the scheduler, one at a time in its queue
/// "clear-storage" (started at once without a scheduler), on a worker thread and ends with `storageCleared(success)` from that
/// worker: a full clear removes everything inside the storage's root (never
/// the root itself), a debug clear only its "debug" folder. Links are
/// removed as links, never followed, so nothing outside the root is touched.
/// Clearing a storage that cannot be reached fails.
class INGEST_EXPORT Tarvo3StoragesManager : public IRobotStoragesManager
{
    Q_OBJECT

public:
    static const QString s_CameraPathsPrefix;
    static const QString s_ObcPathsPrefix;
    static const QString s_AvionicsPathsPrefix;
    /// The settings key of the share's mount folder.
    static const QString s_mountPointSettingsKey;
    /// The folder of a storage that a debug clear empties.
    static const QString s_debugFolderName;

    /// `location` is "smb://HOST/logs"; `identification` and `scheduler`
    /// are not owned and may be null.
    Tarvo3StoragesManager(const QString& location, const Identification* identification, TaskScheduler* scheduler,
                          QObject* parent = nullptr);
    ~Tarvo3StoragesManager() override;

    bool isReady() const override;
    StoragesState storagesState() const override;
    QString cameraRoot() const override;
    QString obcRoot() const override;
    QString avionicsRoot() const override;
    const StoragePathTranslation& pathTranslations() const override;
    /// Hands the three storage roots to the file manager, so that an import
    /// or a deletion may touch files there.
    void setupFileManager(FileManager* fileManager) const override;

    /// The volume of the camera storage as last seen by `update`.
    QStorageInfo cameraStorage() const;
    /// The folder where the share is mounted.
    QString mountPoint() const;

public slots:
    void update();
    void clearCameraStorage(bool debugOnly);
    void clearObcStorage(bool debugOnly);

signals:
    void cameraStorageChanged();

private:
    void clearStorage(const QString& root, bool debugOnly, const QString& title);

    QString m_mountPoint;
    QPointer<const Identification> m_identification;
    QPointer<TaskScheduler> m_scheduler;
    StoragePathTranslation m_translations;
    StoragesState m_state;
    bool m_ready = false;
    QStorageInfo m_cameraStorage;
    /// Clearing tasks run without a scheduler, until they end.
    QList<QSharedPointer<Task>> m_ownTasks;
};

} // namespace korv
