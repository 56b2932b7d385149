/*
 * Checks the SQLite logbook store from two sides: through its own calls, and through the sqlite3
 * command-line tool run on the same file. The shared fixture hands a test a path in a temporary
 * folder where nothing exists yet; a test either lets the store create the file or first writes an
 * older or foreign one with the tool. Where opening itself must stay quiet or warn, the log
 * capture is created before the store, because the constructor already creates or upgrades the
 * tables. Tests that inspect the finished file put the store in an inner block, so that it is gone
 * before the tool reads. The remaining tests cover the default path and files that cannot serve as
 * a database.
 */
#include "support/FlightSamples.h"
#include "support/SqliteCli.h"

#include <logbook/FlightLogbookDatabase.h>
#include <veldratest/LogCapture.h>
#include <veldratest/OwnFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using korv::FlightLogbookDatabase;
using Flight = korv::IFlightLogbookDatabase::Flight;
using namespace korv::logbooktest;
using veldratest::LogCapture;

namespace {

// The upload flag defaults to false, which is also what a freshly inserted row reads back as, so a
// record built here can be compared directly with the result of getFlight.
Flight makeFlight(const QString& uid, int version, const QString& data, bool uploaded = false)
{
    Flight flight;
    flight.uid = uid;
    flight.version = version;
    flight.flightData = data;
    flight.uploaded = uploaded;
    return flight;
}

QString columnsOf(const QString& dbFile, const QString& table)
{
    QStringList columns;
    const QJsonArray rows = SqliteCli::rows(dbFile, QStringLiteral("PRAGMA table_info(%1);").arg(table));
    for (const QJsonValue& value : rows) {
        const QJsonObject column = value.toObject();
        QString text = column[QStringLiteral("name")].toString() + ' ' + column[QStringLiteral("type")].toString();
        if (column[QStringLiteral("notnull")].toInt())
            text += QStringLiteral(" NOT NULL");
        if (column[QStringLiteral("pk")].toInt())
            text += QStringLiteral(" PRIMARY KEY");
        // A column without a default has a JSON null here. A default arrives as the text of its
        // expression, so a default of 0 is the string "0" and is not mistaken for having none.
        if (!column[QStringLiteral("dflt_value")].isNull())
            text += QStringLiteral(" DEFAULT ") + column[QStringLiteral("dflt_value")].toString();
        columns << text;
    }
    return columns.join(QStringLiteral(", "));
}

// googletest builds a new fixture object for each test, so no test sees a file left by another.
// The tool may be run while a store is still open on the file, since each call starts a separate
// process with its own connection.
class LogbookDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a path
        // in a folder that was not made.
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is formed: neither the file nor its folders app/db exist yet, which leaves
        // their creation to the store or to makeFixture.
        m_file = m_dir.filePath(QStringLiteral("app/db/logbook.sqlite"));
    }

    /// Writes a fixture with the command-line tool.
    void makeFixture(const QString& sql)
    {
        // SQLite creates a missing database file but not a missing folder, so the folder must be
        // there before the tool runs.
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        const SqliteCli::Result result = SqliteCli::run(m_file, sql);
        ASSERT_TRUE(result.ok()) << result.err.toStdString();
    }

    // Runs SQL with the tool and returns its trimmed output: columns separated by '|', rows by a
    // line break, and an empty string for no rows. A failing statement is reported without ending
    // the test, because the fatal assertions cannot be used in a function that returns a value.
    QString cli(const QString& sql) const
    {
        const SqliteCli::Result result = SqliteCli::run(m_file, sql);
        EXPECT_TRUE(result.ok()) << sql.toStdString() << ": " << result.err.toStdString();
        return result.out;
    }

    // Removes the folder and the database in it when the fixture object is destroyed after the
    // test.
    QTemporaryDir m_dir;
    QString m_file;
};

// The layout without the uploaded column, used for the fixtures of version 0, version 1 and no
// version row. It inserts no row into scheme, so each fixture adds its own or leaves the table
// empty.
const QString kSchemaV0 = QStringLiteral(
    "CREATE TABLE flight (uid TEXT NOT NULL PRIMARY KEY, version INTEGER DEFAULT 0, flightData TEXT);"
    "CREATE TABLE scheme (version INTEGER DEFAULT 0);");
// Written in the exact form columnsOf produces. The order counts too: the store's insertion lists
// its values by position, so uploaded has to be the fourth column.
const QString kCurrentFlightColumns = QStringLiteral(
    "uid TEXT NOT NULL PRIMARY KEY, version INTEGER DEFAULT 0, flightData TEXT, uploaded INTEGER DEFAULT 0");

} // namespace

// Other tests compare whole records, so equality must notice a difference in each single field.
// The flight data is compared as text: "{}" and "{ }" differ although they are the same JSON.
TEST(LogbookFlightRecord, DefaultEqualityAndValidity)
{
    const Flight empty;
    EXPECT_TRUE(empty.uid.isEmpty());
    EXPECT_EQ(empty.version, 0);
    EXPECT_TRUE(empty.flightData.isEmpty());
    EXPECT_FALSE(empty.uploaded);
    EXPECT_FALSE(empty.isValid());

    const Flight base = makeFlight(QStringLiteral("a"), 1, QStringLiteral("{}"), false);
    EXPECT_TRUE(base.isValid());
    EXPECT_EQ(base, makeFlight(QStringLiteral("a"), 1, QStringLiteral("{}"), false));
    // Each field takes part in the comparison.
    EXPECT_NE(base, makeFlight(QStringLiteral("b"), 1, QStringLiteral("{}"), false));
    EXPECT_NE(base, makeFlight(QStringLiteral("a"), 2, QStringLiteral("{}"), false));
    EXPECT_NE(base, makeFlight(QStringLiteral("a"), 1, QStringLiteral("{ }"), false));
    EXPECT_NE(base, makeFlight(QStringLiteral("a"), 1, QStringLiteral("{}"), true));
}

TEST_F(LogbookDatabaseTest, NewFileHasTheCurrentSchemaAndStaysUnchangedOnReopening)
{
    // With even the parent folder absent, the file found below proves that the store made the
    // folders as well.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(m_file).absolutePath()));
    {
        LogCapture log;
        FlightLogbookDatabase db(m_file);
        EXPECT_EQ(db.getSchemeVersion(), 2);
        EXPECT_EQ(log.count(QtWarningMsg), 0);
    }
    ASSERT_TRUE(QFileInfo::exists(m_file));

    EXPECT_EQ(columnsOf(m_file, QStringLiteral("flight")), kCurrentFlightColumns);
    EXPECT_EQ(columnsOf(m_file, QStringLiteral("scheme")), QStringLiteral("version INTEGER DEFAULT 0"));
    // The inner query sorts the names before they are joined. Indexes are left out by the type
    // filter, so the store's own index does not show up in this list.
    EXPECT_EQ(cli(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name);")),
              QStringLiteral("flight,scheme"));
    // Count and maximum together prove there is exactly one version row and that it holds 2; a
    // second row would give a count of 2.
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*), max(version) FROM scheme;")), QStringLiteral("1|2"));
    EXPECT_EQ(cli(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));

    // The dump holds the schema and the rows as SQL text, so equal dumps before and after show
    // that a second opening neither repeats a step nor adds another version row.
    const QString dump = cli(QStringLiteral(".dump"));
    {
        LogCapture log;
        FlightLogbookDatabase db(m_file);
        EXPECT_EQ(db.getSchemeVersion(), 2);
        EXPECT_EQ(log.count(QtWarningMsg), 0);
    }
    EXPECT_EQ(cli(QStringLiteral(".dump")), dump);
}

// One starting file for the upgrade test. The test body looks for a flight old-1 with version 3
// and data {"a":1}, not uploaded, so a new fixture must contain exactly that flight.
struct UpgradeCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and use only
    // letters, digits and underscores.
    const char* name;
    QString fixture;
    QString schemeAfter; // the table scheme's rows after the first opening
    bool schemaUnchanged; // the tables; an index is added to every file
};

// googletest finds this overload through the type's namespace and uses it to print the parameter;
// without it a failure would show the raw bytes of the structure.
void PrintTo(const UpgradeCase& param, std::ostream* os)
{
    *os << param.name;
}

class LogbookUpgradeTest : public LogbookDatabaseTest, public ::testing::WithParamInterface<UpgradeCase>
{
};

// Opens the fixture once with the store and expects the same end state from each starting point:
// the current columns, the pending index and the old flight intact. Only the recorded version and
// the table definitions differ between cases, which is why those two come from the parameter.
TEST_P(LogbookUpgradeTest, OlderFileIsBroughtToVersionTwoKeepingItsFlights)
{
    const UpgradeCase& param = GetParam();
    makeFixture(param.fixture);
    // Restricted to tables, so that the index the store adds does not count as a change of schema.
    const QString tablesQuery = QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name;");
    const QString schemaBefore = cli(tablesQuery);
    {
        LogCapture log;
        FlightLogbookDatabase db(m_file);
        // This holds even for the file without a version row: on its first opening the column is
        // still missing, so adding it succeeds.
        EXPECT_EQ(log.count(QtWarningMsg), 0);

        // The stored flight reads back; a flight added before the upgrade counts as not uploaded.
        const Flight old = db.getFlight(QStringLiteral("old-1"));
        EXPECT_EQ(old, makeFlight(QStringLiteral("old-1"), 3, QStringLiteral("{\"a\":1}")));
        // Must be a fatal assertion, as first() on an empty list is not allowed.
        ASSERT_EQ(db.getFlightsToUpload().size(), 1);
        EXPECT_EQ(db.getFlightsToUpload().first(), old);

        // The upgraded file takes new flights and upload marks.
        EXPECT_TRUE(db.addFlight(makeFlight(QStringLiteral("new-1"), 1, QStringLiteral("{}"))));
        EXPECT_TRUE(db.setFlightUploaded(QStringLiteral("old-1")));
        EXPECT_TRUE(db.getFlight(QStringLiteral("old-1")).uploaded);
    }
    EXPECT_EQ(columnsOf(m_file, QStringLiteral("flight")), kCurrentFlightColumns);
    EXPECT_EQ(cli(QStringLiteral("SELECT version FROM scheme;")), param.schemeAfter);
    // The other cases gain a column, which changes the stored table definition, so comparing it
    // makes sense only for files that already had all four columns.
    if (param.schemaUnchanged) {
        EXPECT_EQ(cli(tablesQuery), schemaBefore);
    }
    // Every upgraded file gets the index of the flights to upload.
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'flight_pending_upload';")),
              QStringLiteral("1"));
    // Sorted by uid, new-1 comes first with the flag 0 its insertion gave it, then old-1 with the
    // flag set above.
    EXPECT_EQ(cli(QStringLiteral("SELECT uid, version, flightData, uploaded FROM flight ORDER BY uid;")),
              QStringLiteral("new-1|1|{}|0\nold-1|3|{\"a\":1}|1"));
    EXPECT_EQ(cli(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// Runs the upgrade test once per fixture. The first three lack the uploaded column; the last two
// have it and must keep their tables as they are. The function at the end turns each case's name
// into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LogbookUpgradeTest,
    ::testing::Values(
        UpgradeCase{"Version0", kSchemaV0 + "INSERT INTO scheme VALUES (0); INSERT INTO flight VALUES ('old-1', 3, '{\"a\":1}');",
                    QStringLiteral("2"), false},
        UpgradeCase{"Version1WithoutUploaded",
                    kSchemaV0 + "INSERT INTO scheme VALUES (1); INSERT INTO flight VALUES ('old-1', 3, '{\"a\":1}');",
                    QStringLiteral("2"), false},
        // No version row: read as -1, both steps run, and there is no row to record a version in.
        UpgradeCase{"SchemeWithoutRow", kSchemaV0 + "INSERT INTO flight VALUES ('old-1', 3, '{\"a\":1}');", QString(),
                    false},
        UpgradeCase{"Version2",
                    QStringLiteral("CREATE TABLE flight (uid TEXT NOT NULL PRIMARY KEY, version INTEGER DEFAULT 0, "
                                   "flightData TEXT, uploaded INTEGER DEFAULT 0);"
                                   "CREATE TABLE scheme (version INTEGER DEFAULT 0); INSERT INTO scheme VALUES (2);"
                                   "INSERT INTO flight VALUES ('old-1', 3, '{\"a\":1}', 0);"),
                    QStringLiteral("2"), true},
        // A newer version than this program knows runs no step.
        UpgradeCase{"Version3",
                    QStringLiteral("CREATE TABLE flight (uid TEXT NOT NULL PRIMARY KEY, version INTEGER DEFAULT 0, "
                                   "flightData TEXT, uploaded INTEGER DEFAULT 0);"
                                   "CREATE TABLE scheme (version INTEGER DEFAULT 0); INSERT INTO scheme VALUES (3);"
                                   "INSERT INTO flight VALUES ('old-1', 3, '{\"a\":1}', 0);"),
                    QStringLiteral("3"), true}),
    [](const ::testing::TestParamInfo<UpgradeCase>& info) { return std::string(info.param.name); });

// The synchronous setting belongs to a connection and is not stored in the file, so the
// command-line tool could not show it. The test therefore depends on the store's connection name,
// and the store must stay alive while the query uses it.
TEST_F(LogbookDatabaseTest, ConnectionIsSetToSyncFullyWithARollbackJournal)
{
    FlightLogbookDatabase db(m_file);
    // Settings of the connection, read on the store's own one.
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("FlightLogbookDatabase"), false));
    // The query stands before its first row after exec, so next() is needed before a value can be
    // read.
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 2); // FULL
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("delete"));
}

TEST_F(LogbookDatabaseTest, JournalModeIsSetByTheStoreNotTakenFromTheFile)
{
    // The write-ahead log is the one journal mode a file remembers: a file the
    // tool left in it is turned back to a rollback journal by the store.
    makeFixture(QStringLiteral("PRAGMA journal_mode = WAL;"
                               "CREATE TABLE flight (uid TEXT NOT NULL PRIMARY KEY, version INTEGER DEFAULT 0, "
                               "flightData TEXT, uploaded INTEGER DEFAULT 0);"
                               "CREATE TABLE scheme (version INTEGER DEFAULT 0); INSERT INTO scheme VALUES (2);"));
    // Confirms the starting point: if the file were not in write-ahead mode here, the checks below
    // would pass without showing any conversion.
    ASSERT_EQ(cli(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));
    {
        LogCapture log;
        FlightLogbookDatabase db(m_file);
        EXPECT_EQ(log.count(QtWarningMsg), 0);
        EXPECT_TRUE(db.addFlight(makeFlight(QStringLiteral("f1"), 1, QStringLiteral("{}"))));
        // Committed into the file itself, with no log beside it.
        EXPECT_FALSE(QFileInfo::exists(m_file + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(m_file + QStringLiteral("-journal")));
        EXPECT_EQ(cli(QStringLiteral("SELECT uid FROM flight;")), QStringLiteral("f1"));
    }
    // Asked by a new connection after the store is gone, so the answer comes from the file and
    // shows that the change was made there, not just for the store's connection.
    EXPECT_EQ(cli(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
}

// Checks the index three ways: its stored definition, the query plan SQLite chooses, and a count
// that is forced through it.
TEST_F(LogbookDatabaseTest, FlightsToUploadAreFoundThroughTheirPartialIndex)
{
    {
        FlightLogbookDatabase db(m_file);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(db.addFlight(makeFlight(QStringLiteral("f%1").arg(i), 1, QStringLiteral("{}"))));
        // Marks f0, f3, f6, f9, f12, f15 and f18, seven flights, which leaves 20 - 7 = 13 to
        // upload.
        for (int i = 0; i < 20; i += 3)
            ASSERT_TRUE(db.setFlightUploaded(QStringLiteral("f%1").arg(i)));
        EXPECT_EQ(db.getFlightsToUpload().size(), 13);
        // A flight uploaded and then updated stays out of the index.
        ASSERT_TRUE(db.updateFlight(makeFlight(QStringLiteral("f0"), 2, QStringLiteral("{\"b\":2}"))));
        EXPECT_EQ(db.getFlightsToUpload().size(), 13);
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'flight_pending_upload';")),
              QStringLiteral("CREATE INDEX flight_pending_upload ON flight (uploaded) WHERE uploaded = 0"));
    // SQLite can use a partial index only when the query's condition implies the index's own, so
    // the condition uploaded = 0 has to match. The plan prints the compared value as a question
    // mark.
    const QString plan = cli(QStringLiteral("EXPLAIN QUERY PLAN SELECT uid, version, flightData FROM flight WHERE uploaded = 0;"));
    EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH flight USING INDEX flight_pending_upload (uploaded=?)")))
        << plan.toStdString();
    // INDEXED BY makes the statement fail instead of falling back to a table scan when the index
    // cannot serve it, so this count really comes from the index.
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM flight INDEXED BY flight_pending_upload WHERE uploaded = 0;")),
              QStringLiteral("13"));
    // A rollback journal: no write-ahead log is left beside the file.
    EXPECT_EQ(cli(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
    EXPECT_EQ(cli(QStringLiteral("SELECT version FROM scheme;")), QStringLiteral("2"));
    EXPECT_EQ(cli(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// The first opening adds the uploaded column but finds no row in which to record version 2. The
// second opening therefore reads -1 again, repeats the step and meets the column it added before.
TEST_F(LogbookDatabaseTest, SchemeWithoutRowRetriesTheColumnStepOnEveryOpening)
{
    makeFixture(kSchemaV0 + "INSERT INTO flight VALUES ('old-1', 3, '{\"a\":1}');");
    { FlightLogbookDatabase db(m_file); }

    LogCapture log;
    FlightLogbookDatabase db(m_file);
    EXPECT_EQ(db.getSchemeVersion(), -1);
    const auto failed = log.find(QtWarningMsg, QStringLiteral("Error: could not update table to v2:"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().category, QStringLiteral("logbook.database"));
    EXPECT_TRUE(failed.first().text.contains(QStringLiteral("duplicate column name"))) << failed.first().text.toStdString();
    // The one warning is the column step's, so creating the index again on this second opening
    // must be silent.
    EXPECT_EQ(log.count(QtWarningMsg), 1);
    // The store still works.
    EXPECT_EQ(db.getFlight(QStringLiteral("old-1")).version, 3);
    EXPECT_TRUE(db.addFlight(makeFlight(QStringLiteral("new-1"), 1, QStringLiteral("{}"))));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM scheme;")), QStringLiteral("0"));
}

TEST_F(LogbookDatabaseTest, RowsWrittenByTheToolReadThroughTheStore)
{
    { FlightLogbookDatabase db(m_file); }
    // The third row names only two columns, so its version and upload flag take the table's
    // defaults: 0 and not uploaded.
    cli(QStringLiteral("INSERT INTO flight VALUES ('cli-a', 4, '{\"x\":\"\u00e9t\u00e9\"}', 0);"
                       "INSERT INTO flight VALUES ('cli-b', 5, '{\"y\":2}', 1);"
                       "INSERT INTO flight (uid, flightData) VALUES ('cli-c', '{}');"));

    FlightLogbookDatabase db(m_file);
    EXPECT_EQ(db.listFlights(),
              (QHash<QString, int>{{QStringLiteral("cli-a"), 4}, {QStringLiteral("cli-b"), 5}, {QStringLiteral("cli-c"), 0}}));
    EXPECT_EQ(db.getFlight(QStringLiteral("cli-a")),
              makeFlight(QStringLiteral("cli-a"), 4, QStringLiteral("{\"x\":\"\u00e9t\u00e9\"}"), false));
    // The stored upload flag is returned as it is.
    EXPECT_EQ(db.getFlight(QStringLiteral("cli-b")), makeFlight(QStringLiteral("cli-b"), 5, QStringLiteral("{\"y\":2}"), true));

    QStringList toUpload;
    for (const Flight& flight : db.getFlightsToUpload()) {
        EXPECT_FALSE(flight.uploaded);
        EXPECT_EQ(flight, db.getFlight(flight.uid));
        toUpload << flight.uid;
    }
    // The order in which the store returns flights is not part of what is tested, so the uids are
    // sorted before the comparison.
    toUpload.sort();
    EXPECT_EQ(toUpload, (QStringList{QStringLiteral("cli-a"), QStringLiteral("cli-c")}));
}

TEST_F(LogbookDatabaseTest, FlightsWrittenByTheStoreReadWithTheToolExactly)
{
    // Texts that would break a statement built by pasting are stored as they are.
    const QString hostileUid = QStringLiteral("it's'); DROP TABLE flight; --");
    // At 30 * 1024 characters the text is larger than SQLite's default page of 4096 bytes, so the
    // row has to be stored across several pages.
    const QString bigData = sampleFlightData(QStringLiteral("big"), 30 * 1024);
    const QString oddData = QStringLiteral("{\"q\":\"'\\\"\",\"nl\":\"a\\nb\",\"u\":\"\u6f22\u00e9\"}\n");
    {
        FlightLogbookDatabase db(m_file);
        EXPECT_TRUE(db.addFlight(makeFlight(hostileUid, 7, oddData)));
        // The insertion ignores the record's flag: a new flight is never uploaded.
        EXPECT_TRUE(db.addFlight(makeFlight(QStringLiteral("big"), 2147483647, bigData, true)));
    }
    // Read as JSON because the texts contain quotes and line breaks that the plain output would
    // not keep apart; the line break ending oddData is escaped there and so survives the trimming
    // of the output. Ordering by version puts 7 before 2147483647, the largest 32-bit int. The
    // typeof columns show how each value was really stored.
    const QJsonArray rows = SqliteCli::rows(
        m_file, QStringLiteral("SELECT uid, version, flightData, uploaded, typeof(uid) AS tu, typeof(version) AS tv, "
                               "typeof(flightData) AS td, typeof(uploaded) AS tup FROM flight ORDER BY version;"));
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject odd = rows[0].toObject();
    EXPECT_EQ(odd[QStringLiteral("uid")].toString(), hostileUid);
    EXPECT_EQ(odd[QStringLiteral("version")].toInt(), 7);
    EXPECT_EQ(odd[QStringLiteral("flightData")].toString(), oddData);
    EXPECT_EQ(odd[QStringLiteral("uploaded")].toInt(), 0);
    const QJsonObject big = rows[1].toObject();
    EXPECT_EQ(big[QStringLiteral("version")].toDouble(), 2147483647.0);
    EXPECT_EQ(big[QStringLiteral("flightData")].toString(), bigData);
    EXPECT_EQ(big[QStringLiteral("uploaded")].toInt(), 0);
    for (const QJsonValue& row : rows) {
        EXPECT_EQ(row[QStringLiteral("tu")].toString(), QStringLiteral("text"));
        EXPECT_EQ(row[QStringLiteral("tv")].toString(), QStringLiteral("integer"));
        EXPECT_EQ(row[QStringLiteral("td")].toString(), QStringLiteral("text"));
        EXPECT_EQ(row[QStringLiteral("tup")].toString(), QStringLiteral("integer"));
    }
    // The uid contains a DROP TABLE statement; the table still being there shows it was stored as
    // a value and not run.
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'flight';")), QStringLiteral("1"));
}

TEST_F(LogbookDatabaseTest, DuplicateInsertFailsAndKeepsTheStoredRow)
{
    FlightLogbookDatabase db(m_file);
    ASSERT_TRUE(db.addFlight(makeFlight(QStringLiteral("f1"), 1, QStringLiteral("{\"first\":true}"))));
    // Setting the flag first makes an overwrite visible: an insertion writes 0, so a replaced row
    // would no longer end in 1 in the final check.
    ASSERT_TRUE(db.setFlightUploaded(QStringLiteral("f1")));

    LogCapture log;
    EXPECT_FALSE(db.addFlight(makeFlight(QStringLiteral("f1"), 2, QStringLiteral("{\"second\":true}"))));
    const auto failed = log.find(QtWarningMsg, QStringLiteral("Failed to execute query:"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().category, QStringLiteral("logbook.database"));
    // The warning carries the statement with its placeholders, not the values bound to them.
    EXPECT_TRUE(failed.first().text.contains(QStringLiteral("INSERT INTO flight VALUES (:uid, :version, :flightData, 0)")));
    EXPECT_TRUE(failed.first().text.contains(QStringLiteral("UNIQUE constraint failed"))) << failed.first().text.toStdString();
    // Warnings name where they come from.
    EXPECT_TRUE(failed.first().file.endsWith(QStringLiteral("FlightLogbookDatabase.cpp")));
    // Qt fills in file, line and function in debug builds; a release build needs
    // QT_MESSAGELOGCONTEXT defined for these checks to hold.
    EXPECT_GT(failed.first().line, 0);
    EXPECT_TRUE(failed.first().function.contains(QStringLiteral("addFlight")));
    // Debug lines are on by default.
    EXPECT_EQ(log.find(QtDebugMsg, QStringLiteral("Add flight: \"f1\" , version: 2")).size(), 1);

    EXPECT_EQ(cli(QStringLiteral("SELECT uid, version, flightData, uploaded FROM flight;")),
              QStringLiteral("f1|1|{\"first\":true}|1"));
}

// Each update passes the opposite of the stored flag: f1 is uploaded and gets false, f2 is not and
// gets true. Both keep the stored value while version and data change, so only setFlightUploaded
// moves a flight out of the upload list.
TEST_F(LogbookDatabaseTest, UpdateKeepsTheUploadFlag)
{
    FlightLogbookDatabase db(m_file);
    ASSERT_TRUE(db.addFlight(makeFlight(QStringLiteral("f1"), 1, QStringLiteral("{\"v\":1}"))));
    ASSERT_TRUE(db.addFlight(makeFlight(QStringLiteral("f2"), 1, QStringLiteral("{\"v\":1}"))));
    ASSERT_TRUE(db.setFlightUploaded(QStringLiteral("f1")));

    EXPECT_TRUE(db.updateFlight(makeFlight(QStringLiteral("f1"), 2, QStringLiteral("{\"v\":2}"), false)));
    EXPECT_TRUE(db.updateFlight(makeFlight(QStringLiteral("f2"), 3, QStringLiteral("{\"v\":3}"), true)));

    EXPECT_EQ(db.getFlight(QStringLiteral("f1")), makeFlight(QStringLiteral("f1"), 2, QStringLiteral("{\"v\":2}"), true));
    EXPECT_EQ(db.getFlight(QStringLiteral("f2")), makeFlight(QStringLiteral("f2"), 3, QStringLiteral("{\"v\":3}"), false));
    const QList<Flight> toUpload = db.getFlightsToUpload();
    ASSERT_EQ(toUpload.size(), 1);
    EXPECT_EQ(toUpload.first().uid, QStringLiteral("f2"));
    EXPECT_EQ(cli(QStringLiteral("SELECT uid, version, uploaded FROM flight ORDER BY uid;")),
              QStringLiteral("f1|2|1\nf2|3|0"));
}

// A true result from updateFlight or setFlightUploaded means that the statement ran, not that a
// flight was found. A caller who needs to know whether the uid exists has to read it, where an
// unknown one gives a default record that is not valid.
TEST_F(LogbookDatabaseTest, UnknownUidChangesNothing)
{
    FlightLogbookDatabase db(m_file);
    EXPECT_TRUE(db.listFlights().isEmpty());
    EXPECT_TRUE(db.getFlightsToUpload().isEmpty());
    ASSERT_TRUE(db.addFlight(makeFlight(QStringLiteral("f1"), 1, QStringLiteral("{}"))));
    const QString dump = cli(QStringLiteral(".dump"));

    LogCapture log;
    EXPECT_TRUE(db.updateFlight(makeFlight(QStringLiteral("nope"), 9, QStringLiteral("{\"x\":1}"))));
    EXPECT_TRUE(db.setFlightUploaded(QStringLiteral("nope")));
    const Flight missing = db.getFlight(QStringLiteral("nope"));
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing, Flight());
    EXPECT_EQ(log.count(QtWarningMsg), 0);
    EXPECT_EQ(cli(QStringLiteral(".dump")), dump);
}

TEST_F(LogbookDatabaseTest, UnopenableFileLeavesAStoreThatFailsEveryOperation)
{
    // The file's folder cannot be made: a plain file stands where it should be.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = m_dir.filePath(QStringLiteral("blocker/db/logbook.sqlite"));

    LogCapture log;
    FlightLogbookDatabase db(file);
    const auto openFailed = log.find(QtWarningMsg, QStringLiteral("Failed to open logbook database:"));
    ASSERT_EQ(openFailed.size(), 1);
    EXPECT_TRUE(openFailed.first().text.contains(file));
    // The same -1 is returned for an open database without a version row, so this value alone does
    // not tell the two states apart.
    EXPECT_EQ(db.getSchemeVersion(), -1);

    EXPECT_FALSE(db.addFlight(makeFlight(QStringLiteral("f1"), 1, QStringLiteral("{}"))));
    EXPECT_FALSE(db.updateFlight(makeFlight(QStringLiteral("f1"), 1, QStringLiteral("{}"))));
    EXPECT_FALSE(db.setFlightUploaded(QStringLiteral("f1")));
    EXPECT_FALSE(db.getFlight(QStringLiteral("f1")).isValid());
    EXPECT_TRUE(db.listFlights().isEmpty());
    EXPECT_TRUE(db.getFlightsToUpload().isEmpty());
    // Said once: the operations fail without a word more.
    EXPECT_EQ(log.count(QtWarningMsg), 1) << qPrintable(log.texts().join(QLatin1Char('\n')));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Changes the process's HOME, application name and standard-path mode, all of which other tests in
// this program share, so they are put back at the end. They must be set before the paths are asked
// for, since the data folder is derived from them.
TEST(LogbookDefaultPath, IsCreatedUnderTheApplicationDataFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QString oldName = QCoreApplication::applicationName();
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("logbooktest"));
    // On Linux, test mode ignores XDG_DATA_HOME and places the data folder below HOME, so the
    // result stays inside the temporary folder whatever the environment says.
    QStandardPaths::setTestModeEnabled(true);

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = FlightLogbookDatabase::defaultDatabaseFilePath();
    EXPECT_TRUE(dataFolder.startsWith(home.path() + '/')) << dataFolder.toStdString();
    EXPECT_EQ(path, dataFolder + QStringLiteral("/db/logbook.sqlite"));
    // Asking for the default path creates nothing; the folders appear only when a store is opened
    // on it.
    EXPECT_FALSE(QFileInfo::exists(dataFolder));
    {
        FlightLogbookDatabase db(path);
        EXPECT_EQ(db.getSchemeVersion(), 2);
    }
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT version FROM scheme;")).out, QStringLiteral("2"));

    QStandardPaths::setTestModeEnabled(false);
    QCoreApplication::setApplicationName(oldName);
    qputenv("HOME", oldHome);
}

// The logbook store is the program's own file: SQLite is given only a
// regular file (also behind a link), or nothing and makes one. A pipe, a
// link to a device node or a link that leads nowhere in its place is left
// as it is, with one warning that names it, and nothing is stored.
TEST(LogbookDatabaseFile, WhatIsNotARegularFileIsLeftAsItIs)
{
    using veldratest::Hostile;
    veldratest::expectOwnFileLeftAsItIs(
        QStringLiteral("logbook.sqlite"), {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink},
        [](const QString& file) {
            FlightLogbookDatabase database(file);
            EXPECT_FALSE(database.addFlight(Flight{QStringLiteral("f1"), 1, QStringLiteral("{}"), false}));
            // An empty result also stands for a store that could not be read, so only the failed
            // addFlight above tells this apart from an empty logbook.
            EXPECT_TRUE(database.listFlights().isEmpty());
            EXPECT_TRUE(database.getFlightsToUpload().isEmpty());
        });
}

// What SQLite keeps beside the store (its journal, its write-ahead log and
// that log's index) and is no regular file is left as it is, with one
// warning that names it, and nothing is stored: SQLite would wait for ever
// on a pipe in the journal's place beside a store that holds flights.
TEST(LogbookDatabaseFile, WhatStandsBesideItIsLeftAsItIs)
{
    veldratest::expectDatabaseCompanionsLeftAsTheyAre(QStringLiteral("logbook.sqlite"), [](const QString& file) {
        FlightLogbookDatabase database(file);
        EXPECT_FALSE(database.addFlight(Flight{QStringLiteral("f1"), 1, QStringLiteral("{}"), false}));
        EXPECT_TRUE(database.listFlights().isEmpty());
    });
}

// A store that is no database (a sparse file of zeros) is said once, naming
// it, and left as it is; later operations fail without a word more.
TEST(LogbookDatabaseFile, AFileThatIsNoDatabaseIsNamedOnce)
{
    veldratest::expectNoDatabaseToldOnce(QStringLiteral("logbook.sqlite"), [](const QString& file) {
        FlightLogbookDatabase database(file);
        EXPECT_FALSE(database.addFlight(Flight{QStringLiteral("f1"), 1, QStringLiteral("{}"), false}));
        EXPECT_TRUE(database.getFlightsToUpload().isEmpty());
    });
}
