/*
 * Tests the SQLite crash-dump store against real files in temporary folders. Several tests write
 * through the store and read back with a separate SQLite tool, or the other way round, so that
 * schema, text and flags are checked independently of the store's own queries. Captured logs are
 * counted, since a store that cannot be opened must fail its calls but report the cause once. The
 * last tests put something other than a usable database at the store's path, or beside it, and
 * expect no dump to be kept.
 */
#include <support/SqliteCli.h>

#include <crashvault/CrashVaultDatabase.h>
#include <veldratest/LogCapture.h>
#include <veldratest/OwnFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using korv::CrashVaultDatabase;
using CrashDump = korv::ICrashVaultDatabase::CrashDump;
using korv::logbooktest::SqliteCli;
using veldratest::LogCapture;

namespace {

// Gives each test a folder of its own, removed with its database files when the fixture goes; a
// store declared in a test body is destroyed before that.
class CrashVaultDatabaseTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths into
    // a folder that was not made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The default path lies in a db subfolder that is not created here, so a store opened on it
    // has to make the folder itself.
    QString path(const QString& relative = QStringLiteral("db/crashdump.sqlite")) const
    {
        return QDir(m_dir.path()).filePath(relative);
    }

    QTemporaryDir m_dir;
};

TEST(CrashDumpTest, ValueSemantics)
{
    const CrashDump empty;
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_TRUE(empty.data.isEmpty());
    EXPECT_FALSE(empty.isValid());
    const CrashDump dump(QStringLiteral("AB123-CRD_0001"), QStringLiteral("trace"));
    EXPECT_TRUE(dump.isValid());
    // An empty text leaves a dump valid: only the name decides.
    EXPECT_TRUE(CrashDump(QStringLiteral("x"), QString()).isValid());
    EXPECT_EQ(dump, CrashDump(QStringLiteral("AB123-CRD_0001"), QStringLiteral("trace")));
    EXPECT_NE(dump, CrashDump(QStringLiteral("AB123-CRD_0001"), QStringLiteral("other")));
    EXPECT_NE(dump, CrashDump(QStringLiteral("AB123-CRD_0002"), QStringLiteral("trace")));
}

TEST_F(CrashVaultDatabaseTest, NewFileGetsTheSchemaReadBackByTheTool)
{
    const QString file = path();
    // Shows that the db folder is missing beforehand, so its existence after the block is the
    // store's work.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
    {
        // The block ends the store's life before the tool opens the same file, so the tool reads
        // what was left on disk.
        CrashVaultDatabase db(file);
        EXPECT_EQ(db.getSchemeVersion(), 1);
        EXPECT_EQ(CrashVaultDatabase::SchemeVersion, 1);
        // A line break and a character outside ASCII must both come back unchanged through the
        // tool.
        ASSERT_TRUE(db.addCrashDump({QStringLiteral("AB123-CRD_0001"), QStringLiteral("stack\nframes ü")}));
    }
    ASSERT_TRUE(QFileInfo::exists(file));

    const SqliteCli::Result schema = SqliteCli::run(file, QStringLiteral(".schema crashdump\n.schema scheme\n"));
    ASSERT_TRUE(schema.ok()) << qPrintable(schema.err);
    // The comparison is of the exact text, so a change to a column, default or constraint fails
    // here. The primary key on name allows one row per name.
    EXPECT_EQ(schema.out,
              QStringLiteral("CREATE TABLE crashdump (name TEXT NOT NULL PRIMARY KEY, data TEXT, uploaded INTEGER DEFAULT 0);\n"
                             "CREATE TABLE scheme (version INTEGER DEFAULT 0);"));

    const QJsonArray scheme = SqliteCli::rows(file, QStringLiteral("SELECT version FROM scheme;"));
    ASSERT_EQ(scheme.size(), 1);
    EXPECT_EQ(scheme[0].toObject()[QStringLiteral("version")].toInt(), 1);

    const QJsonArray rows = SqliteCli::rows(file, QStringLiteral("SELECT name, data, uploaded FROM crashdump;"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("AB123-CRD_0001"));
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("data")].toString(), QStringLiteral("stack\nframes ü"));
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("uploaded")].toInt(), 0);

    // The column's own default, for a row written by another program.
    ASSERT_TRUE(SqliteCli::run(file, QStringLiteral("INSERT INTO crashdump (name) VALUES ('other');")).ok());
    const QJsonArray other = SqliteCli::rows(file, QStringLiteral("SELECT uploaded FROM crashdump WHERE name = 'other';"));
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other[0].toObject()[QStringLiteral("uploaded")].toInt(), 0);
}

TEST_F(CrashVaultDatabaseTest, DuplicatesListingAndUploadFlags)
{
    CrashVaultDatabase db(path());
    LogCapture log;
    EXPECT_TRUE(db.addCrashDump({QStringLiteral("S-CRD_0001"), QStringLiteral("first")}));
    // A repeated name is an ordinary outcome: it gives one debug message, and the warning count at
    // the end of the test stays 0.
    EXPECT_FALSE(db.addCrashDump({QStringLiteral("S-CRD_0001"), QStringLiteral("second")}));
    EXPECT_EQ(log.find(QtDebugMsg, QStringLiteral("Crash dump already imported:")).size(), 1);
    EXPECT_TRUE(db.addCrashDump({QStringLiteral("S-CRD_0002"), QStringLiteral("two")}));

    EXPECT_EQ(db.listDumpsToUpload(), (QList<CrashDump>{{QStringLiteral("S-CRD_0001"), QStringLiteral("first")},
                                                         {QStringLiteral("S-CRD_0002"), QStringLiteral("two")}}));
    EXPECT_TRUE(db.setUploaded(QStringLiteral("S-CRD_0001")));
    EXPECT_EQ(db.listDumpsToUpload(), (QList<CrashDump>{{QStringLiteral("S-CRD_0002"), QStringLiteral("two")}}));

    // A name never added: the statement runs, nothing changes.
    EXPECT_TRUE(db.setUploaded(QStringLiteral("unknown")));
    EXPECT_EQ(db.listDumpsToUpload().size(), 1);

    // A dump found again keeps its uploaded flag.
    EXPECT_FALSE(db.addCrashDump({QStringLiteral("S-CRD_0001"), QStringLiteral("again")}));
    // Read through the tool because the store's listing leaves out uploaded dumps; the first text
    // and the flag 1 must both have survived the refused add.
    const QJsonArray rows =
        SqliteCli::rows(path(), QStringLiteral("SELECT name, data, uploaded FROM crashdump ORDER BY name;"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("data")].toString(), QStringLiteral("first"));
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("uploaded")].toInt(), 1);
    EXPECT_EQ(rows[1].toObject()[QStringLiteral("uploaded")].toInt(), 0);
    EXPECT_EQ(log.count(QtWarningMsg), 0);
}

TEST_F(CrashVaultDatabaseTest, AnExistingDatabaseIsLeftAsItIs)
{
    const QString file = path(QStringLiteral("existing.sqlite"));
    // The tool builds a store with version 7, which differs from SchemeVersion (1), so a
    // constructor that wrote its own version over it would be noticed.
    ASSERT_TRUE(SqliteCli::run(file, QStringLiteral("CREATE TABLE crashdump (name TEXT NOT NULL PRIMARY KEY, data TEXT, "
                                                    "uploaded INTEGER DEFAULT 0);"
                                                    "CREATE TABLE scheme (version INTEGER DEFAULT 0);"
                                                    "INSERT INTO scheme VALUES (7);"
                                                    "INSERT INTO crashdump VALUES ('kept', 'text', 0);"))
                    .ok());
    {
        CrashVaultDatabase db(file);
        EXPECT_EQ(db.getSchemeVersion(), 7);
        EXPECT_EQ(db.listDumpsToUpload(), (QList<CrashDump>{{QStringLiteral("kept"), QStringLiteral("text")}}));
    }
    const QJsonArray scheme = SqliteCli::rows(file, QStringLiteral("SELECT version FROM scheme;"));
    ASSERT_EQ(scheme.size(), 1);
    EXPECT_EQ(scheme[0].toObject()[QStringLiteral("version")].toInt(), 7);

    // A file with some other table is not given the schema either.
    const QString foreign = path(QStringLiteral("foreign.sqlite"));
    ASSERT_TRUE(SqliteCli::run(foreign, QStringLiteral("CREATE TABLE other (x);")).ok());
    {
        LogCapture log;
        CrashVaultDatabase db(foreign);
        // Without a scheme table the version query fails, which gives -1 and one warning; the
        // table listing afterwards shows that nothing was added to the file.
        EXPECT_EQ(db.getSchemeVersion(), -1);
        EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Failed to execute query:")).size(), 1);
    }
    EXPECT_EQ(SqliteCli::run(foreign, QStringLiteral(".tables")).out, QStringLiteral("other"));
}

TEST_F(CrashVaultDatabaseTest, SchemeWithoutARowGivesMinusOne)
{
    const QString file = path(QStringLiteral("norow.sqlite"));
    // Here the table exists but holds no row, so -1 stands for an empty table as well as for a
    // query that fails.
    ASSERT_TRUE(SqliteCli::run(file, QStringLiteral("CREATE TABLE scheme (version INTEGER DEFAULT 0);")).ok());
    CrashVaultDatabase db(file);
    EXPECT_EQ(db.getSchemeVersion(), -1);
}

TEST_F(CrashVaultDatabaseTest, APathBelowARegularFileGivesAnObjectWhoseQueriesFail)
{
    const QString blocker = path(QStringLiteral("blocker"));
    {
        // The block closes the file, which writes out its bytes, before the store tries a path
        // below it.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    LogCapture log;
    // A regular file in the middle of the path makes opening fail even for root, whom missing
    // permissions would not stop.
    CrashVaultDatabase db(QDir(blocker).filePath(QStringLiteral("db/crashdump.sqlite")));
    // This has to be fatal: the next check calls first() on the same result, which must not be
    // empty.
    ASSERT_EQ(log.find(QtWarningMsg, QStringLiteral("Failed to open crash dump database:")).size(), 1);
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Failed to open crash dump database:")).first().category,
              QStringLiteral("crashdump.database"));
    EXPECT_FALSE(db.addCrashDump({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(db.listDumpsToUpload().isEmpty());
    EXPECT_FALSE(db.setUploaded(QStringLiteral("a")));
    EXPECT_EQ(db.getSchemeVersion(), -1);
    // Said once: the queries fail without a word more.
    EXPECT_EQ(log.count(QtWarningMsg), 1) << qPrintable(log.texts().join(QLatin1Char('\n')));
}

// The first store must let go of its connection when destroyed, so that a second one on the same
// path in the same process can open the file and see the row.
TEST_F(CrashVaultDatabaseTest, OneStoreAfterAnotherReopensTheConnection)
{
    {
        CrashVaultDatabase db(path());
        EXPECT_TRUE(db.addCrashDump({QStringLiteral("one"), QString()}));
    }
    CrashVaultDatabase db(path());
    EXPECT_EQ(db.listDumpsToUpload().size(), 1);
}

TEST(CrashVaultDefaultPathTest, UnderTheApplicationLocalData)
{
    // Test mode moves the standard locations away from the user's own data. It is a process-wide
    // switch, so it is turned off again at the end or later tests would inherit it.
    QStandardPaths::setTestModeEnabled(true);
    EXPECT_EQ(CrashVaultDatabase::defaultDatabaseFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/db/crashdump.sqlite");
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace

// The crash-dump store is the program's own file: SQLite is given only a
// regular file (also behind a link), or nothing and makes one. A pipe, a
// link to a device node or a link that leads nowhere in its place is left
// as it is, with one warning, and no dump is stored.
TEST(CrashVaultDatabaseFile, WhatIsNotARegularFileIsLeftAsItIs)
{
    using veldratest::Hostile;
    veldratest::expectOwnFileLeftAsItIs(
        QStringLiteral("crashdump.sqlite"), {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink},
        [](const QString& file) {
            // The constructor has to return normally although it has no usable file; the calls
            // after it then report the failure through their return values.
            CrashVaultDatabase database(file);
            EXPECT_FALSE(database.addCrashDump(CrashDump(QStringLiteral("dump-1"), QStringLiteral("data"))));
            EXPECT_TRUE(database.listDumpsToUpload().isEmpty());
        });
}

// What SQLite keeps beside the store and is no regular file is left as it
// is, with one warning that names it, and no dump is stored.
TEST(CrashVaultDatabaseFile, WhatStandsBesideItIsLeftAsItIs)
{
    veldratest::expectDatabaseCompanionsLeftAsTheyAre(QStringLiteral("crashdump.sqlite"), [](const QString& file) {
        CrashVaultDatabase database(file);
        EXPECT_FALSE(database.addCrashDump(CrashDump(QStringLiteral("dump-1"), QStringLiteral("data"))));
        EXPECT_TRUE(database.listDumpsToUpload().isEmpty());
    });
}

// A store that is no database (a sparse file of zeros) is said once, naming
// it, and left as it is; later operations fail without a word more.
TEST(CrashVaultDatabaseFile, AFileThatIsNoDatabaseIsNamedOnce)
{
    veldratest::expectNoDatabaseToldOnce(QStringLiteral("crashdump.sqlite"), [](const QString& file) {
        CrashVaultDatabase database(file);
        EXPECT_FALSE(database.addCrashDump(CrashDump(QStringLiteral("dump-1"), QStringLiteral("data"))));
        EXPECT_TRUE(database.listDumpsToUpload().isEmpty());
    });
}
