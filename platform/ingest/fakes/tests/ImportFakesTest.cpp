/*
 * Pins down how the two import fakes behave, so that tests built on them can rely on it. The file
 * client tests check its answers, the results it records on tasks, and the signals it emits,
 * including their order and the thread they arrive on. The storages manager tests work on folders
 * in a temporary directory, because readiness is read from the disk, and look at the translation
 * table and the state through the public interface.
 */
#include <importfakes/TestFileClient.h>
#include <importfakes/TestRobotStoragesManager.h>

#include <ingest/Tarvo3StoragesManager.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// A new task reads `Tasks::NoResult` until a call records something on it, which the signal order
// test depends on.
TaskInfoPtr newTask()
{
    return TaskInfoPtr(new TaskInfo());
}

TEST(TestFileClientTest, ADefaultClientFindsEverythingAndSucceeds)
{
    TestFileClient client;
    EXPECT_TRUE(client.exists(QStringLiteral("/x")));
    EXPECT_EQ(client.size(QStringLiteral("/x")), 0);
    EXPECT_EQ(client.totalSize({SourcePath(QStringLiteral("/x"))}), 0);
    EXPECT_TRUE(client.subDirs(QStringLiteral("/x"), {QStringLiteral("*")}).isEmpty());
    // Each call gets its own task, so a success recorded by the copy cannot pass for one recorded
    // by the removal.
    const TaskInfoPtr copy = newTask();
    const TaskInfoPtr remove = newTask();
    EXPECT_TRUE(client.copyPaths({PathCopy(QStringLiteral("/a"), QStringLiteral("/b"))}, copy));
    EXPECT_TRUE(client.removePaths({SourcePath(QStringLiteral("/a"))}, remove));
    EXPECT_TRUE(client.removeFolderIfEmpty(QStringLiteral("/a")));
    EXPECT_EQ(copy->result(), Tasks::Success);
    EXPECT_EQ(remove->result(), Tasks::Success);
}

// One row of the table below. `name` becomes the suffix of the generated test's name, so it must
// be unique and made of letters and digits.
struct Knobs
{
    const char* name;
    bool succeeds;
    bool exists;
    qint64 size;
    qint64 totalSize;
    QStringList subDirs;
};

class TestFileClientKnobsTest : public ::testing::TestWithParam<Knobs>
{
};

TEST_P(TestFileClientKnobsTest, AnswersTheKnobsWhateverTheArguments)
{
    const Knobs& knobs = GetParam();
    TestFileClient client(knobs.succeeds, knobs.exists, knobs.size, knobs.totalSize, knobs.subDirs);
    // A null text, a plain path and one with `..` in it must get the same answers, which shows
    // that the path is not looked at.
    for (const QString& path : {QString(), QStringLiteral("/a"), QStringLiteral("/a/b/../c")}) {
        EXPECT_EQ(client.exists(path), knobs.exists);
        EXPECT_EQ(client.size(path), knobs.size);
        EXPECT_EQ(client.subDirs(path, {QStringLiteral("2024*")}), knobs.subDirs);
        EXPECT_EQ(client.removeFolderIfEmpty(path), knobs.succeeds);
    }
    // Empty lists still get the knob's answer: the total is not summed from the paths, and a
    // removal of nothing can fail.
    EXPECT_EQ(client.totalSize({}), knobs.totalSize);
    const TaskInfoPtr task = newTask();
    EXPECT_EQ(client.removePaths({}, task), knobs.succeeds);
    EXPECT_EQ(task->result(), knobs.succeeds ? Tasks::Success : Tasks::Failure);

    // The second client starts from the defaults and gets the same row through the setters, so the
    // constructor and the setters are held to the same answers.
    TestFileClient setByKnob;
    setByKnob.setSucceeds(knobs.succeeds);
    setByKnob.setExists(knobs.exists);
    setByKnob.setSize(knobs.size);
    setByKnob.setTotalSize(knobs.totalSize);
    setByKnob.setSubDirs(knobs.subDirs);
    EXPECT_EQ(setByKnob.exists(QStringLiteral("/a")), knobs.exists);
    EXPECT_EQ(setByKnob.totalSize({SourcePath(QStringLiteral("/a"))}), knobs.totalSize);
    EXPECT_EQ(setByKnob.copyPaths({}, newTask()), knobs.succeeds);
}

// The rows mix values that real files would not give together, such as a missing path with two
// sub-folders and a size of -1, to show that the knobs are independent. In "Sizes" the total is 5
// * 2^40 = 5497558138880, which needs 64 bits; the cast to `qint64` comes before the shift because
// a 32-bit int cannot be shifted by 40.
INSTANTIATE_TEST_SUITE_P(
    Table, TestFileClientKnobsTest,
    ::testing::Values(Knobs{"Failing", false, false, 0, 0, {}},
                      Knobs{"Sizes", true, true, 4096, qint64(5) << 40, {}},
                      Knobs{"SubFolders", true, false, -1, 7, {QStringLiteral("2024-01"), QStringLiteral("2024-02")}}),
    [](const ::testing::TestParamInfo<Knobs>& info) { return std::string(info.param.name); });

TEST(TestFileClientTest, EveryCallIsReportedWithItsArguments)
{
    TestFileClient client;
    // The spies must exist before the calls, since a spy records only what is emitted after it
    // connects. In the checks below the first index picks the emission and the second the
    // argument.
    QSignalSpy exists(&client, &TestFileClient::existsCalled);
    QSignalSpy size(&client, &TestFileClient::sizeCalled);
    QSignalSpy total(&client, &TestFileClient::totalSizeCalled);
    QSignalSpy subDirs(&client, &TestFileClient::subDirsCalled);
    QSignalSpy copy(&client, &TestFileClient::copyPathsCalled);
    QSignalSpy remove(&client, &TestFileClient::removePathsCalled);
    QSignalSpy removeFolder(&client, &TestFileClient::removeFolderIfEmptyCalled);

    client.exists(QStringLiteral("/e"));
    client.size(QStringLiteral("/s"));
    // A call with no paths is reported too, so `total` holds two emissions: an empty list, then
    // "/1" and "/2".
    client.totalSize({});
    client.totalSize({SourcePath(QStringLiteral("/1")), SourcePath(QStringLiteral("/2"))});
    client.subDirs(QStringLiteral("/d"), {QStringLiteral("*.log")});
    const TaskInfoPtr task = newTask();
    const QList<PathCopy> copies{PathCopy(QStringLiteral("/a"), QStringLiteral("/b"))};
    client.copyPaths(copies, task);
    client.removePaths({SourcePath(QStringLiteral("/r"))}, task);
    client.removeFolderIfEmpty(QStringLiteral("/f"));

    EXPECT_EQ(exists.takeFirst()[0].toString(), QStringLiteral("/e"));
    EXPECT_EQ(size.takeFirst()[0].toString(), QStringLiteral("/s"));
    // Asserted rather than expected, because the next lines index into the emissions and must not
    // run when one is absent.
    ASSERT_EQ(total.count(), 2);
    EXPECT_EQ(total[0][0].toStringList(), QStringList());
    // The signal carries the paths as plain texts, although the call took `SourcePath` values.
    EXPECT_EQ(total[1][0].toStringList(), (QStringList{QStringLiteral("/1"), QStringLiteral("/2")}));
    EXPECT_EQ(subDirs[0][1].toStringList(), QStringList{QStringLiteral("*.log")});
    ASSERT_EQ(copy.count(), 1);
    // Reading the list back out of the recorded variant needs the metatype of `QList<PathCopy>`;
    // the elements then compare by source and destination.
    EXPECT_EQ(copy[0][0].value<QList<PathCopy>>(), copies);
    // Compares the shared pointers, so the signal must carry the caller's own task and not another
    // with equal contents.
    EXPECT_EQ(copy[0][1].value<TaskInfoPtr>(), task);
    EXPECT_EQ(remove[0][0].toStringList(), QStringList{QStringLiteral("/r")});
    EXPECT_EQ(removeFolder[0][0].toString(), QStringLiteral("/f"));
}

TEST(TestFileClientTest, TheCallSignalComesBeforeTheResultOnTheTask)
{
    TestFileClient client;
    client.setSucceeds(false);
    // Starts at a value that neither check below expects, so `NoResult` in it proves that the
    // receiver ran.
    Tasks::Result seen = Tasks::Aborted;
    // The direct connection runs the lambda inside `copyPaths`, at the moment of the emission. It
    // therefore reads the task before the failure is recorded, while the check after the call
    // reads it afterwards.
    QObject::connect(&client, &TestFileClient::copyPathsCalled, &client,
                     [&seen](const QList<PathCopy>&, const TaskInfoPtr& task) { seen = task->result(); },
                     Qt::DirectConnection);
    const TaskInfoPtr task = newTask();
    EXPECT_FALSE(client.copyPaths({}, task));
    EXPECT_EQ(seen, Tasks::NoResult);
    EXPECT_EQ(task->result(), Tasks::Failure);
}

TEST(TestFileClientTest, AReceiverOnAnotherThreadGetsTheTaskQueued)
{
    TestFileClient client;
    QThread thread;
    QObject receiver;
    // A queued call runs on the thread its receiver lives in, so the lambda runs on `thread` and
    // not on the test's own.
    receiver.moveToThread(&thread);
    thread.start();
    TaskInfoPtr received;
    QThread* ranOn = nullptr;
    // The blocking connection holds `removePaths` until the lambda has returned, so the locals
    // captured by reference are written before the test goes on. It needs the receiver on another
    // thread; on the emitting thread it would deadlock.
    QObject::connect(
        &client, &TestFileClient::removePathsCalled, &receiver,
        [&](const QStringList&, const TaskInfoPtr& task) {
            received = task;
            ranOn = QThread::currentThread();
        },
        Qt::BlockingQueuedConnection);
    const TaskInfoPtr task = newTask();
    client.removePaths({}, task);
    // The thread must have ended before the locals go out of scope: destroying a running `QThread`
    // aborts the program, and `receiver` still belongs to that thread.
    thread.quit();
    thread.wait();
    EXPECT_EQ(received, task);
    EXPECT_EQ(ranOn, &thread);
}

// Gives each test its own temporary directory, which is deleted with the fixture.
struct StoragesFixture : ::testing::Test
{
    QTemporaryDir dir;
    // Creates the folder on disk and returns its path, so a root set from it exists at once.
    QString folder(const QString& name)
    {
        QDir(dir.path()).mkpath(name);
        return QDir(dir.path()).filePath(name);
    }
};

TEST_F(StoragesFixture, ReadyOnlyWhenAllThreeRootsExist)
{
    TestRobotStoragesManager manager;
    EXPECT_FALSE(manager.isReady());
    EXPECT_TRUE(manager.cameraRoot().isEmpty());
    manager.setCameraRoot(folder(QStringLiteral("camera")));
    manager.setAvionicsRoot(folder(QStringLiteral("avionics")));
    // Two of the three roots exist here, which is not enough.
    EXPECT_FALSE(manager.isReady());
    manager.setObcRoot(folder(QStringLiteral("obc")));
    EXPECT_TRUE(manager.isReady());
    // The setters are not called again: readiness must follow the disk on each call and not
    // remember the earlier answer.
    QDir(manager.avionicsRoot()).removeRecursively();
    EXPECT_FALSE(manager.isReady());
}

TEST_F(StoragesFixture, RootsGoIntoTheTranslationTableUnderTheModel3Prefixes)
{
    TestRobotStoragesManager manager;
    // These paths need not exist, since the setters store the text without looking at the disk.
    // Setting the camera twice shows that the second path replaces the first under the same
    // prefix.
    manager.setCameraRoot(QStringLiteral("/first"));
    manager.setCameraRoot(QStringLiteral("/second"));
    manager.setObcRoot(QStringLiteral("/obc"));
    manager.setAvionicsRoot(QStringLiteral("/avionics"));
    EXPECT_EQ(manager.cameraRoot(), QStringLiteral("/second"));
    const StoragePathTranslation& table = manager.pathTranslations();
    EXPECT_EQ(table.value(Tarvo3StoragesManager::s_CameraPathsPrefix), QStringLiteral("/second"));
    EXPECT_EQ(table.value(Tarvo3StoragesManager::s_ObcPathsPrefix), QStringLiteral("/obc"));
    EXPECT_EQ(table.value(Tarvo3StoragesManager::s_AvionicsPathsPrefix), QStringLiteral("/avionics"));
}

TEST_F(StoragesFixture, TheStorageStateIsEditedInPlaceWithoutSignals)
{
    TestRobotStoragesManager manager;
    QSignalSpy state(&manager, &IRobotStoragesManager::storagesStateChanged);
    QSignalSpy ready(&manager, &IRobotStoragesManager::readyChanged);
    EXPECT_EQ(manager.storagesState(), IRobotStoragesManager::StoragesState());
    // The reference leads to the state the manager holds, so these edits show in the next
    // `storagesState`, and a flag not touched keeps its default.
    manager.editStoragesState().obcLoginFailed = true;
    manager.editStoragesState().cameraReady = true;
    EXPECT_TRUE(manager.storagesState().obcLoginFailed);
    EXPECT_TRUE(manager.storagesState().cameraReady);
    EXPECT_FALSE(manager.storagesState().avionicsReady);
    // A null file manager is accepted and nothing is done.
    manager.setupFileManager(nullptr);
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(ready.count(), 0);
}

} // namespace
