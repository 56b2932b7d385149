/*
 * Runs the importer end to end: a temporary folder plays the drone's avionics storage, a worker of
 * the global thread pool reads it, and the dumps go into a real SQLite database on the main
 * thread. A recording wrapper between importer and database notes each name passed to an add and
 * whether an add ran on another thread. Because reading, storing and deleting alternate between
 * threads, the tests run the event loop and drain the pool before they check results. They cover
 * name clashes, an unknown serial, a database that cannot store, and a manager deleted during its
 * import.
 */
#include <support/SqliteCli.h>

#include <crashvault/CrashVaultDatabase.h>
#include <crashvault/CrashVaultManager.h>
#include <ingest/Tarvo3StoragesManager.h>
#include <peers/TemporarySettings.h>
#include <robot/Identification.h>
#include <robot/Robot.h>
#include <veldratest/LogCapture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

using korv::CrashVaultDatabase;
using korv::CrashVaultManager;
using korv::ICrashVaultDatabase;
using CrashDump = korv::ICrashVaultDatabase::CrashDump;
using korv::logbooktest::SqliteCli;
using veldratest::LogCapture;

namespace {

/// Passes every call on to the real database and records what was asked,
/// and on which thread.
class RecordingDatabase : public ICrashVaultDatabase
{
public:
    // The wrapped database is not owned and must outlive this object; the tests declare it first.
    explicit RecordingDatabase(ICrashVaultDatabase* database)
        : m_database(database)
    {
    }

    bool addCrashDump(const CrashDump& dump) override
    {
        // thread() is the thread this object was made on, here the main one. The flag stays set
        // once raised, so a single add elsewhere is enough to fail the later check.
        offMainThread = offMainThread || QThread::currentThread() != thread();
        // Noted before the result is known, so a failed add counts as well; the test with a
        // database that cannot store waits for exactly such entries.
        added.append(dump.name);
        return m_database->addCrashDump(dump);
    }
    QList<CrashDump> listDumpsToUpload() const override { return m_database->listDumpsToUpload(); }
    bool setUploaded(const QString& name) override { return m_database->setUploaded(name); }
    CrashDump getCrashDump(const QString& name) const override { return m_database->getCrashDump(name); }

    QStringList added;
    bool offMainThread = false;

private:
    ICrashVaultDatabase* m_database;
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

/// A drone whose avionics storage is a temporary folder, with its crash dumps
/// imported into a real database on the main thread.
class CrashVaultManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        ASSERT_TRUE(m_share.isValid());
        ASSERT_TRUE(m_local.isValid());
        // Set before the storages manager is built below, so that its mount point is the temporary
        // share.
        QSettings().setValue(korv::Tarvo3StoragesManager::s_mountPointSettingsKey, m_share.path());
        // writeFile creates no folders, so the avionics folder has to exist before a test writes
        // dumps into it.
        ASSERT_TRUE(QDir(m_share.path()).mkpath(QStringLiteral("avionics")));
        m_robot.editIdentification()->editRobot()->setSerialNumber(QStringLiteral("AB123"));
        m_storages = std::make_unique<korv::Tarvo3StoragesManager>(QStringLiteral("smb://192.168.41.1/logs"),
                                                                   m_robot.identification(), nullptr);
    }

    void TearDown() override
    {
        // A deletion still running would work in the share while it is being removed; waiting also
        // lets late log entries arrive before they are scanned.
        QThreadPool::globalInstance()->waitForDone();
        // Qt's warning when a connection is used from another thread.
        for (const auto& entry : m_log.entries())
            EXPECT_FALSE(entry.text.contains(QLatin1String("does not belong to the calling thread")))
                << qPrintable(entry.text);
    }

    // Without a name this is the avionics folder itself.
    QString avionics(const QString& name = QString()) const
    {
        return QDir(m_storages->avionicsRoot()).filePath(name);
    }

    /// Runs one import and waits until the worker and the stores are done.
    void importAndWait(CrashVaultManager& manager, RecordingDatabase& database, int expectedStores)
    {
        manager.importCrashDumps();
        // The expected number is the total since the recorder was made, not that of this import:
        // the first test passes 2, then 4. Polling runs the event loop, which the deliveries to
        // the main thread need; a plain blocking wait would hold them up.
        QTRY_COMPARE_WITH_TIMEOUT(database.added.size(), expectedStores, 10000);
        // The first wait finishes what is in the pool, the 50 ms let the main thread handle what
        // was posted to it, and the second wait covers the deletions this may have started.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QThreadPool::globalInstance()->waitForDone();
    }

    LogCapture m_log;
    korv::testing::TemporarySettings m_settings{QStringLiteral("crashvault")};
    QTemporaryDir m_share;
    QTemporaryDir m_local;
    korv::Robot m_robot;
    // Declared after the robot, so it is destroyed before the robot whose identification it was
    // given.
    std::unique_ptr<korv::Tarvo3StoragesManager> m_storages;
};

TEST_F(CrashVaultManagerTest, StoresDumpsInNameOrderThenDeletesThem)
{
    writeFile(avionics("CRD_0002.LOG"), "second");
    writeFile(avionics("CRD_0001.LOG"), "first");
    writeFile(avionics("notes.txt"), "notes");
    CrashVaultDatabase real(QDir(m_local.path()).filePath("crashdump.sqlite"));
    RecordingDatabase database(&real);
    CrashVaultManager manager(&m_robot, m_storages.get(), &database);

    importAndWait(manager, database, 2);
    EXPECT_EQ(database.added, (QStringList{"AB123-CRD_0001", "AB123-CRD_0002"}));
    EXPECT_FALSE(database.offMainThread);
    EXPECT_EQ(real.listDumpsToUpload(),
              (QList<CrashDump>{{"AB123-CRD_0001", "first"}, {"AB123-CRD_0002", "second"}}));
    // Polled because the deletion runs on the pool after the store and may finish later than the
    // add that was waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(avionics("CRD_0001.LOG")) && !QFile::exists(avionics("CRD_0002.LOG")),
                             5000);
    EXPECT_TRUE(QFile::exists(avionics("notes.txt")));

    // Later: one new dump, and one whose name is already stored with other
    // text (stored beside the first under a name of its own).
    writeFile(avionics("CRD_0003.LOG"), "third");
    writeFile(avionics("CRD_0001.LOG"), "first again");
    importAndWait(manager, database, 4);
    // The clash is settled without an add under the taken name: "first again" reaches addCrashDump
    // once, as "-2", and CRD_0001 is still handled before CRD_0003.
    EXPECT_EQ(database.added.mid(2), (QStringList{"AB123-CRD_0001-2", "AB123-CRD_0003"}));
    // The expected order is that of storing, not of names: "AB123-CRD_0001-2" would sort before
    // "AB123-CRD_0002" but was added after it.
    EXPECT_EQ(real.listDumpsToUpload(), (QList<CrashDump>{{"AB123-CRD_0001", "first"},
                                                           {"AB123-CRD_0002", "second"},
                                                           {"AB123-CRD_0001-2", "first again"},
                                                           {"AB123-CRD_0003", "third"}}));
    QTRY_VERIFY_WITH_TIMEOUT(QDir(avionics()).entryList({"CRD_*"}, QDir::Files).isEmpty(), 5000);
}

TEST_F(CrashVaultManagerTest, AnEmptySerialLeavesTheDumpsOnTheDroneUntilItIsKnown)
{
    m_robot.editIdentification()->editRobot()->setSerialNumber(QString());
    writeFile(avionics("CRD_0001.LOG"), "first");
    CrashVaultDatabase real(QDir(m_local.path()).filePath("crashdump.sqlite"));
    RecordingDatabase database(&real);
    CrashVaultManager manager(&m_robot, m_storages.get(), &database);
    manager.importCrashDumps();
    // There is no result to poll for when nothing should happen, so the test drains the pool and
    // gives the event loop 100 ms in which a wrong store would show.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    EXPECT_TRUE(database.added.isEmpty());
    EXPECT_TRUE(QFile::exists(avionics("CRD_0001.LOG")));

    // The same manager is asked again, so a skipped import must leave nothing behind that stops
    // the next one.
    m_robot.editIdentification()->editRobot()->setSerialNumber(QStringLiteral("AB123"));
    importAndWait(manager, database, 1);
    EXPECT_EQ(real.listDumpsToUpload(), (QList<CrashDump>{{"AB123-CRD_0001", "first"}}));
}

TEST_F(CrashVaultManagerTest, ADatabaseThatCannotStoreKeepsEveryFile)
{
    writeFile(avionics("CRD_0001.LOG"), "first");
    writeFile(avionics("CRD_0002.LOG"), "second");
    writeFile(QDir(m_local.path()).filePath("blocker"), "a file, not a folder");
    // The path runs through a regular file, so the database cannot be opened and its adds return
    // false.
    CrashVaultDatabase real(QDir(m_local.path()).filePath("blocker/db/crashdump.sqlite"));
    RecordingDatabase database(&real);
    CrashVaultManager manager(&m_robot, m_storages.get(), &database);
    // Two adds are expected although both fail: the failure of the first dump must not keep the
    // second from being tried.
    importAndWait(manager, database, 2);
    QTest::qWait(200);
    EXPECT_TRUE(QFile::exists(avionics("CRD_0001.LOG")));
    EXPECT_TRUE(QFile::exists(avionics("CRD_0002.LOG")));
}

TEST_F(CrashVaultManagerTest, AManagerDeletedDuringTheImportStoresNothing)
{
    writeFile(avionics("CRD_0001.LOG"), "first");
    CrashVaultDatabase real(QDir(m_local.path()).filePath("crashdump.sqlite"));
    RecordingDatabase database(&real);
    {
        CrashVaultManager manager(&m_robot, m_storages.get(), &database);
        // The event loop does not run between this call and the end of the block, so no dump can
        // have been delivered to the manager before it is destroyed, however fast the worker is.
        manager.importCrashDumps();
    }
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    EXPECT_TRUE(database.added.isEmpty());
    EXPECT_TRUE(QFile::exists(avionics("CRD_0001.LOG")));
}

TEST_F(CrashVaultManagerTest, AManagerDeletedBeforeItsWorkerRunsStoresNothing)
{
    writeFile(avionics("CRD_0001.LOG"), "first");
    CrashVaultDatabase real(QDir(m_local.path()).filePath("crashdump.sqlite"));
    RecordingDatabase database(&real);
    // The pool's one thread is busy until the manager is gone.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its thread count is kept here and put back at
    // the end.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    // Starts at 0, so the task below blocks in acquire until the release. It is captured by
    // reference and therefore declared outside the block, to outlive both the manager and the
    // task.
    QSemaphore busy;
    pool->start([&busy] { busy.acquire(); });
    {
        CrashVaultManager manager(&m_robot, m_storages.get(), &database);
        manager.importCrashDumps();
    }
    busy.release();
    // The import's worker gets the thread only now, with its manager already gone, and must end
    // without using it.
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    // Delivers whatever the worker may have posted, so that a wrong store would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(database.added.isEmpty());
    EXPECT_TRUE(QFile::exists(avionics("CRD_0001.LOG")));
}

// The first two lists prepare the database before the import, the marks after the adds. Both
// expected lists are in name order, since the test sorts what it reads back.
struct DuplicateCase
{
    const char* name;
    QList<CrashDump> storedBefore;
    QStringList uploadedBefore;
    QByteArray onTheDrone; // CRD_0001.LOG
    QList<CrashDump> storedAfter;
    QStringList toUploadAfter;
};

class CrashDumpNamedLikeAStoredOne : public CrashVaultManagerTest,
                                     public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(CrashDumpNamedLikeAStoredOne, LeavesTheDroneOnceItsTextIsStored)
{
    const DuplicateCase& c = GetParam();
    const QString file = QDir(m_local.path()).filePath("crashdump.sqlite");
    CrashVaultDatabase real(file);
    for (const CrashDump& dump : c.storedBefore)
        ASSERT_TRUE(real.addCrashDump(dump));
    for (const QString& name : c.uploadedBefore)
        ASSERT_TRUE(real.setUploaded(name));
    writeFile(avionics("CRD_0001.LOG"), c.onTheDrone);
    RecordingDatabase database(&real);
    CrashVaultManager manager(&m_robot, m_storages.get(), &database);
    manager.importCrashDumps();

    // The test waits for the file to vanish rather than for a number of adds, because a case whose
    // text is already stored needs no new row. Deletion comes only after the text is known to be
    // stored, so the database can be read from here on.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(avionics("CRD_0001.LOG")), 10000);
    QThreadPool::globalInstance()->waitForDone();
    QList<CrashDump> stored;
    // Read through the tool because the store's own listing leaves out dumps already uploaded.
    const QJsonArray rows = SqliteCli::rows(file, "SELECT name, data FROM crashdump ORDER BY name;");
    for (const QJsonValue& row : rows)
        stored.append({row["name"].toString(), row["data"].toString()});
    EXPECT_EQ(stored, c.storedAfter);
    QStringList toUpload;
    for (const CrashDump& dump : real.listDumpsToUpload())
        toUpload.append(dump.name);
    // The listing comes in order of storing, so it is sorted to match the cases.
    toUpload.sort();
    EXPECT_EQ(toUpload, c.toUploadAfter);
}

// In OtherTextAgainTakesTheNextName, "third trace" differs from the texts under the plain name and
// under "-2", so it is stored as "-3". In TextOfAnEarlierCopyIsStoredAlready, "new trace" differs
// from the first text but equals the one under "-2", so no row is added and the file still goes. A
// dump uploaded before stays off the upload list in both cases that mark one.
INSTANTIATE_TEST_SUITE_P(
    Stored, CrashDumpNamedLikeAStoredOne,
    ::testing::Values(
        DuplicateCase{"SameTextIsStoredOnce", {{"AB123-CRD_0001", "trace"}}, {}, "trace",
                      {{"AB123-CRD_0001", "trace"}}, {"AB123-CRD_0001"}},
        DuplicateCase{"SameTextUploadedAlreadyStaysUploaded", {{"AB123-CRD_0001", "trace"}}, {"AB123-CRD_0001"},
                      "trace", {{"AB123-CRD_0001", "trace"}}, {}},
        DuplicateCase{"OtherTextGetsANameOfItsOwn", {{"AB123-CRD_0001", "trace"}}, {"AB123-CRD_0001"}, "new trace",
                      {{"AB123-CRD_0001", "trace"}, {"AB123-CRD_0001-2", "new trace"}}, {"AB123-CRD_0001-2"}},
        DuplicateCase{"OtherTextAgainTakesTheNextName",
                      {{"AB123-CRD_0001", "trace"}, {"AB123-CRD_0001-2", "new trace"}}, {}, "third trace",
                      {{"AB123-CRD_0001", "trace"}, {"AB123-CRD_0001-2", "new trace"},
                       {"AB123-CRD_0001-3", "third trace"}},
                      {"AB123-CRD_0001", "AB123-CRD_0001-2", "AB123-CRD_0001-3"}},
        DuplicateCase{"TextOfAnEarlierCopyIsStoredAlready",
                      {{"AB123-CRD_0001", "trace"}, {"AB123-CRD_0001-2", "new trace"}}, {}, "new trace",
                      {{"AB123-CRD_0001", "trace"}, {"AB123-CRD_0001-2", "new trace"}},
                      {"AB123-CRD_0001", "AB123-CRD_0001-2"}}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

TEST_F(CrashVaultManagerTest, NoStoragesOrFolderFindsNothing)
{
    CrashVaultDatabase real(QDir(m_local.path()).filePath("crashdump.sqlite"));
    RecordingDatabase database(&real);
    // A null storages pointer leaves no folder to read, and the import must return without a
    // store.
    CrashVaultManager withoutStorages(&m_robot, nullptr, &database);
    withoutStorages.importCrashDumps();
    // The storages manager still exists, but the folder it names is gone, so the second manager
    // has no dump to find.
    ASSERT_TRUE(QDir(avionics()).removeRecursively());
    CrashVaultManager withoutFolder(&m_robot, m_storages.get(), &database);
    withoutFolder.importCrashDumps();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    EXPECT_TRUE(database.added.isEmpty());
}

} // namespace
