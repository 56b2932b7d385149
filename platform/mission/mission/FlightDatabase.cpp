#include "FlightDatabase.h"

#include "MissionLog_p.h"

#include <ingest/FlightFileEnvelope.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace korv {

namespace {

QString cleanPath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {})
{
    if (!query.prepare(sql)) {
        qCWarning(lcMission) << "Flight database query failed:" << sql << query.lastError().text();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qCWarning(lcMission) << "Flight database query failed:" << sql << query.lastError().text();
        return false;
    }
    return true;
}

QString dataText(const FlightDescriptorData& data, const QString& path)
{
    const QJsonObject object = FlightFileEnvelope::descriptorToJson(data, QFileInfo(path).absoluteDir());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

IFlightDatabase::IFlightDatabase(QObject* parent) : QObject(parent) {}

IFlightDatabase::~IFlightDatabase() = default;

FlightDatabase::FlightDatabase(QObject* parent) : FlightDatabase(defaultDatabaseFilePath(), parent) {}

FlightDatabase::FlightDatabase(const QString& filePath, QObject* parent)
    : IFlightDatabase(parent), m_filePath(filePath),
      m_connectionName(QStringLiteral("flights-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    db.setDatabaseName(filePath);
    if (!db.open()) {
        qCWarning(lcMission) << "Cannot open the flight database:" << filePath << db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    if (!db.tables().contains(QStringLiteral("scheme"))) {
        db.transaction();
        const bool made = exec(query, QStringLiteral("CREATE TABLE scheme (version INTEGER NOT NULL)"))
            && exec(query, QStringLiteral("INSERT INTO scheme VALUES (?)"), {SchemaVersion})
            && exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS flight (path TEXT PRIMARY KEY, "
                                          "uuid TEXT NOT NULL, data TEXT NOT NULL)"));
        if (!made || !db.commit()) {
            db.rollback();
            qCWarning(lcMission) << "Cannot make the flight database:" << filePath;
            return;
        }
    }
    if (!exec(query, QStringLiteral("SELECT version FROM scheme")) || !query.next()) {
        qCWarning(lcMission) << "The flight database has no schema version:" << filePath;
        return;
    }
    const int version = query.value(0).toInt();
    if (version != SchemaVersion) {
        qCWarning(lcMission) << "The flight database has the unknown schema version" << version << ":" << filePath;
        return;
    }
    m_usable = true;
    sanitizePaths();
}

FlightDatabase::~FlightDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString FlightDatabase::defaultDatabaseFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/db/flights.sqlite");
}

QSqlDatabase FlightDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool FlightDatabase::addFlight(const FlightDescriptorData& data)
{
    const QString path = cleanPath(data.ekvoFilePath());
    if (!m_usable || path.isEmpty())
        return false;
    QSqlQuery query(connection());
    return exec(query, QStringLiteral("INSERT OR REPLACE INTO flight (path, uuid, data) VALUES (?, ?, ?)"),
                {path, data.uuid(), dataText(data, path)});
}

bool FlightDatabase::removeFlight(const QString& path) const
{
    if (!m_usable)
        return false;
    QSqlQuery query(connection());
    return exec(query, QStringLiteral("DELETE FROM flight WHERE path = ?"), {cleanPath(path)})
        && query.numRowsAffected() > 0;
}

bool FlightDatabase::containsFlight(const QString& path) const
{
    if (!m_usable)
        return false;
    QSqlQuery query(connection());
    return exec(query, QStringLiteral("SELECT 1 FROM flight WHERE path = ?"), {cleanPath(path)}) && query.next();
}

bool FlightDatabase::relocateFlight(const QString& oldPath, const QString& newPath)
{
    const QString from = cleanPath(oldPath);
    const QString to = cleanPath(newPath);
    if (!m_usable || to.isEmpty() || !containsFlight(from))
        return false;
    if (from == to)
        return true;
    // The stored paths are relative to the flight file's folder: they move
    // with it, as those of the flight file itself do.
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    db.transaction();
    if (exec(query, QStringLiteral("DELETE FROM flight WHERE path = ?"), {to})
        && exec(query, QStringLiteral("UPDATE flight SET path = ? WHERE path = ?"), {to, from}) && db.commit())
        return true;
    db.rollback();
    return false;
}

QList<FlightDescriptorData> FlightDatabase::listFlights() const
{
    QList<FlightDescriptorData> flights;
    if (!m_usable)
        return flights;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // The data as its stored UTF-8 bytes: compared with the last listing's
    // and parsed as they are, never converted to a QString and back.
    if (!exec(query, QStringLiteral("SELECT path, CAST(data AS BLOB) FROM flight ORDER BY path")))
        return flights;
    QHash<QString, ListedRow> listed;
    listed.reserve(m_listed.size());
    // While every row is the one at the same place of the last listing, that
    // listing is the answer: nothing is copied until a row differs.
    bool unchanged = true;
    qsizetype count = 0; // flights listed so far
    const auto diverge = [&] {
        if (unchanged) {
            unchanged = false;
            flights = m_lastListing.first(count);
        }
    };
    while (query.next()) {
        const QString path = query.value(0).toString();
        QByteArray data = query.value(1).toByteArray();
        const auto known = m_listed.find(path);
        if (known != m_listed.end() && known->data == data) {
            if (known->position != count)
                diverge();
            if (!unchanged)
                flights.append(known->descriptor);
            known->position = count++;
            listed.insert(path, std::move(*known));
            continue;
        }
        diverge();
        FlightDescriptorData descriptor;
        QString error;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            qCWarning(lcMission) << "Flight database row skipped:" << path << "the data is not a JSON object";
            continue;
        }
        if (!FlightFileEnvelope::descriptorFromJson(document.object(), QFileInfo(path).absoluteDir(), descriptor,
                                                    &error)) {
            qCWarning(lcMission) << "Flight database row skipped:" << path << error;
            continue;
        }
        descriptor.setEkvoFilePath(path);
        flights.append(descriptor);
        listed.insert(path, ListedRow{std::move(data), descriptor, count++});
    }
    if (unchanged && count != m_lastListing.size())
        diverge();
    if (unchanged)
        flights = m_lastListing;
    m_listed = std::move(listed);
    m_lastListing = flights;
    return flights;
}

void FlightDatabase::sanitizePaths()
{
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    // A path that is not a text (NULL, a blob) names no flight file.
    if (exec(query, QStringLiteral("DELETE FROM flight WHERE typeof(path) <> 'text'")) && query.numRowsAffected() > 0)
        qCWarning(lcMission) << "Flight database rows dropped, their paths are not texts:" << query.numRowsAffected();
    if (!exec(query, QStringLiteral("SELECT path FROM flight ORDER BY path")))
        return;
    QStringList paths;
    while (query.next())
        paths << query.value(0).toString();
    query.finish();
    // The first row of each cleaned path stays; the others go before any row
    // is renamed, so a rename never meets a row it would clash with.
    QSet<QString> kept;
    QStringList dropped;
    QList<QPair<QString, QString>> renamed;
    for (const QString& path : paths) {
        const QString clean = path.contains(QChar(0)) ? QString() : cleanPath(path);
        if (clean.isEmpty() || kept.contains(clean)) {
            qCWarning(lcMission) << "Flight database row dropped, its path is empty or listed twice:" << path;
            dropped << path;
            continue;
        }
        kept.insert(clean);
        if (clean != path)
            renamed.append({path, clean});
    }
    if (dropped.isEmpty() && renamed.isEmpty())
        return;
    db.transaction();
    bool ok = true;
    for (const QString& path : dropped)
        ok = ok && exec(query, QStringLiteral("DELETE FROM flight WHERE path = ?"), {path});
    for (const auto& [from, to] : renamed)
        ok = ok && exec(query, QStringLiteral("UPDATE flight SET path = ? WHERE path = ?"), {to, from});
    if (!ok || !db.commit())
        db.rollback();
}

} // namespace korv
