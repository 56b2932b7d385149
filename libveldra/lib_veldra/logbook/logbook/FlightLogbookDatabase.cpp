#include <logbook/FlightLogbookDatabase.h>

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace korv {

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "logbook.database")

const QString connectionName = QStringLiteral("FlightLogbookDatabase");

/// The index of the flights not uploaded yet: it keeps the list of flights to
/// upload from reading every stored flight data text.
const QString pendingIndexStatement =
    QStringLiteral("CREATE INDEX IF NOT EXISTS flight_pending_upload ON flight (uploaded) WHERE uploaded = 0");

/// Makes the durability of the connection explicit rather than resting on the
/// defaults SQLite was built with: a rollback journal deleted at the end of each
/// transaction (the file stays one self-contained file), and a full sync of the
/// journal and the file at every commit, so a committed statement survives a
/// crash of the process or of the machine. Both are settings of the connection.
void configure(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        qCWarning(lcDatabase) << "Could not set the journal mode of the logbook database:" << query.lastError().text();
    if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        qCWarning(lcDatabase) << "Could not set the synchronous mode of the logbook database:"
                              << query.lastError().text();
}

/// Says once, naming the file, why the store keeps nothing.
void warnNotOpened(const QString& why)
{
    const QString text = QStringLiteral("Failed to open logbook database: %1").arg(why);
    qCWarning(lcDatabase).noquote() << text;
    OwnFileNotices::tell(text);
}

/// Opens the connection and configures it; false when it did not open.
bool openConfigured(QSqlDatabase& db)
{
    if (!db.open())
        return false;
    configure(db);
    return true;
}

/// The store's connection, opened (and configured) when it is not open yet.
QSqlDatabase connection()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        openConfigured(db);
    return db;
}

// A macro, so that the warning names the operation that failed.
#define WARN_QUERY_FAILED(query) \
    qCWarning(lcDatabase) << "Failed to execute query:" << (query).lastQuery() << (query).lastError().text()

/// Prepares `statement` on the store's connection, binds each (placeholder,
/// value) pair and runs it; on failure, warns with the query and its error.
bool execBound(QSqlQuery& query, const QString& statement,
               std::initializer_list<std::pair<const char*, QVariant>> binds)
{
    query.prepare(statement);
    for (const auto& [placeholder, value] : binds)
        query.bindValue(QLatin1String(placeholder), value);
    return query.exec();
}

} // namespace

FlightLogbookDatabase::FlightLogbookDatabase(const QString& dbFilePath, QObject* parent)
    : IFlightLogbookDatabase(parent)
{
    m_upgrades = {&FlightLogbookDatabase::upgradeV0toV1, &FlightLogbookDatabase::upgradeV1toV2};

    // SQLite would wait for ever on a pipe in the file's place, or in its
    // journal's, and write a device and its own journal beside it.
    QString refusal;
    if (!RegularFile::checkOwnDatabase(dbFilePath, &refusal)) {
        warnNotOpened(refusal);
        m_leftAlone = true;
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        QDir().mkpath(QFileInfo(dbFilePath).absolutePath());
        db.setDatabaseName(dbFilePath);
        if (!db.open()) {
            qCWarning(lcDatabase) << "Failed to open logbook database:" << dbFilePath << db.lastError().text();
        } else {
            // A file that is no database stays so: said once, and left alone
            // as a refused one is.
            if (!RegularFile::keepIfDatabase(db, dbFilePath, &refusal)) {
                warnNotOpened(refusal);
                m_leftAlone = true;
                return;
            }
            configure(db);
            if (db.tables().isEmpty())
                createSchemaV0();
        }
    }
    // The index needs the column uploaded: only a file whose upgrade went through has it.
    if (upgradeSchema())
        createPendingIndex();
}

FlightLogbookDatabase::~FlightLogbookDatabase()
{
    close();
    QSqlDatabase::removeDatabase(connectionName);
    m_upgrades.clear();
}

QString FlightLogbookDatabase::defaultDatabaseFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/db/logbook.sqlite");
}

bool FlightLogbookDatabase::addFlight(const Flight& flight)
{
    if (m_leftAlone)
        return false;
    qCDebug(lcDatabase) << "Add flight:" << flight.uid << ", version:" << flight.version;
    QSqlQuery query(connection());
    if (!execBound(query, QStringLiteral("INSERT INTO flight VALUES (:uid, :version, :flightData, 0)"),
                   {{":uid", flight.uid}, {":version", flight.version}, {":flightData", flight.flightData}})) {
        WARN_QUERY_FAILED(query);
        return false;
    }
    return true;
}

bool FlightLogbookDatabase::updateFlight(const Flight& flight)
{
    if (m_leftAlone)
        return false;
    qCDebug(lcDatabase) << "Update flight:" << flight.uid << ", version:" << flight.version;
    QSqlQuery query(connection());
    if (!execBound(query,
                   QStringLiteral("UPDATE flight SET version = :version, flightData = :flightData WHERE uid = :uid"),
                   {{":uid", flight.uid}, {":version", flight.version}, {":flightData", flight.flightData}})) {
        WARN_QUERY_FAILED(query);
        return false;
    }
    return true;
}

QHash<QString, int> FlightLogbookDatabase::listFlights() const
{
    QHash<QString, int> flights;
    if (m_leftAlone)
        return flights;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT uid, version FROM flight"));
    while (query.next())
        flights.insert(query.value(QStringLiteral("uid")).toString(), query.value(QStringLiteral("version")).toInt());
    return flights;
}

IFlightLogbookDatabase::Flight FlightLogbookDatabase::getFlight(const QString& uid) const
{
    if (m_leftAlone)
        return {};
    QSqlQuery query(connection());
    if (!execBound(query, QStringLiteral("SELECT version, flightData, uploaded FROM flight WHERE uid = :uid"),
                   {{":uid", uid}})) {
        WARN_QUERY_FAILED(query);
        return {};
    }
    if (!query.next())
        return {};
    Flight flight;
    flight.uid = uid;
    flight.version = query.value(QStringLiteral("version")).toInt();
    flight.flightData = query.value(QStringLiteral("flightData")).toString();
    flight.uploaded = query.value(QStringLiteral("uploaded")).toInt() != 0;
    return flight;
}

QList<IFlightLogbookDatabase::Flight> FlightLogbookDatabase::getFlightsToUpload() const
{
    QList<Flight> flights;
    if (m_leftAlone)
        return flights;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT uid, version, flightData FROM flight WHERE uploaded = 0"))) {
        WARN_QUERY_FAILED(query);
        return flights;
    }
    while (query.next()) {
        Flight flight;
        flight.uid = query.value(QStringLiteral("uid")).toString();
        flight.version = query.value(QStringLiteral("version")).toInt();
        flight.flightData = query.value(QStringLiteral("flightData")).toString();
        flights.append(flight);
    }
    return flights;
}

bool FlightLogbookDatabase::setFlightUploaded(const QString& uid)
{
    if (m_leftAlone)
        return false;
    QSqlQuery query(connection());
    if (!execBound(query, QStringLiteral("UPDATE flight SET uploaded = 1 WHERE uid = :uid"), {{":uid", uid}})) {
        qCWarning(lcDatabase) << "Error: could not mark flight as uploaded: " << uid << query.lastError().text();
        return false;
    }
    return true;
}

int FlightLogbookDatabase::getSchemeVersion() const
{
    if (m_leftAlone)
        return -1;
    QSqlQuery query(connection());
    query.exec(QStringLiteral("SELECT version FROM scheme"));
    if (query.lastError().isValid()) {
        WARN_QUERY_FAILED(query);
        return -1;
    }
    if (!query.next())
        return -1;
    return query.value(QStringLiteral("version")).toInt();
}

void FlightLogbookDatabase::close() const
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
}

bool FlightLogbookDatabase::createSchemaV0() const
{
    QSqlQuery query(connection());

    const QStringList flightColumns{QStringLiteral("uid TEXT NOT NULL PRIMARY KEY"),
                                    QStringLiteral("version INTEGER DEFAULT 0"), QStringLiteral("flightData TEXT")};
    const bool flightCreated =
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS flight (%1)").arg(flightColumns.join(QStringLiteral(", "))));
    if (!flightCreated)
        qCWarning(lcDatabase) << "Error: could not create table flight:" << query.lastError().text();

    const bool schemeCreated =
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scheme (%1)").arg(QStringLiteral("version INTEGER DEFAULT 0")));
    if (!schemeCreated)
        qCWarning(lcDatabase) << "Error: could not create table scheme:" << query.lastError().text();

    if (!query.exec(QStringLiteral("INSERT INTO scheme VALUES (%1)").arg(0)))
        qCWarning(lcDatabase) << "Error: could not set scheme version:" << query.lastError().text();

    return flightCreated && schemeCreated;
}

bool FlightLogbookDatabase::setSchemaVersion(int version)
{
    QSqlQuery query(connection());
    if (!execBound(query, QStringLiteral("UPDATE scheme SET version = :version"), {{":version", version}})) {
        qCWarning(lcDatabase) << "Error: could not set the scheme version: " << query.lastError().text();
        return false;
    }
    return true;
}

bool FlightLogbookDatabase::upgradeV0toV1()
{
    return true;
}

bool FlightLogbookDatabase::upgradeV1toV2()
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("ALTER TABLE flight ADD COLUMN uploaded INTEGER DEFAULT 0"))) {
        qCWarning(lcDatabase) << "Error: could not update table to v2:" << query.lastError().text();
        return false;
    }
    return true;
}

bool FlightLogbookDatabase::createPendingIndex()
{
    QSqlQuery query(connection());
    if (!query.exec(pendingIndexStatement)) {
        qCWarning(lcDatabase) << "Error: could not create the index of flights to upload:" << query.lastError().text();
        return false;
    }
    return true;
}

bool FlightLogbookDatabase::upgradeSchema()
{
    const int version = getSchemeVersion();
    bool ok = true;
    for (int step = version; ok && step < m_upgrades.size(); ++step) {
        if (step < 0)
            continue;
        ok = m_upgrades.at(step)() && setSchemaVersion(step + 1);
    }
    return ok;
}

} // namespace korv
