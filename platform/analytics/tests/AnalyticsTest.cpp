#include <analytics/AnalyticsApi.h>
#include <analytics/AnalyticsDatabase.h>
#include <analytics/MixPanelApi.h>
#include <analytics/TaskAnalytics.h>

#include <tasks/TaskInfo.h>

#include <veldratest/LogCapture.h>
#include <veldratest/OwnFiles.h>

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

const QString Token = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString Secret = QStringLiteral("fedcba9876543210fedcba9876543210");

class AnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = new AnalyticsDatabase(path(), &client);
        client.setDatabase(database);
    }

    QString path() const { return dir.filePath("db/analytics.sqlite"); }

    /// The rows of `sql` as the sqlite3 program prints them, one per line.
    QStringList sqlite(const QString& sql) const
    {
        QProcess process;
        process.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-batch"), path(), sql});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QNetworkAccessManager network;
    MixPanelApi client{&network, Token, Secret, 1, QStringLiteral("2.4.1")};
    AnalyticsDatabase* database = nullptr;
};

TEST_F(AnalyticsTest, EventsAreRecordedInTheDatabaseAsSqliteReadsThem)
{
    ASSERT_TRUE(database->isOpen());
    client.start();
    client.log(QStringLiteral("import_flight_result"),
               {{"duration", "12.5 s"}, {"number_of_flights", 1}, {"import_debug", false}, {"clean", true}});
    client.setEmail(QStringLiteral("ann@example.com"));
    client.log(QStringLiteral("open_flight_failed"), {{"reason", "file_not_existing"}});

    EXPECT_EQ(sqlite("SELECT name FROM events ORDER BY id"),
              (QStringList{"import_flight_result", "open_flight_failed"}));
    EXPECT_EQ(sqlite("SELECT json_extract(properties, '$.number_of_flights'), json_extract(properties, '$.clean'), "
                     "json_extract(properties, '$.app_version'), json_extract(properties, '$.distinct_id') IS NULL "
                     "FROM events WHERE name = 'import_flight_result'"),
              QStringList{"1|1|2.4.1|1"});
    EXPECT_EQ(sqlite("SELECT json_extract(properties, '$.reason'), json_extract(properties, '$.distinct_id'), sent "
                     "FROM events WHERE name = 'open_flight_failed'"),
              QStringList{"file_not_existing|ann@example.com|0"});
    EXPECT_EQ(sqlite("SELECT count(*) FROM events WHERE time LIKE '____-__-__T__:__:__.___Z'"), QStringList{"2"});
    EXPECT_EQ(sqlite("PRAGMA user_version"), QStringList{"1"});

    const QList<AnalyticsDatabase::Event> events = database->events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].properties.value("reason").toString(), QStringLiteral("file_not_existing"));
    EXPECT_TRUE(events[1].time.isValid());
}

TEST_F(AnalyticsTest, ADisabledClientRecordsNothing)
{
    client.enable(false);
    EXPECT_FALSE(client.isEnabled());
    client.log(QStringLiteral("open_flight"), {});
    EXPECT_EQ(sqlite("SELECT count(*) FROM events"), QStringList{"0"});
    client.enable(true);
    client.log(QStringLiteral("open_flight"), {});
    EXPECT_EQ(sqlite("SELECT name FROM events"), QStringList{"open_flight"});
}

TEST_F(AnalyticsTest, TheKeysAreNeverLoggedNorStored)
{
    veldratest::LogCapture log;
    {
        MixPanelApi other(&network, Token, Secret, 1, QStringLiteral("2.4.1"));
        other.setDatabase(database);
        other.start();
        other.log(QStringLiteral("mapping_backend"), {{"mapping_backend_enabled", true}});
    }
    EXPECT_FALSE(log.entries().isEmpty()); // it did log
    for (const auto& entry : log.entries()) {
        EXPECT_FALSE(entry.text.contains(Token)) << qPrintable(entry.text);
        EXPECT_FALSE(entry.text.contains(Secret)) << qPrintable(entry.text);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("mapping_backend"));
    EXPECT_FALSE(bytes.contains(Token.toLatin1()));
    EXPECT_FALSE(bytes.contains(Secret.toLatin1()));
}

TEST_F(AnalyticsTest, ATaskIsReportedUnderItsIdentifierWhenItFinishes)
{
    auto info = TaskInfoPtr::create();
    info->setInfo(QStringLiteral("Import flight"), QString(), QStringLiteral("import_flight"), false);
    auto* reporter = new TaskAnalytics(info->id(), &client, info);
    info->editMetrics([](QVariantMap& metrics) { metrics.insert(QStringLiteral("files"), 3); });
    info->start();
    EXPECT_EQ(sqlite("SELECT count(*) FROM events"), QStringList{"0"}); // nothing until it ends
    info->setFailed(QStringLiteral("disk full"));
    EXPECT_EQ(sqlite("SELECT name, json_extract(properties, '$.result'), json_extract(properties, '$.metrics.files'), "
                     "json_extract(properties, '$.duration') >= 0 FROM events"),
              QStringList{"import_flight|2|3|1"});

    // A reporter whose client is gone logs nothing and does not fail.
    auto second = TaskInfoPtr::create();
    auto lost = std::make_unique<MixPanelApi>(&network, Token, Secret, 1, QStringLiteral("2.4.1"));
    lost->setDatabase(database);
    TaskAnalytics orphan(QStringLiteral("open_flight"), lost.get(), second);
    lost.reset();
    second->setSucceeded(QString());
    EXPECT_EQ(sqlite("SELECT count(*) FROM events"), QStringList{"1"});
    delete reporter;
}

TEST_F(AnalyticsTest, TheProcessWideClientIsForgottenWhenDeleted)
{
    auto other = std::make_unique<MixPanelApi>(&network, Token, Secret, 1, QStringLiteral("2.4.1"));
    AnalyticsApi::set(other.get());
    EXPECT_EQ(AnalyticsApi::get(), other.get());
    other.reset();
    EXPECT_EQ(AnalyticsApi::get(), nullptr);
    AnalyticsApi::set(&client);
    EXPECT_EQ(AnalyticsApi::get(), &client);
    AnalyticsApi::set(nullptr);
    EXPECT_EQ(AnalyticsApi::get(), nullptr);
}

TEST(AnalyticsDatabase, AFileThatCannotBeOpenedRecordsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    veldratest::LogCapture log;
    AnalyticsDatabase database(dir.path()); // a folder, not a file
    EXPECT_FALSE(database.isOpen());
    EXPECT_FALSE(database.addEvent(QStringLiteral("x"), {}, QDateTime::currentDateTimeUtc()));
    EXPECT_TRUE(database.events().isEmpty());
}

} // namespace

// The events' store is the program's own file: SQLite is given only a
// regular file (also behind a link), or nothing and makes one. A pipe, a
// link to a device node or a link that leads nowhere in its place is left
// as it is, with one warning, and nothing is recorded.
TEST(AnalyticsDatabaseFile, WhatIsNotARegularFileIsLeftAsItIs)
{
    using veldratest::Hostile;
    veldratest::expectOwnFileLeftAsItIs(
        QStringLiteral("analytics.sqlite"), {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink},
        [](const QString& file) {
            AnalyticsDatabase database(file);
            EXPECT_FALSE(database.isOpen());
            EXPECT_FALSE(database.addEvent(QStringLiteral("start"), QJsonObject(), QDateTime::currentDateTimeUtc()));
            EXPECT_TRUE(database.events().isEmpty());
        });
}

// SQLite opens the journal beside a store that holds something to learn
// whether it is hot (and would wait there for ever on a pipe), and removes
// a write-ahead log it finds beside a store not in that mode. What stands
// beside the store and is no regular file is left as it is, with one
// warning that names it, and nothing is recorded.
TEST(AnalyticsDatabaseFile, WhatStandsBesideItIsLeftAsItIs)
{
    veldratest::expectDatabaseCompanionsLeftAsTheyAre(QStringLiteral("analytics.sqlite"), [](const QString& file) {
        AnalyticsDatabase database(file);
        EXPECT_FALSE(database.isOpen());
        EXPECT_FALSE(database.addEvent(QStringLiteral("start"), QJsonObject(), QDateTime::currentDateTimeUtc()));
    });
}

// A store that is no database (a sparse file of zeros) is said once, naming
// it, and left as it is.
TEST(AnalyticsDatabaseFile, AFileThatIsNoDatabaseIsNamedOnce)
{
    veldratest::expectNoDatabaseToldOnce(QStringLiteral("analytics.sqlite"), [](const QString& file) {
        AnalyticsDatabase database(file);
        EXPECT_FALSE(database.isOpen());
        EXPECT_FALSE(database.addEvent(QStringLiteral("start"), QJsonObject(), QDateTime::currentDateTimeUtc()));
    });
}
