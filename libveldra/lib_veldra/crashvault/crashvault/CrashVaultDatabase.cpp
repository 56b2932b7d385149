/*
 * Stores crash dumps in one SQLite file and tracks which of them still wait for upload. The
 * constructor checks the file, registers a named Qt connection and, for a file without tables,
 * creates the schema. Other methods hold no handle of their own: each looks the connection up by
 * name, so it must stay registered until the destructor. A new dump enters with uploaded 0, is
 * listed while that holds, and drops out of the list once it is marked 1.
 */
#include <crashvault/CrashVaultDatabase.h>

#include "CrashVaultLogging_p.h"

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace korv {

const int CrashVaultDatabase::SchemeVersion = 1;
const QString CrashVaultDatabase::s_connectionName = QStringLiteral("CrashVaultDatabase");

namespace {

// The false keeps Qt from opening the connection as a side effect, so a closed or failed one stays
// as it is. An unregistered name gives an invalid handle.
QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::database(name, false);
}

/// Says once, naming the file, why the store keeps nothing.
void warnNotOpened(const QString& why)
{
    const QString text = QStringLiteral("Failed to open crash dump database: %1").arg(why);
    qCWarning(lcCrashDumpDatabase).noquote() << text;
    OwnFileNotices::tell(text);
}

void warnQueryFailed(const QSqlQuery& query)
{
    qCWarning(lcCrashDumpDatabase) << "Failed to execute query:" << query.lastQuery() << query.lastError().text();
}

} // namespace

CrashVaultDatabase::CrashVaultDatabase(const QString& filePath, QObject* parent)
    : ICrashVaultDatabase(parent)
{
    // SQLite would wait for ever on a pipe in the file's place, or in its
    // journal's, and write a device and its own journal beside it.
    QString refusal;
    if (!RegularFile::checkOwnDatabase(filePath, &refusal)) {
        warnNotOpened(refusal);
        m_leftAlone = true;
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s_connectionName);
    // SQLite creates a missing file but not missing folders, so the path must exist before the
    // open.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    db.setDatabaseName(filePath);
    // Unlike a refusal, a failed open leaves m_leftAlone false, so later calls still try their
    // statements and fail one by one.
    if (!db.open()) {
        qCWarning(lcCrashDumpDatabase) << "Failed to open crash dump database:" << filePath << db.lastError().text();
        return;
    }
    // A file that is no database stays so: said once, and left alone as a
    // refused one is.
    if (!RegularFile::keepIfDatabase(db, filePath, &refusal)) {
        warnNotOpened(refusal);
        m_leftAlone = true;
        return;
    }
    if (db.tables().isEmpty())
        createSchema();
}

CrashVaultDatabase::~CrashVaultDatabase()
{
    // close() drops its local handle on return, so no copy of the connection is left when
    // removeDatabase runs; Qt warns about a connection still in use.
    close();
    QSqlDatabase::removeDatabase(s_connectionName);
}

QString CrashVaultDatabase::defaultDatabaseFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/db/crashdump.sqlite");
}

// False means either a duplicate name or a failure. CrashVaultManager::keep therefore looks the
// name up first and tries "X-2" after "X" when the stored text differs.
bool CrashVaultDatabase::addCrashDump(const CrashDump& dump)
{
    if (m_leftAlone)
        return false;
    qCDebug(lcCrashDumpDatabase) << "Add crash dump:" << dump.name;
    QSqlQuery query(connection(s_connectionName));
    query.prepare(QStringLiteral("SELECT name FROM crashdump WHERE name = :name"));
    query.bindValue(QStringLiteral(":name"), dump.name);
    if (query.exec() && query.next()) {
        qCDebug(lcCrashDumpDatabase) << "Crash dump already imported:" << dump.name;
        return false;
    }
    // The values go in by position, so their order must match the columns in createSchema; the
    // final 0 puts the dump on the upload list. Should the lookup above fail, the primary key
    // still rejects a duplicate here.
    query.prepare(QStringLiteral("INSERT INTO crashdump VALUES (:name, :data, 0)"));
    query.bindValue(QStringLiteral(":name"), dump.name);
    query.bindValue(QStringLiteral(":data"), dump.data);
    if (!query.exec()) {
        warnQueryFailed(query);
        return false;
    }
    return true;
}

QList<ICrashVaultDatabase::CrashDump> CrashVaultDatabase::listDumpsToUpload() const
{
    QList<CrashDump> dumps;
    if (m_leftAlone)
        return dumps;
    QSqlQuery query(connection(s_connectionName));
    // Rows are read once from first to last, so Qt need not cache them, which matters with large
    // dump texts.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT name, data FROM crashdump WHERE uploaded = 0")))
        return dumps;
    while (query.next())
        dumps.append(CrashDump(query.value(0).toString(), query.value(1).toString()));
    return dumps;
}

bool CrashVaultDatabase::setUploaded(const QString& name)
{
    if (m_leftAlone)
        return false;
    qCDebug(lcCrashDumpDatabase) << "Crash dump uploaded:" << name;
    QSqlQuery query(connection(s_connectionName));
    query.prepare(QStringLiteral("UPDATE crashdump SET uploaded = :uploaded WHERE name = :name"));
    query.bindValue(QStringLiteral(":uploaded"), 1);
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec()) {
        warnQueryFailed(query);
        return false;
    }
    return true;
}

// An unknown name and a failed query both give an invalid dump. CrashVaultManager::keep then takes
// the name as free, and addCrashDump decides whether the dump is really stored.
ICrashVaultDatabase::CrashDump CrashVaultDatabase::getCrashDump(const QString& name) const
{
    if (m_leftAlone)
        return CrashDump();
    QSqlQuery query(connection(s_connectionName));
    query.prepare(QStringLiteral("SELECT name, data FROM crashdump WHERE name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec()) {
        warnQueryFailed(query);
        return CrashDump();
    }
    if (!query.next())
        return CrashDump();
    return CrashDump(query.value(0).toString(), query.value(1).toString());
}

int CrashVaultDatabase::getSchemeVersion() const
{
    if (m_leftAlone)
        return -1;
    QSqlQuery query(connection(s_connectionName));
    if (!query.exec(QStringLiteral("SELECT version FROM scheme"))) {
        warnQueryFailed(query);
        return -1;
    }
    if (!query.next())
        return -1;
    return query.value(0).toInt();
}

void CrashVaultDatabase::close() const
{
    QSqlDatabase db = connection(s_connectionName);
    // After a refused path no connection was registered, and the handle is invalid here.
    if (db.isValid())
        db.close();
}

bool CrashVaultDatabase::createSchema() const
{
    QSqlQuery query(connection(s_connectionName));
    bool ok = true;
    const QStringList columns{QStringLiteral("name TEXT NOT NULL PRIMARY KEY"), QStringLiteral("data TEXT"),
                              QStringLiteral("uploaded INTEGER DEFAULT 0")};
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS crashdump (%1)").arg(columns.join(QStringLiteral(", "))))) {
        qCWarning(lcCrashDumpDatabase) << "Error: could not create table crashdump:" << query.lastError().text();
        ok = false;
    }
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scheme (%1)").arg(QStringLiteral("version INTEGER DEFAULT 0")))) {
        qCWarning(lcCrashDumpDatabase) << "Error: could not create table scheme:" << query.lastError().text();
        ok = false;
    }
    // The table has no unique key, so a second run on the same file would add another row; the
    // constructor's check for an empty table list prevents that.
    if (!query.exec(QStringLiteral("INSERT INTO scheme VALUES (%1)").arg(SchemeVersion))) {
        qCWarning(lcCrashDumpDatabase) << "Error: could not set scheme version:" << query.lastError().text();
        ok = false;
    }
    return ok;
}

} // namespace korv
