/*
 * Runs a storages manager on temporary folders that stand in for the drone's mounted share. The
 * fixture writes the mount point setting, then makes the manager and starts the scheduler; the
 * tests create, replace and remove the storage folders below that point. The manager's state and
 * change signals are checked after calls to update(). Clearing runs in the background, as a task
 * when there is a scheduler, and reports through storageCleared, so those tests keep the event
 * loop turning until the results arrive.
 */
#include <ingest/Tarvo3StoragesManager.h>
#include <peers/TemporarySettings.h>
#include <robot/Identification.h>
#include <tasks/TaskScheduler.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using korv::IRobotStoragesManager;
using korv::Tarvo3StoragesManager;

namespace {

// Creates the missing parent folders first. A failed ASSERT here leaves just this helper: the
// failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

/// What `storageCleared` delivered, collected on the main thread, and the
/// thread it was emitted from.
struct ClearedRecorder
{
    explicit ClearedRecorder(IRobotStoragesManager* manager)
    {
        // Queued, so the slot runs in the thread of the context object once its event loop turns;
        // the list is then touched by that one thread and needs no lock.
        QObject::connect(manager, &IRobotStoragesManager::storageCleared, &context,
                         [this](bool success) { results.append(success); }, Qt::QueuedConnection);
        // Direct, so the slot runs in the thread that emits, which is the one to record. A queued
        // connection would always show the receiver's own thread.
        QObject::connect(manager, &IRobotStoragesManager::storageCleared, &context,
                         [this] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
    }

    // The receiver of both connections; they end when it is destroyed.
    QObject context;
    QList<bool> results;
    // Written by the emitting thread and read by the test, hence atomic.
    std::atomic<QThread*> emittedOn{nullptr};
};

/// A storages manager whose share is "mounted" in a temporary folder.
class StoragesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        ASSERT_TRUE(m_share.isValid());
        ASSERT_TRUE(m_outside.isValid());
        // In place before the manager is made, so that m_share is its mount point from the start.
        QSettings().setValue(Tarvo3StoragesManager::s_mountPointSettingsKey, m_share.path());
        m_identification.editRobot()->setSerialNumber(QStringLiteral("AB123"));
        m_manager = std::make_unique<Tarvo3StoragesManager>(QStringLiteral("smb://192.168.41.1/logs"),
                                                            &m_identification, &m_scheduler);
        m_scheduler.start();
    }

    QString share(const QString& relative) const { return QDir(m_share.path()).filePath(relative); }

    // Members are destroyed in reverse order: the manager goes first, while the scheduler and the
    // identification it holds pointers to still exist, and the settings go last.
    korv::testing::TemporarySettings m_settings{QStringLiteral("ingest")};
    QTemporaryDir m_share;
    QTemporaryDir m_outside;
    korv::Identification m_identification;
    korv::TaskScheduler m_scheduler{4.0};
    std::unique_ptr<Tarvo3StoragesManager> m_manager;
};

TEST_F(StoragesTest, RootsAndTranslationsUnderTheMountPoint)
{
    EXPECT_EQ(m_manager->mountPoint(), m_share.path());
    EXPECT_EQ(m_manager->cameraRoot(), share("camera"));
    EXPECT_EQ(m_manager->avionicsRoot(), share("avionics"));
    EXPECT_EQ(m_manager->obcRoot(), share("obc"));
    const korv::StoragePathTranslation& translations = m_manager->pathTranslations();
    EXPECT_EQ(translations.value(Tarvo3StoragesManager::s_CameraPathsPrefix), share("camera"));
    EXPECT_EQ(translations.value(Tarvo3StoragesManager::s_AvionicsPathsPrefix), share("avionics"));
    EXPECT_EQ(translations.value(Tarvo3StoragesManager::s_ObcPathsPrefix), share("obc"));
    EXPECT_TRUE(translations.value(QStringLiteral("unknown://")).isEmpty());

    korv::StoragePathTranslation table;
    table.insert(QStringLiteral("a"), QStringLiteral("/one"));
    // A second insert under the same key replaces the first.
    table.insert(QStringLiteral("a"), QStringLiteral("/two"));
    EXPECT_EQ(table.value(QStringLiteral("a")), QStringLiteral("/two"));

    // "%1" in the setting stands for the drone's address.
    QSettings().setValue(Tarvo3StoragesManager::s_mountPointSettingsKey, QStringLiteral("/mnt/%1/logs"));
    // The paths come from the URL and the settings, so neither an identification nor a scheduler
    // is needed here.
    Tarvo3StoragesManager other(QStringLiteral("smb://192.168.41.1/logs"), nullptr, nullptr);
    EXPECT_EQ(other.cameraRoot(), QStringLiteral("/mnt/192.168.41.1/logs/camera"));

    // Without the setting: the desktop's GVfs mount point of the share.
    QSettings().remove(Tarvo3StoragesManager::s_mountPointSettingsKey);
    // Fixed here so that the expected path does not depend on the session running the test. The
    // URL's host becomes the server part of the folder name and its path the share part.
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    Tarvo3StoragesManager gvfs(QStringLiteral("smb://192.168.41.1/logs"), nullptr, nullptr);
    EXPECT_EQ(gvfs.obcRoot(), QStringLiteral("/run/user/1000/gvfs/smb-share:server=192.168.41.1,share=logs/obc"));
}

TEST_F(StoragesTest, ReadyAndStateFollowTheFoldersSignalsOnlyOnAChange)
{
    QSignalSpy ready(m_manager.get(), &IRobotStoragesManager::readyChanged);
    QSignalSpy state(m_manager.get(), &IRobotStoragesManager::storagesStateChanged);
    QSignalSpy camera(m_manager.get(), &Tarvo3StoragesManager::cameraStorageChanged);
    EXPECT_FALSE(m_manager->isReady());
    EXPECT_EQ(m_manager->storagesState(), IRobotStoragesManager::StoragesState());
    EXPECT_FALSE(m_manager->cameraStorage().isValid());

    // No folder exists and none did before, so there is no change to signal.
    m_manager->update();
    EXPECT_EQ(ready.size(), 0);
    EXPECT_EQ(state.size(), 0);
    EXPECT_EQ(camera.size(), 0);

    ASSERT_TRUE(QDir().mkpath(share("camera")));
    ASSERT_TRUE(QDir().mkpath(share("obc")));
    m_manager->update();
    // Ready needs all three folders. With two of them the state changes, in one signal for both,
    // but readiness does not.
    EXPECT_EQ(ready.size(), 0);
    EXPECT_EQ(state.size(), 1);
    EXPECT_EQ(camera.size(), 1);
    const IRobotStoragesManager::StoragesState partial = m_manager->storagesState();
    EXPECT_TRUE(partial.cameraReady);
    EXPECT_FALSE(partial.avionicsReady);
    EXPECT_TRUE(partial.obcReady);
    EXPECT_FALSE(partial.obcLoginFailed);
    EXPECT_FALSE(m_manager->isReady());
    EXPECT_TRUE(m_manager->cameraStorage().isValid());
    EXPECT_GT(m_manager->cameraStorage().bytesTotal(), 0);

    m_manager->update();
    EXPECT_EQ(state.size(), 1);

    ASSERT_TRUE(QDir().mkpath(share("avionics")));
    m_manager->update();
    // The third folder completes the set, so this one update changes both the state and readiness.
    EXPECT_EQ(ready.size(), 1);
    EXPECT_EQ(state.size(), 2);
    EXPECT_TRUE(m_manager->isReady());
    m_manager->update();
    EXPECT_EQ(ready.size(), 1);
    EXPECT_EQ(state.size(), 2);

    // A plain file where a storage folder belongs is no storage.
    ASSERT_TRUE(QDir(share("camera")).removeRecursively());
    writeFile(share("camera"));
    // Remembered rather than written as a number, so the check below covers this change alone.
    const int cameraSignals = camera.size();
    m_manager->update();
    // The signal also comes when readiness is lost: the first was for becoming ready, the second
    // is for this.
    EXPECT_EQ(ready.size(), 2);
    EXPECT_EQ(state.size(), 3);
    EXPECT_FALSE(m_manager->isReady());
    EXPECT_FALSE(m_manager->storagesState().cameraReady);
    EXPECT_FALSE(m_manager->cameraStorage().isValid());
    EXPECT_EQ(camera.size(), cameraSignals + 1);
}

/// Fills a storage root with files, a debug folder, hidden entries and links
/// pointing outside it.
void fillRoot(const QString& root, const QString& outside)
{
    writeFile(QDir(root).filePath("flight1/video.mp4"));
    writeFile(QDir(root).filePath("debug/core.txt"));
    writeFile(QDir(root).filePath(".hidden"));
    writeFile(QDir(outside).filePath("precious/keep.txt"));
    writeFile(QDir(outside).filePath("file.txt"));
    // One link lies directly in the root and the other a level deeper, so a deletion that follows
    // links at either level would lose a file outside.
    ASSERT_TRUE(QFile::link(QDir(outside).filePath("precious"), QDir(root).filePath("linkToFolder")));
    ASSERT_TRUE(QFile::link(QDir(outside).filePath("file.txt"), QDir(root).filePath("flight1/linkToFile")));
}

TEST_F(StoragesTest, ClearingEverythingKeepsTheRootAndWhatLinksPointTo)
{
    const QString root = share("camera");
    fillRoot(root, m_outside.path());
    ClearedRecorder cleared(m_manager.get());

    m_manager->clearCameraStorage(false);
    // Waiting this way runs the event loop, without which the queued results would never be
    // delivered.
    QTRY_COMPARE_WITH_TIMEOUT(cleared.results.size(), 1, 10000);
    EXPECT_TRUE(cleared.results[0]);
    // Not null shows that the direct slot ran at all; the next check shows that the signal came
    // from a thread other than the test's.
    EXPECT_NE(cleared.emittedOn.load(), nullptr);
    EXPECT_NE(cleared.emittedOn.load(), QThread::currentThread());
    EXPECT_TRUE(QFileInfo(root).isDir());
    // Without the Hidden and System filters, a leftover dot file or a link whose target is gone
    // would not be listed, and the root would look empty.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(m_outside.path()).filePath("precious/keep.txt")));
    EXPECT_TRUE(QFile::exists(QDir(m_outside.path()).filePath("file.txt")));
}

TEST_F(StoragesTest, ClearingDebugDataOnly)
{
    const QString root = share("obc");
    fillRoot(root, m_outside.path());
    ClearedRecorder cleared(m_manager.get());
    m_manager->clearObcStorage(true);
    QTRY_COMPARE_WITH_TIMEOUT(cleared.results.size(), 1, 10000);
    EXPECT_TRUE(cleared.results[0]);
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath("debug")));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath("flight1/video.mp4")));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(".hidden")));
    // Asks about the link itself, while exists() would answer for its target.
    EXPECT_TRUE(QFileInfo(QDir(root).filePath("linkToFolder")).isSymLink());

    // A debug "folder" that is a link out of the root: the link goes, its target stays.
    ASSERT_TRUE(QFile::link(QDir(m_outside.path()).filePath("precious"), QDir(root).filePath("debug")));
    m_manager->clearObcStorage(true);
    QTRY_COMPARE_WITH_TIMEOUT(cleared.results.size(), 2, 10000);
    // The recorder keeps adding to one list, so the second run's result is at index 1.
    EXPECT_TRUE(cleared.results[1]);
    EXPECT_FALSE(QFileInfo(QDir(root).filePath("debug")).isSymLink());
    EXPECT_TRUE(QFile::exists(QDir(m_outside.path()).filePath("precious/keep.txt")));
}

TEST_F(StoragesTest, ClearingAStorageThatIsNotThereFails)
{
    // The fixture makes the share but no storage folders in it, so both roots are missing. Both
    // results must be false, so the order in which they arrive does not matter.
    ClearedRecorder cleared(m_manager.get());
    m_manager->clearCameraStorage(false);
    m_manager->clearObcStorage(true);
    QTRY_COMPARE_WITH_TIMEOUT(cleared.results.size(), 2, 10000);
    EXPECT_FALSE(cleared.results[0]);
    EXPECT_FALSE(cleared.results[1]);
}

TEST_F(StoragesTest, ClearingWithoutASchedulerStartsAtOnce)
{
    writeFile(share("camera/debug/core.txt"));
    Tarvo3StoragesManager manager(QStringLiteral("smb://192.168.41.1/logs"), nullptr, nullptr);
    ClearedRecorder cleared(&manager);
    manager.clearCameraStorage(true);
    // Asked for twice in a row, so the debug folder can already be gone when one of the two gets
    // to it. That still counts as success, as the camera root exists; a missing root is a failure.
    manager.clearCameraStorage(true);
    QTRY_COMPARE_WITH_TIMEOUT(cleared.results.size(), 2, 10000);
    EXPECT_TRUE(cleared.results[0]);
    EXPECT_TRUE(cleared.results[1]);
    EXPECT_FALSE(QFileInfo::exists(share("camera/debug")));
    // Keeps the event loop turning a little longer while the manager and the recorder still exist;
    // both are destroyed when the test ends.
    QTest::qWait(50);
}

TEST_F(StoragesTest, ClearingRunsAsATaskOfTheScheduler)
{
    ASSERT_TRUE(QDir().mkpath(share("camera")));
    QSignalSpy added(&m_scheduler, &korv::TaskScheduler::taskAdded);
    ClearedRecorder cleared(m_manager.get());
    m_manager->clearCameraStorage(true);
    // Checked with no event loop in between: the task is handed to the scheduler within the call
    // itself.
    EXPECT_EQ(added.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(cleared.results.size(), 1, 10000);
    // The result is sent from inside the running task and can arrive before the task has ended, so
    // the scheduler is waited for before the fixture is torn down.
    m_scheduler.waitForFinished();
}

} // namespace
