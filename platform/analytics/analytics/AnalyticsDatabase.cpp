/*
 * Stores analytics events in an SQLite file through a named Qt SQL connection. The constructor
 * checks the path, opens the file and creates the table, and sets m_open only once all of that has
 * worked. addEvent and events then look the connection up by name, and return early while m_open
 * is false.
 */
#include <analytics/AnalyticsDatabase.h>

#include "analytics/AnalyticsLogging_p.h"

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace korv {

namespace {

constexpr int SchemaVersion = 1;

/// Says once, naming the file, why the store records nothing.
void warnNotOpened(const QString& why)
{
    const QString text = AnalyticsDatabase::tr("The analytics database was not opened: %1").arg(why);
    qCWarning(lcAnalytics).noquote() << text;
    OwnFileNotices::tell(text);
}

// Qt keeps connections in a process-wide registry where reusing a name replaces the earlier
// connection, so each store takes its own: analytics-0, analytics-1 and so on.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("analytics-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

AnalyticsDatabase::AnalyticsDatabase(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(filePath), m_connection(nextConnectionName())
{
    // The journal and the write-ahead log SQLite keeps beside it as well.
    QString refusal;
    if (!RegularFile::checkOwnDatabase(filePath, &refusal)) {
        warnNotOpened(refusal);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    db.setDatabaseName(filePath);
    if (!db.open()) {
        warnNotOpened(QStringLiteral("%1: %2").arg(filePath, db.lastError().text()));
        return;
    }
    QSqlQuery query(db);
    // SQLite usually reads the file only at the first statement, so a file that is no database can
    // pass open() and fail here. IF NOT EXISTS keeps the rows of earlier runs.
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "time TEXT NOT NULL, name TEXT NOT NULL, properties TEXT NOT NULL, "
                                   "sent INTEGER NOT NULL DEFAULT 0)"))
        || !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion))) {
        warnNotOpened(QStringLiteral("%1: %2").arg(filePath, query.lastError().text()));
        return;
    }
    m_open = true;
}

AnalyticsDatabase::~AnalyticsDatabase()
{
    {
        // The inner scope destroys this handle before removeDatabase, which warns if the
        // connection is still in use. Passing false avoids reopening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString AnalyticsDatabase::defaultDatabaseFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("db/analytics.sqlite"));
}

QString AnalyticsDatabase::filePath() const
{
    return m_filePath;
}

bool AnalyticsDatabase::isOpen() const
{
    return m_open;
}

bool AnalyticsDatabase::addEvent(const QString& name, const QJsonObject& properties, const QDateTime& time)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO events (time, name, properties, sent) VALUES (?, ?, ?, 0)"));
    // UTC gives all rows one time base: 12:00 at +02:00 is stored as 10:00 with a Z suffix.
    query.addBindValue(time.toUTC().toString(Qt::ISODateWithMs));
    query.addBindValue(name);
    query.addBindValue(QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact)));
    if (!query.exec()) {
        qCWarning(lcAnalytics) << "Failed to record an analytics event:" << query.lastError().text();
        return false;
    }
    return true;
}

QList<AnalyticsDatabase::Event> AnalyticsDatabase::events() const
{
    QList<Event> events;
    if (!m_open)
        return events;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A failed query gives an empty list, the same as a store without events.
    if (!query.exec(QStringLiteral("SELECT time, name, properties FROM events ORDER BY id")))
        return events;
    while (query.next()) {
        // Unreadable text does not drop the row: a bad time becomes an invalid QDateTime, and bad
        // JSON an empty object.
        events.append({QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs), query.value(1).toString(),
                       QJsonDocument::fromJson(query.value(2).toString().toUtf8()).object()});
    }
    return events;
}

} // namespace korv
