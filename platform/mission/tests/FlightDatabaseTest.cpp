#include <mission/FlightDatabase.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/OwnFiles.h>
#include <veldratest/QtPrinters.h>

using namespace korv;

namespace {

/// Debian's sqlite3 tool on a database file, SQL on its standard input;
/// answers the rows of the JSON output mode (null when the tool failed).
QJsonArray sqlite(const QString& file, const QString& sql, bool* ok = nullptr)
{
    QProcess process;
    // The tool waits for a lock the library's own reading holds, as a second
    // program writing the library would; without a time-out it fails at once.
    process.start(QStringLiteral(SQLITE3_PROGRAM),
                  {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-json"),
                   QStringLiteral("-cmd"), QStringLiteral(".timeout 30000"), file});
    process.waitForStarted(30000);
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const bool good = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = good;
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

/// Debian's sqlite3 tool holding the database file's exclusive lock, as
/// another program writing it does, until `release`.
class HeldLock
{
public:
    explicit HeldLock(const QString& file)
    {
        m_holder.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-batch"), file});
        m_holder.waitForStarted(30000);
        m_holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
        QByteArray out;
        m_held = QTest::qWaitFor(
            [&] {
                out += m_holder.readAllStandardOutput();
                return out.contains("held");
            },
            60000);
    }
    ~HeldLock() { release(); }

    bool held() const { return m_held; }
    /// Ends the transaction and the tool; false when it did not end well.
    bool release()
    {
        if (m_holder.state() == QProcess::NotRunning)
            return m_holder.exitStatus() == QProcess::NormalExit && m_holder.exitCode() == 0;
        m_holder.write("COMMIT;\n.quit\n");
        m_holder.closeWriteChannel();
        return m_holder.waitForFinished(60000) && m_holder.exitCode() == 0;
    }

private:
    QProcess m_holder;
    bool m_held = false;
};

FlightDescriptorData flight(const QString& uuid, const QString& path)
{
    FlightDescriptorData data(uuid);
    data.setEkvoFilePath(path);
    data.setFlightLogFilePath(QFileInfo(path).absoluteDir().filePath(QStringLiteral("log.kvn")));
    data.setHasThermal(true);
    return data;
}

struct DatabaseFixture : ::testing::Test
{
    QTemporaryDir dir;
    QString file = QDir(dir.path()).filePath(QStringLiteral("db/flights.sqlite"));
    QString flightPath(const QString& name) const { return QDir(dir.path()).filePath(name + QStringLiteral("/f.ekvo")); }
};

TEST_F(DatabaseFixture, StoresOneRowPerPathAsTheSqliteToolSeesIt)
{
    {
        FlightDatabase database(file);
        ASSERT_TRUE(database.isOpen());
        EXPECT_TRUE(database.addFlight(flight(QStringLiteral("b"), flightPath(QStringLiteral("b")))));
        EXPECT_TRUE(database.addFlight(flight(QStringLiteral("a"), flightPath(QStringLiteral("a")))));
        EXPECT_TRUE(database.addFlight(flight(QStringLiteral("a2"), flightPath(QStringLiteral("a")))));
        EXPECT_FALSE(database.addFlight(flight(QStringLiteral("none"), QString())));
    }
    bool ok = false;
    const QJsonArray rows = sqlite(file, QStringLiteral("SELECT path, uuid, data FROM flight ORDER BY path;"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("path")).toString(), flightPath(QStringLiteral("a")));
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("uuid")).toString(), QStringLiteral("a2"));
    const QJsonObject data =
        QJsonDocument::fromJson(rows[0].toObject().value(QStringLiteral("data")).toString().toUtf8()).object();
    EXPECT_EQ(data.value(QStringLiteral("log")).toString(), QStringLiteral("log.kvn"));
    const QJsonArray counts = sqlite(file, QStringLiteral("SELECT path, COUNT(*) AS n FROM flight GROUP BY path;"));
    for (const QJsonValue& row : counts)
        EXPECT_EQ(row.toObject().value(QStringLiteral("n")).toInt(), 1);
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT version FROM scheme;"))[0].toObject().value(QStringLiteral("version")),
              QJsonValue(1));
}

TEST_F(DatabaseFixture, ListsContainsRemovesAndRelocates)
{
    FlightDatabase database(file);
    EXPECT_TRUE(database.listFlights().isEmpty());
    const QString a = flightPath(QStringLiteral("a"));
    const QString b = flightPath(QStringLiteral("b"));
    const QString c = flightPath(QStringLiteral("c"));
    database.addFlight(flight(QStringLiteral("B"), b));
    database.addFlight(flight(QStringLiteral("A"), a));
    const QList<FlightDescriptorData> listed = database.listFlights();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], flight(QStringLiteral("A"), a));
    EXPECT_EQ(listed[1].uuid(), QStringLiteral("B"));

    EXPECT_TRUE(database.containsFlight(a));
    EXPECT_TRUE(database.containsFlight(QDir(dir.path()).filePath(QStringLiteral("a/./x/../f.ekvo"))));
    EXPECT_FALSE(database.containsFlight(c));

    EXPECT_TRUE(database.relocateFlight(a, c));
    EXPECT_FALSE(database.containsFlight(a));
    const QList<FlightDescriptorData> moved = database.listFlights();
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[1].ekvoFilePath(), c);
    EXPECT_EQ(moved[1].flightLogFilePath(), QDir(dir.path()).filePath(QStringLiteral("c/log.kvn")))
        << "paths of the flight move with its file";
    EXPECT_FALSE(database.relocateFlight(a, b)) << "nothing stored under the old path";
    EXPECT_TRUE(database.relocateFlight(c, b)) << "onto a stored path: that row is replaced";
    ASSERT_EQ(database.listFlights().size(), 1);
    EXPECT_EQ(database.listFlights()[0].uuid(), QStringLiteral("A"));

    // The time the flight was last opened, the rest of its row kept.
    const QDateTime opened(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);
    EXPECT_TRUE(database.setLastOpened(QDir(dir.path()).filePath(QStringLiteral("b/./f.ekvo")), opened));
    FlightDescriptorData expected = flight(QStringLiteral("A"), b);
    expected.setLastOpenedDateTimeUtc(opened);
    ASSERT_EQ(database.listFlights().size(), 1);
    EXPECT_EQ(database.listFlights()[0], expected);
    EXPECT_FALSE(database.setLastOpened(a, opened)) << "nothing stored there";
    EXPECT_TRUE(database.lastError().contains(a)) << database.lastError().toStdString();
    EXPECT_EQ(FlightDatabase(file).listFlights(), QList<FlightDescriptorData>{expected}) << "as stored";

    EXPECT_TRUE(database.removeFlight(b));
    EXPECT_FALSE(database.removeFlight(b));
    EXPECT_TRUE(database.listFlights().isEmpty());
}

TEST_F(DatabaseFixture, SanitizesStoredPathsOnce)
{
    ASSERT_TRUE(FlightDatabase(file).isOpen()); // made on first use
    const QString clean = flightPath(QStringLiteral("a"));
    const QString messy = QDir(dir.path()).filePath(QStringLiteral("a/../a/./f.ekvo"));
    const QString other = QDir(dir.path()).filePath(QStringLiteral("b//f.ekvo"));
    // Ends that cleaning takes off: a separator, "." and "..".
    const QString slashEnd = QDir(dir.path()).filePath(QStringLiteral("c/f.ekvo/"));
    const QString dotEnd = QDir(dir.path()).filePath(QStringLiteral("d/f.ekvo/."));
    const QString dotDotEnd = QDir(dir.path()).filePath(QStringLiteral("e/f.ekvo/x/.."));
    bool ok = false;
    sqlite(file,
           QStringLiteral("INSERT INTO flight VALUES ('%1', 'first', '{}'); INSERT INTO flight VALUES ('%2', "
                          "'second', '{}'); INSERT INTO flight VALUES ('%3', 'third', '{}'); INSERT INTO flight "
                          "VALUES ('', 'empty', '{}'); INSERT INTO flight VALUES ('%4', 'broken', 'not json');"
                          "INSERT INTO flight VALUES ('%5', 'c', '{}'); INSERT INTO flight VALUES ('%6', 'd', '{}');"
                          "INSERT INTO flight VALUES ('%7', 'e', '{}');")
               .arg(messy, clean, other, flightPath(QStringLiteral("z")), slashEnd, dotEnd, dotDotEnd),
           &ok);
    ASSERT_TRUE(ok);
    FlightDatabase database(file);
    // The first operation cleans the paths, before it lists.
    const QList<FlightDescriptorData> listed = database.listFlights();
    const QJsonArray rows = sqlite(file, QStringLiteral("SELECT path, uuid FROM flight ORDER BY path;"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("path")).toString(), clean);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("uuid")).toString(), QStringLiteral("first"))
        << "the first row in path order keeps the cleaned path";
    QStringList paths;
    for (const QJsonValue& row : rows)
        paths << row.toObject().value(QStringLiteral("path")).toString();
    EXPECT_EQ(paths, QStringList({clean, flightPath(QStringLiteral("b")), flightPath(QStringLiteral("c")),
                                  flightPath(QStringLiteral("d")), flightPath(QStringLiteral("e")),
                                  flightPath(QStringLiteral("z"))}));
    ASSERT_EQ(listed.size(), 5) << "a row whose data is not a JSON object is skipped";
}

TEST_F(DatabaseFixture, RowsWhosePathIsNoTextAreDropped)
{
    ASSERT_TRUE(FlightDatabase(file).isOpen()); // made on first use
    bool ok = false;
    sqlite(file,
           QStringLiteral("INSERT INTO flight VALUES (NULL, 'null', '{}'); INSERT INTO flight VALUES (X'2f612f66', "
                          "'blob', '{}'); INSERT INTO flight VALUES ('a' || char(0) || 'b', 'nul', '{}'); "
                          "INSERT INTO flight VALUES ('%1', 'kept', '{}');")
               .arg(flightPath(QStringLiteral("k"))),
           &ok);
    ASSERT_TRUE(ok);
    FlightDatabase database(file);
    const QList<FlightDescriptorData> listed = database.listFlights();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.at(0).ekvoFilePath(), flightPath(QStringLiteral("k")));
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT uuid FROM flight;")).size(), 1);
}

TEST_F(DatabaseFixture, AListingSeesWhatAnotherWriterChanged)
{
    FlightDatabase database(file);
    const QString a = flightPath(QStringLiteral("a"));
    const QString b = flightPath(QStringLiteral("b"));
    const QString c = flightPath(QStringLiteral("c"));
    const QString d = flightPath(QStringLiteral("d"));
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("A"), a)));
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("B"), b)));
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("D"), d)));
    ASSERT_EQ(database.listFlights().size(), 3);

    // Behind the open database's back: a row rewritten, one removed, one
    // added, one broken.
    bool ok = false;
    sqlite(file,
           QStringLiteral("UPDATE flight SET data = '{\"uuid\": \"A\", \"flight_name\": \"renamed\"}' "
                          "WHERE path = '%1'; DELETE FROM flight WHERE path = '%2'; "
                          "INSERT INTO flight VALUES ('%3', 'C', '{\"uuid\": \"C\", \"log\": \"c.kvn\"}'); "
                          "UPDATE flight SET data = '{\"uuid\": 5}' WHERE path = '%4';")
               .arg(a, b, c, d),
           &ok);
    ASSERT_TRUE(ok);
    for (int listing = 0; listing < 2; ++listing) {
        const QList<FlightDescriptorData> listed = database.listFlights();
        ASSERT_EQ(listed.size(), 2) << "listing " << listing;
        EXPECT_EQ(listed[0].ekvoFilePath(), a);
        EXPECT_EQ(listed[0].flightName(), QStringLiteral("renamed"));
        EXPECT_TRUE(listed[0].flightLogFilePath().isEmpty());
        EXPECT_EQ(listed[1].uuid(), QStringLiteral("C"));
        EXPECT_EQ(listed[1].ekvoFilePath(), c);
        EXPECT_EQ(listed[1].flightLogFilePath(), QDir(dir.path()).filePath(QStringLiteral("c/c.kvn")));
    }

    // Our own writes are seen as well, a path reused by another flight included.
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("A2"), a)));
    ASSERT_TRUE(database.relocateFlight(c, b));
    const QList<FlightDescriptorData> after = database.listFlights();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], flight(QStringLiteral("A2"), a));
    EXPECT_EQ(after[1].ekvoFilePath(), b);
    EXPECT_EQ(after[1].flightLogFilePath(), QDir(dir.path()).filePath(QStringLiteral("b/c.kvn")));
}

// A listing read ahead is a head start, not an answer: the listing that
// follows still sees what was written meanwhile. Many rows, so that they are
// parsed on several threads, in the table's order all the same.
TEST_F(DatabaseFixture, AListingReadAheadStillSeesLaterChanges)
{
    FlightDatabase database(file);
    QStringList names;
    for (int i = 0; i < 60; ++i) {
        names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(database.addFlight(flight(names.last(), flightPath(names.last()))));
    }
    {
        FlightDatabase gone(file);
        gone.readAhead(64); // and destroyed while it may still read
    }
    database.readAhead(64);
    // The tool waits for the read under way rather than fail on its lock.
    bool ok = false;
    sqlite(file,
           QStringLiteral(".timeout 30000\nUPDATE flight SET data = '{\"uuid\": \"f10\", \"flight_name\": \"renamed\"}' "
                          "WHERE path = '%1'; DELETE FROM flight WHERE path = '%2'; "
                          "UPDATE flight SET data = 'not json' WHERE path = '%3';")
               .arg(flightPath(names[10]), flightPath(names[20]), flightPath(names[30])),
           &ok);
    ASSERT_TRUE(ok);
    names.removeAt(30);
    names.removeAt(20);
    const QList<FlightDescriptorData> listed = database.listFlights();
    QStringList uuids;
    for (const FlightDescriptorData& data : listed)
        uuids << data.uuid();
    EXPECT_EQ(uuids, names);
    ASSERT_EQ(listed.size(), 58);
    EXPECT_EQ(listed[10].flightName(), QStringLiteral("renamed"));
    EXPECT_EQ(listed[11], flight(QStringLiteral("f11"), flightPath(QStringLiteral("f11"))));

    // The broken row is skipped with one warning, not one per listing.
    const veldratest::LogCapture log;
    const auto skipped = [&log] { return log.texts().filter(QStringLiteral("Flight database row skipped")).size(); };
    EXPECT_EQ(database.listFlights().size(), 58);
    EXPECT_EQ(skipped(), 0);
    const FlightDatabase other(file);
    EXPECT_EQ(other.listFlights().size(), 58);
    EXPECT_EQ(other.listFlights().size(), 58);
    EXPECT_EQ(skipped(), 1) << qPrintable(log.texts().join(QLatin1Char('\n')));
}

// A file left alone since it was listed is answered from that listing (the
// start-up's read ahead, then the library's listing), yet the next write,
// ours or another program's, is seen at once, however soon it follows and
// even when it keeps the file's size; also when the listing came at once
// after the previous write (the header's change counter tells), or after
// the file was left alone for longer than the file system's clock could
// hide a write in.
class LeftAloneFixture : public DatabaseFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(LeftAloneFixture, AFileLeftAloneIsListedOnceYetEveryLaterWriteIsSeen)
{
    const int aloneMs = GetParam();
    FlightDatabase database(file);
    const QString a = flightPath(QStringLiteral("a"));
    const QString b = flightPath(QStringLiteral("b"));
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("A"), a)));
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("B"), b)));
    const auto names = [&database] {
        QStringList names;
        for (const FlightDescriptorData& data : database.listFlights())
            names << data.uuid() + QLatin1Char('=') + data.flightName();
        return names;
    };
    // The latest flight (neither has a date: the first in path order), as the
    // start-up's read ahead left it or as read again.
    const auto newest = [&database] {
        const QList<FlightDescriptorData> flights = database.listNewestFlights(1);
        return flights.size() == 1 ? flights[0].uuid() + QLatin1Char('=') + flights[0].flightName() : QString();
    };
    // Listed after the file was left alone for the case's time; the read
    // ahead has ended before the test writes again (another program writing
    // meanwhile could meet its lock).
    const auto leftAlone = [&database, aloneMs] {
        QTest::qWait(aloneMs);
        database.readAhead(64);
        const qsizetype listed = database.listFlights().size();
        QThreadPool::globalInstance()->waitForDone();
        return listed;
    };
    const QString renamed = QStringLiteral("UPDATE flight SET data = replace(data, '\"flight_name\":\"\"', "
                                           "'\"flight_name\":\"one\"') WHERE path = '%1';");

    ASSERT_EQ(leftAlone(), 2);
    EXPECT_EQ(names(), QStringList({QStringLiteral("A="), QStringLiteral("B=")}));
    bool ok = false;
    sqlite(file, renamed.arg(a), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(names(), QStringList({QStringLiteral("A=one"), QStringLiteral("B=")}));
    EXPECT_EQ(newest(), QStringLiteral("A=one"));

    ASSERT_EQ(leftAlone(), 2);
    // The same length of text as before: only the file's times tell.
    sqlite(file, QStringLiteral("UPDATE flight SET data = replace(data, 'one', 'two') WHERE path = '%1';").arg(a), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(newest(), QStringLiteral("A=two"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("A=two"), QStringLiteral("B=")}));

    ASSERT_EQ(leftAlone(), 2);
    ASSERT_TRUE(database.removeFlight(a));
    EXPECT_EQ(newest(), QStringLiteral("B="));
    EXPECT_EQ(names(), QStringList({QStringLiteral("B=")}));
}

INSTANTIATE_TEST_SUITE_P(AloneFor, LeftAloneFixture, ::testing::Values(0, 2100));

// At start, the library's latest flights are read once: the start-up's read
// ahead is the answer the flights' loading gets next, without reading the
// table again (which a lock another program then holds would make wait and
// fail), even when the library was written just before the start.
TEST_F(DatabaseFixture, TheStartUpsReadAheadIsTheNextListingOfTheLatestFlights)
{
    {
        FlightDatabase last(file);
        const QDateTime noon = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        for (const int hours : {3, 1, 2}) {
            FlightDescriptorData data = flight(QString::number(hours), flightPath(QString::number(hours)));
            data.setDateTime(noon.addSecs(3600 * hours));
            ASSERT_TRUE(last.addFlight(data));
        }
    }

    FlightDatabase database(file);
    database.readAhead(64);
    QThreadPool::globalInstance()->waitForDone();
    HeldLock lock(file);
    ASSERT_TRUE(lock.held());
    QString listed;
    for (const FlightDescriptorData& data : database.listNewestFlights(64))
        listed += data.uuid();
    EXPECT_EQ(database.lastError(), QString());
    EXPECT_EQ(listed, QStringLiteral("321"));
}

// The latest flights are read without the others, yet they are the ones a
// full listing sorted by date gives: of one date in path order, rows
// without a date last, rows that do not read left out, and at most as many
// as asked for.
TEST_F(DatabaseFixture, TheNewestFlightsAreThoseOfTheLatestDates)
{
    FlightDatabase database(file);
    const QDateTime noon = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const struct
    {
        const char* name;
        int hours; // after noon; -1: no date
    } rows[] = {{"e", 2}, {"a", 5}, {"d", 2}, {"c", -1}, {"b", 9}, {"f", 0}, {"g", -1}, {"h", 5}};
    for (const auto& row : rows) {
        FlightDescriptorData data = flight(QString::fromLatin1(row.name), flightPath(QString::fromLatin1(row.name)));
        if (row.hours >= 0)
            data.setDateTime(noon.addSecs(3600 * row.hours));
        ASSERT_TRUE(database.addFlight(data));
    }
    bool ok = false;
    sqlite(file, QStringLiteral("INSERT INTO flight VALUES ('%1', 'broken', 'not json');").arg(flightPath("z")), &ok);
    ASSERT_TRUE(ok);
    const auto uuids = [](const QList<FlightDescriptorData>& flights) {
        QString text;
        for (const FlightDescriptorData& data : flights)
            text += data.uuid();
        return text;
    };
    EXPECT_EQ(uuids(database.listNewestFlights(100)), QStringLiteral("bahdefcg"));
    for (const qsizetype count : {0, 1, 3, 4, 8, 9}) {
        EXPECT_EQ(uuids(database.listNewestFlights(count)), uuids(database.IFlightDatabase::listNewestFlights(count)))
            << count;
    }
}

// A row's data is read up to `MaxRowDataBytes`: a row whose data is larger
// (a descriptor padded by the sqlite3 tool) is skipped by both listings with
// one warning, as a row that does not read is; one at the bound is listed.
TEST_F(DatabaseFixture, ARowPastTheBoundIsSkippedWithAWarning)
{
    FlightDatabase database(file);
    const QDateTime noon = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    for (const char* name : {"at", "past", "small"}) {
        FlightDescriptorData data = flight(QString::fromLatin1(name), flightPath(QString::fromLatin1(name)));
        data.setDateTime(noon);
        ASSERT_TRUE(database.addFlight(data));
    }
    // Pads a row's data, valid JSON still, to `size` bytes.
    const auto pad = [this](const char* name, qint64 size) {
        bool ok = false;
        const QString where = QStringLiteral(" WHERE path = '%1';").arg(flightPath(QString::fromLatin1(name)));
        sqlite(file,
               QStringLiteral("UPDATE flight SET data = json_set(data, '$.padding', '')%2"
                              "UPDATE flight SET data = replace(data, '\"padding\":\"\"', '\"padding\":\"' || "
                              "substr(hex(zeroblob(%1)), 1, %1 - length(CAST(data AS BLOB))) || '\"')%2")
                   .arg(size)
                   .arg(where),
               &ok);
        return ok;
    };
    ASSERT_TRUE(pad("at", FlightDatabase::MaxRowDataBytes));
    ASSERT_TRUE(pad("past", FlightDatabase::MaxRowDataBytes + 1));
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT length(CAST(data AS BLOB)) AS n FROM flight ORDER BY path;"))[1]
                  .toObject()
                  .value(QStringLiteral("n"))
                  .toInteger(),
              FlightDatabase::MaxRowDataBytes + 1);

    const veldratest::LogCapture log;
    const auto uuids = [](const QList<FlightDescriptorData>& flights) {
        QStringList names;
        for (const FlightDescriptorData& data : flights)
            names << data.uuid();
        return names;
    };
    EXPECT_EQ(uuids(database.listNewestFlights(10)), QStringList({QStringLiteral("at"), QStringLiteral("small")}));
    EXPECT_EQ(uuids(database.listFlights()), QStringList({QStringLiteral("at"), QStringLiteral("small")}));
    EXPECT_EQ(uuids(database.listFlights()), QStringList({QStringLiteral("at"), QStringLiteral("small")}));
    const QStringList skipped = log.texts().filter(QStringLiteral("Flight database row skipped"));
    ASSERT_EQ(skipped.size(), 1) << qPrintable(log.texts().join(QLatin1Char('\n')));
    EXPECT_TRUE(skipped[0].contains(flightPath(QStringLiteral("past")))) << qPrintable(skipped[0]);
}

TEST_F(DatabaseFixture, ANewerSchemaIsLeftAlone)
{
    ASSERT_TRUE(FlightDatabase(file).isOpen()); // made on first use
    sqlite(file, QStringLiteral("UPDATE scheme SET version = 2;"));
    FlightDatabase database(file);
    EXPECT_FALSE(database.isOpen());
    EXPECT_FALSE(database.addFlight(flight(QStringLiteral("a"), flightPath(QStringLiteral("a")))));
    EXPECT_TRUE(database.lastError().contains(QStringLiteral("newer version"))) << database.lastError().toStdString();
    EXPECT_TRUE(database.listFlights().isEmpty());
    EXPECT_TRUE(database.lastError().contains(QStringLiteral("newer version")));
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT version FROM scheme;"))[0].toObject().value(QStringLiteral("version")),
              QJsonValue(2));
}

// The object may be made on one thread and used from others: nothing is
// opened before the first operation, and operations from many threads at
// once all land.
TEST_F(DatabaseFixture, UsedFromManyThreadsAndOpenedOnFirstUse)
{
    FlightDatabase database(file);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath())) << "nothing touched at construction";

    QList<int> numbers;
    for (int i = 0; i < 40; ++i)
        numbers << i;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QtConcurrent::blockingMap(&pool, numbers, [&](int i) {
        const QString name = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(database.addFlight(flight(name, flightPath(name)))) << database.lastError().toStdString();
        EXPECT_TRUE(database.lastError().isEmpty());
        database.listFlights();
    });
    const QList<FlightDescriptorData> listed = database.listFlights();
    ASSERT_EQ(listed.size(), 40);
    EXPECT_EQ(listed.first().uuid(), QStringLiteral("f00"));
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT COUNT(*) AS n FROM flight;"))[0].toObject().value("n").toInt(), 40);
}

// Another process holding the file locked: operations wait, then fail with
// SQLite's reason, and work again once the lock is gone.
TEST_F(DatabaseFixture, ALockHeldElsewhereFailsWithItsReason)
{
    FlightDatabase database(file);
    ASSERT_TRUE(database.addFlight(flight(QStringLiteral("a"), flightPath(QStringLiteral("a")))));
    HeldLock lock(file);
    ASSERT_TRUE(lock.held());

    EXPECT_FALSE(database.addFlight(flight(QStringLiteral("b"), flightPath(QStringLiteral("b")))));
    EXPECT_TRUE(database.lastError().contains(QStringLiteral("locked"))) << database.lastError().toStdString();

    ASSERT_TRUE(lock.release());
    EXPECT_TRUE(database.addFlight(flight(QStringLiteral("b"), flightPath(QStringLiteral("b")))));
    EXPECT_TRUE(database.lastError().isEmpty());
    EXPECT_EQ(database.listFlights().size(), 2);
}

// The library is the program's own file: SQLite is given only a regular
// file (also behind a link), or nothing and makes one. A pipe (whose
// opening SQLite does not survive), a link to a device node (which SQLite
// would take for an empty library and write into, leaving its journal
// beside the node), a link that leads nowhere (the library would be made
// where it points) or a folder fails every operation with the reason, which
// the library leaves its caller to tell.
TEST(FlightDatabaseFile, WhatIsNotARegularFileIsLeftAsItIs)
{
    using veldratest::Hostile;
    veldratest::expectOwnFileLeftAsItIs(
        QStringLiteral("flights.sqlite"), {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink, Hostile::Folder},
        [](const QString& file) {
            FlightDatabase database(file);
            EXPECT_FALSE(database.isOpen());
            EXPECT_TRUE(database.lastError().contains(file)) << qPrintable(database.lastError());
            EXPECT_FALSE(database.addFlight(flight(QStringLiteral("a"), QStringLiteral("/flights/a/f.ekvo"))));
            EXPECT_TRUE(database.listFlights().isEmpty());
        },
        0);
}

// What SQLite keeps beside the library (its journal, its write-ahead log
// and that log's index) and is no regular file fails every operation with
// the reason, naming it, and is left as it is: SQLite would wait for ever on
// a pipe in the journal's place beside a library that holds flights, and
// would remove a write-ahead log it found beside it.
TEST(FlightDatabaseFile, WhatStandsBesideItIsLeftAsItIs)
{
    veldratest::expectDatabaseCompanionsLeftAsTheyAre(
        QStringLiteral("flights.sqlite"),
        [](const QString& file) {
            FlightDatabase database(file);
            EXPECT_FALSE(database.isOpen());
            EXPECT_TRUE(database.lastError().contains(file + QLatin1Char('-'))) << qPrintable(database.lastError());
            EXPECT_FALSE(database.addFlight(flight(QStringLiteral("a"), QStringLiteral("/flights/a/f.ekvo"))));
            EXPECT_TRUE(database.listFlights().isEmpty());
        },
        0);
}

// A library that is no database (a sparse file of zeros) fails every
// operation with one reason that names it, for its caller to tell once, and
// is left as it is.
TEST(FlightDatabaseFile, AFileThatIsNoDatabaseIsNamed)
{
    veldratest::expectNoDatabaseToldOnce(
        QStringLiteral("flights.sqlite"),
        [](const QString& file) {
            FlightDatabase database(file);
            EXPECT_TRUE(database.listNewestFlights(10).isEmpty());
            const QString reason = database.lastError();
            EXPECT_TRUE(reason.contains(file)) << qPrintable(reason);
            EXPECT_FALSE(database.addFlight(flight(QStringLiteral("a"), QStringLiteral("/flights/a/f.ekvo"))));
            EXPECT_TRUE(database.listFlights().isEmpty());
            EXPECT_EQ(database.lastError(), reason);
        },
        0);
}

TEST(FlightDatabasePathTest, DefaultFileIsInTheLocalDataFolder)
{
    EXPECT_EQ(FlightDatabase::defaultDatabaseFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/db/flights.sqlite"));
}

} // namespace
