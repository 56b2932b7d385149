#include "FlightDatabase.h"

#include "MissionLog_p.h"

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>
#include <ingest/FlightFileEnvelope.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>

namespace korv {

namespace {

/// The reason of the calling thread's last failed operation.
thread_local QString lastErrorText;

/// Whether `path` is absolute and already in its cleaned form: no empty,
/// "." or ".." part and no separator at the end.
bool isCleanAbsolute(QStringView path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    if (path.size() == 1)
        return true;
    qsizetype start = 1;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QStringView part = path.sliced(start, end - start);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        start = end + 1;
    }
    return true;
}

QString cleanPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Most stored paths are clean already: a library of thousands of
    // flights is checked at each start.
    if (isCleanAbsolute(path))
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

/// Sorts the flights the latest first, those of one date kept in their order.
void sortLatestFirst(QList<FlightDescriptorData>& flights)
{
    std::stable_sort(flights.begin(), flights.end(), [](const FlightDescriptorData& a, const FlightDescriptorData& b) {
        return a.dateTime() > b.dateTime();
    });
}

/// The flight a row describes; false, with the reason, when its data does
/// not read.
bool readRow(const QString& path, const QByteArray& data, FlightDescriptorData& descriptor, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("the data is not a JSON object");
        return false;
    }
    if (!FlightFileEnvelope::descriptorFromJson(document.object(), QFileInfo(path).absoluteDir(), descriptor, error))
        return false;
    descriptor.setEkvoFilePath(path);
    return true;
}

QString errorText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

/// Whether SQLite found the file no database, or a damaged one: a state
/// that lasts, unlike a lock another connection holds.
bool isUnreadable(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt();
    return code == 26 /* SQLITE_NOTADB */ || code == 11 /* SQLITE_CORRUPT */;
}

bool fail(const QString& text)
{
    lastErrorText = text;
    return false;
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {})
{
    if (!query.prepare(sql)) {
        qCWarning(lcMission) << "Flight database query failed:" << sql << query.lastError().text();
        return fail(errorText(query.lastError()));
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qCWarning(lcMission) << "Flight database query failed:" << sql << query.lastError().text();
        return fail(errorText(query.lastError()));
    }
    return true;
}

/// Runs the statements in one transaction; false (rolled back) when one fails.
bool transaction(QSqlDatabase& db, const std::function<bool(QSqlQuery&)>& statements)
{
    if (!db.transaction())
        return fail(errorText(db.lastError()));
    bool ok = false;
    {
        QSqlQuery query(db);
        ok = statements(query);
    }
    if (ok && db.commit())
        return true;
    if (ok)
        fail(errorText(db.lastError()));
    db.rollback();
    return false;
}

QString dataText(const FlightDescriptorData& data, const QString& path)
{
    const QJsonObject object = FlightFileEnvelope::descriptorToJson(data, QFileInfo(path).absoluteDir());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

/// How long a file whose header does not count its writes (in WAL mode) must
/// have been left alone before a listing of it is answered again without
/// reading it: a write in the same tick of the file system's clock as the
/// look before the listing would not change the times the next look finds.
constexpr std::chrono::seconds StillFor{2};

qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

/// The change counter of an SQLite file's header (offset 24, four bytes, big
/// endian), which every write that changes the file in rollback-journal mode
/// adds one to; -1 when the file has no such header or is in WAL mode (its
/// format versions at offsets 18 and 19 are then 2), whose writes need not
/// count.
qint64 rollbackChangeCounter(const QString& path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return -1;
    unsigned char header[28];
    const bool read = ::pread(file, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(file);
    if (!read || std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1)
        return -1;
    return (qint64(header[24]) << 24) | (qint64(header[25]) << 16) | (qint64(header[26]) << 8) | qint64(header[27]);
}

} // namespace

/// One connection for one operation, opened and closed on the calling
/// thread.
class FlightDatabase::Session
{
public:
    explicit Session(const QString& name) : m_name(name) {}
    ~Session()
    {
        if (!m_added)
            return;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool open(const QString& file)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_added = true;
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (m_db.open())
            return true;
        qCWarning(lcMission) << "Cannot open the flight database:" << file << m_db.lastError().text();
        return fail(errorText(m_db.lastError()));
    }

    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_added = false;
};

IFlightDatabase::IFlightDatabase(QObject* parent) : QObject(parent) {}

IFlightDatabase::~IFlightDatabase() = default;

QString IFlightDatabase::lastError() const
{
    return QString();
}

bool IFlightDatabase::setLastOpened(const QString& path, const QDateTime& dateTimeUtc)
{
    const QString clean = cleanPath(path);
    QList<FlightDescriptorData> flights = listFlights();
    for (FlightDescriptorData& flight : flights) {
        if (cleanPath(flight.ekvoFilePath()) == clean) {
            flight.setLastOpenedDateTimeUtc(dateTimeUtc);
            return addFlight(flight);
        }
    }
    return false;
}

QList<FlightDescriptorData> IFlightDatabase::listNewestFlights(qsizetype count) const
{
    QList<FlightDescriptorData> flights = listFlights();
    sortLatestFirst(flights);
    if (flights.size() > count)
        flights.resize(std::max<qsizetype>(count, 0));
    return flights;
}

FlightDatabase::FlightDatabase(QObject* parent) : FlightDatabase(defaultDatabaseFilePath(), parent) {}

FlightDatabase::FlightDatabase(const QString& filePath, QObject* parent)
    : IFlightDatabase(parent), m_filePath(filePath),
      m_connectionName(QStringLiteral("flights-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

FlightDatabase::~FlightDatabase()
{
    m_readAhead.waitForFinished();
}

void FlightDatabase::readAhead(qsizetype newest)
{
    if (!m_readAhead.isRunning())
        m_readAhead = QtConcurrent::run([this, newest] { listNewestFlights(newest); });
}

QString FlightDatabase::defaultDatabaseFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/db/flights.sqlite");
}

QString FlightDatabase::lastError() const
{
    return lastErrorText;
}

bool FlightDatabase::isOpen() const
{
    const QMutexLocker lock(&m_mutex);
    Session session(m_connectionName);
    return open(session);
}

bool FlightDatabase::open(Session& session) const
{
    lastErrorText.clear();
    if (!m_unusable.isEmpty())
        return fail(m_unusable);
    // SQLite would wait for ever on a pipe, and write a device and its own
    // journal beside it: the library is a regular file, or made as one.
    // So are the journal and the write-ahead log SQLite keeps beside it.
    QString refusal;
    if (!RegularFile::checkOwnDatabase(m_filePath, &refusal)) {
        // Said by whoever asked (the flight manager, an import), once.
        m_unusable = tr("The flight library was not opened: %1").arg(refusal);
        OwnFileNotices::tell(m_unusable);
        return fail(m_unusable);
    }
    if (!m_checked)
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (!session.open(m_filePath))
        return false;
    if (m_checked)
        return true;
    QSqlDatabase& db = session.db();
    {
        // A file that is no SQLite database (or a damaged one) stays so: it
        // is said once, naming it, and left alone.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && isUnreadable(probe.lastError())) {
            m_unusable = tr("The flight library was not opened: %1 cannot be read: %2")
                             .arg(m_filePath, errorText(probe.lastError()));
            OwnFileNotices::tell(m_unusable);
            return fail(m_unusable);
        }
    }
    {
        QSqlQuery query(db);
        if (!exec(query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'scheme'")))
            return false;
        if (!query.next()) {
            query.finish();
            const bool made = transaction(db, [](QSqlQuery& make) {
                return exec(make, QStringLiteral("CREATE TABLE scheme (version INTEGER NOT NULL)"))
                    && exec(make, QStringLiteral("INSERT INTO scheme VALUES (?)"), {SchemaVersion})
                    && exec(make, QStringLiteral("CREATE TABLE IF NOT EXISTS flight (path TEXT PRIMARY KEY, "
                                                 "uuid TEXT NOT NULL, data TEXT NOT NULL)"));
            });
            if (!made) {
                qCWarning(lcMission) << "Cannot make the flight database:" << m_filePath << lastErrorText;
                return false;
            }
        }
    }
    QSqlQuery query(db);
    if (!exec(query, QStringLiteral("SELECT version FROM scheme")))
        return false;
    if (!query.next()) {
        m_unusable = tr("The flight library %1 has no schema version").arg(m_filePath);
        qCWarning(lcMission).noquote() << m_unusable;
        return fail(m_unusable);
    }
    const int version = query.value(0).toInt();
    query.finish();
    if (version != SchemaVersion) {
        m_unusable = version > SchemaVersion
            ? tr("The flight library %1 was written by a newer version of the program (schema version %2)")
                  .arg(m_filePath)
                  .arg(version)
            : tr("The flight library %1 has the unknown schema version %2").arg(m_filePath).arg(version);
        qCWarning(lcMission).noquote() << m_unusable;
        return fail(m_unusable);
    }
    m_checked = true;
    sanitizePaths(db);
    lastErrorText.clear();
    return true;
}

bool FlightDatabase::addFlight(const FlightDescriptorData& data)
{
    const QMutexLocker lock(&m_mutex);
    Session session(m_connectionName);
    return open(session) && addRow(session.db(), data);
}

bool FlightDatabase::addRow(QSqlDatabase& db, const FlightDescriptorData& data) const
{
    const QString path = cleanPath(data.ekvoFilePath());
    if (path.isEmpty())
        return fail(tr("The flight %1 has no flight file").arg(data.uuid()));
    QSqlQuery query(db);
    return exec(query, QStringLiteral("INSERT OR REPLACE INTO flight (path, uuid, data) VALUES (?, ?, ?)"),
                {path, data.uuid(), dataText(data, path)});
}

bool FlightDatabase::removeFlight(const QString& path) const
{
    const QMutexLocker lock(&m_mutex);
    Session session(m_connectionName);
    if (!open(session))
        return false;
    QSqlQuery query(session.db());
    if (!exec(query, QStringLiteral("DELETE FROM flight WHERE path = ?"), {cleanPath(path)}))
        return false;
    return query.numRowsAffected() > 0 || fail(tr("The flight library holds no flight at %1").arg(path));
}

bool FlightDatabase::containsFlight(const QString& path) const
{
    const QMutexLocker lock(&m_mutex);
    Session session(m_connectionName);
    if (!open(session))
        return false;
    QSqlQuery query(session.db());
    return exec(query, QStringLiteral("SELECT 1 FROM flight WHERE path = ?"), {cleanPath(path)}) && query.next();
}

bool FlightDatabase::relocateFlight(const QString& oldPath, const QString& newPath)
{
    const QString from = cleanPath(oldPath);
    const QString to = cleanPath(newPath);
    const QMutexLocker lock(&m_mutex);
    Session session(m_connectionName);
    if (!open(session))
        return false;
    if (to.isEmpty())
        return fail(tr("No path to move the flight to"));
    // The stored paths are relative to the flight file's folder: they move
    // with it, as those of the flight file itself do.
    return transaction(session.db(), [&](QSqlQuery& query) {
        if (!exec(query, QStringLiteral("SELECT 1 FROM flight WHERE path = ?"), {from}))
            return false;
        if (!query.next())
            return fail(tr("The flight library holds no flight at %1").arg(oldPath));
        query.finish();
        if (from == to)
            return true;
        return exec(query, QStringLiteral("DELETE FROM flight WHERE path = ?"), {to})
            && exec(query, QStringLiteral("UPDATE flight SET path = ? WHERE path = ?"), {to, from});
    });
}

bool FlightDatabase::setLastOpened(const QString& path, const QDateTime& dateTimeUtc)
{
    const QString clean = cleanPath(path);
    const QMutexLocker lock(&m_mutex);
    Session session(m_connectionName);
    if (!open(session))
        return false;
    return transaction(session.db(), [&](QSqlQuery& query) {
        if (!exec(query,
                  QStringLiteral("SELECT CASE WHEN length(CAST(data AS BLOB)) <= ? THEN CAST(data AS BLOB) END "
                                 "FROM flight WHERE path = ?"),
                  {MaxRowDataBytes, clean}))
            return false;
        if (!query.next())
            return fail(tr("The flight library holds no flight at %1").arg(path));
        const QByteArray data = query.value(0).toByteArray();
        query.finish();
        FlightDescriptorData flight;
        QString error;
        if (!readRow(clean, data, flight, &error))
            return fail(tr("The flight library's entry of %1 does not read: %2").arg(path, error));
        flight.setLastOpenedDateTimeUtc(dateTimeUtc);
        return exec(query, QStringLiteral("UPDATE flight SET data = ? WHERE path = ?"),
                    {dataText(flight, clean), clean});
    });
}

std::optional<FlightDatabase::FileStamp> FlightDatabase::fileStamp() const
{
    FileStamp stamp{};
    // The file `suffix` names beside the database into the stamp from `at`;
    // false when there is none.
    const auto describe = [this, &stamp](const QString& suffix, size_t at) {
        struct stat file;
        if (::stat(QFile::encodeName(m_filePath + suffix).constData(), &file) != 0)
            return false;
        stamp[at] = qint64(file.st_dev);
        stamp[at + 1] = qint64(file.st_ino);
        stamp[at + 2] = qint64(file.st_size);
        stamp[at + 3] = nanoseconds(file.st_mtim);
        stamp[at + 4] = nanoseconds(file.st_ctim);
        return true;
    };
    // A journal left by a write under way or cut short: the table is read.
    if (!describe(QString(), 0) || describe(QStringLiteral("-journal"), 5))
        return std::nullopt;
    describe(QStringLiteral("-wal"), 5);
    // Only a regular file's header is read (a FIFO would wait for a writer).
    struct stat file;
    stamp[10] = ::stat(QFile::encodeName(m_filePath).constData(), &file) == 0 && S_ISREG(file.st_mode)
        ? rollbackChangeCounter(m_filePath)
        : -1;
    return stamp;
}

QList<FlightDescriptorData> FlightDatabase::listFlights() const
{
    QList<FlightDescriptorData> flights;
    const QMutexLocker lock(&m_mutex);
    // Nothing was written to the file since the last listing read it (a
    // read ahead, most often): its answer stands.
    const std::optional<FileStamp> stamp = fileStamp();
    if (stamp && stamp == m_listedStamp) {
        lastErrorText.clear();
        return m_lastListing;
    }
    m_listedStamp.reset();
    Session session(m_connectionName);
    if (!open(session))
        return flights;
    // The file as this listing finds it, after a first opening's cleaning of
    // the paths.
    const std::optional<FileStamp> readStamp = fileStamp();
    QSqlQuery query(session.db());
    query.setForwardOnly(true);
    // The data as its stored UTF-8 bytes: compared with the last listing's
    // and parsed as they are, never converted to a QString and back. Data
    // past the bound is not taken out of SQLite at all, only its size.
    if (!exec(query,
              QStringLiteral("SELECT path, CASE WHEN length(CAST(data AS BLOB)) <= ? THEN CAST(data AS BLOB) END, "
                             "length(CAST(data AS BLOB)) FROM flight ORDER BY path"),
              {MaxRowDataBytes}))
        return flights;
    struct Row
    {
        QString path;
        QByteArray data;
        qint64 size = 0;                 // of the data, also when it was not taken
        FlightDescriptorData descriptor; // when parsed
        bool read = false;               // parsed into a descriptor
    };
    QList<Row> rows;
    // The rows whose text is new or changed since the last listing.
    QList<Row*> toRead;
    while (query.next())
        rows.append(Row{query.value(0).toString(), query.value(1).toByteArray(), query.value(2).toLongLong(), {}, false});
    const auto same = [](const ListedRow& known, const Row& row) {
        return known.size == row.size && known.data == row.data;
    };
    for (Row& row : rows) {
        const auto known = m_listed.constFind(row.path);
        if (known == m_listed.cend() || !same(*known, row))
            toRead.append(&row);
    }
    // Parsing is most of a large library's listing: the rows are read on
    // as many threads as the machine has cores.
    const auto read = [](Row* row) {
        QString error;
        if (row->size > MaxRowDataBytes) {
            error = QStringLiteral("its data of %1 bytes passes the bound of %2 bytes").arg(row->size).arg(MaxRowDataBytes);
            row->read = false;
        } else {
            row->read = readRow(row->path, row->data, row->descriptor, &error);
        }
        if (!row->read)
            qCWarning(lcMission) << "Flight database row skipped:" << row->path << error;
    };
    if (toRead.size() > 1) {
        QThreadPool pool;
        pool.setMaxThreadCount(std::min<qsizetype>(QThread::idealThreadCount(), toRead.size()));
        QtConcurrent::blockingMap(&pool, toRead, read);
    } else {
        for (Row* row : std::as_const(toRead))
            read(row);
    }
    QHash<QString, ListedRow> listed;
    listed.reserve(rows.size());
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
    for (Row& row : rows) {
        const auto known = m_listed.find(row.path);
        if (known != m_listed.end() && same(*known, row) && known->position < 0) {
            listed.insert(row.path, std::move(*known)); // skipped again, without a word
            continue;
        }
        if (known != m_listed.end() && same(*known, row)) {
            if (known->position != count)
                diverge();
            if (!unchanged)
                flights.append(known->descriptor);
            known->position = count++;
            listed.insert(row.path, std::move(*known));
            continue;
        }
        diverge();
        if (!row.read) {
            listed.insert(row.path, ListedRow{std::move(row.data), row.size, {}, -1});
            continue;
        }
        flights.append(row.descriptor);
        listed.insert(row.path, ListedRow{std::move(row.data), row.size, std::move(row.descriptor), count++});
    }
    if (unchanged && count != m_lastListing.size())
        diverge();
    if (unchanged)
        flights = m_lastListing;
    m_listed = std::move(listed);
    m_lastListing = flights;
    if (readStamp && seesLaterWrites(*readStamp))
        m_listedStamp = readStamp;
    return flights;
}

bool FlightDatabase::seesLaterWrites(const FileStamp& stamp)
{
    // The header counts every write, however soon it follows.
    if (stamp[10] >= 0)
        return true;
    const qint64 now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const qint64 still = std::chrono::nanoseconds(StillFor).count();
    return now - stamp[3] >= still && now - stamp[4] >= still
        && (stamp[8] == 0 || (now - stamp[8] >= still && now - stamp[9] >= still));
}

QList<FlightDescriptorData> FlightDatabase::listNewestFlights(qsizetype count) const
{
    QList<FlightDescriptorData> flights;
    if (count <= 0)
        return flights;
    {
        const QMutexLocker lock(&m_mutex);
        // Nothing was written to the file since these rows were read (a read
        // ahead, most often): they stand.
        const std::optional<FileStamp> stamp = fileStamp();
        if (stamp && stamp == m_newestStamp && count <= m_newestCount) {
            lastErrorText.clear();
            return m_newest.first(std::min(count, m_newest.size()));
        }
        m_newestStamp.reset();
        Session session(m_connectionName);
        if (!open(session))
            return flights;
        // The file as this read finds it, after a first opening's cleaning
        // of the paths.
        const std::optional<FileStamp> readStamp = fileStamp();
        QSqlQuery query(session.db());
        query.setForwardOnly(true);
        // Data past the bound is left out before SQLite parses it.
        if (query.prepare(QStringLiteral("SELECT path, CAST(data AS BLOB) FROM flight "
                                         "WHERE length(CAST(data AS BLOB)) <= ? AND json_valid(data) "
                                         "ORDER BY json_extract(data, '$.date') DESC, path LIMIT ?"))) {
            query.addBindValue(MaxRowDataBytes);
            query.addBindValue(count);
            if (!query.exec()) {
                qCWarning(lcMission) << "Flight database query failed:" << query.lastQuery()
                                     << query.lastError().text();
                fail(errorText(query.lastError()));
                return flights;
            }
            while (query.next()) {
                FlightDescriptorData descriptor;
                QString error;
                if (readRow(query.value(0).toString(), query.value(1).toByteArray(), descriptor, &error))
                    flights.append(descriptor);
            }
            sortLatestFirst(flights);
            if (readStamp && seesLaterWrites(*readStamp)) {
                m_newest = flights;
                m_newestCount = count;
                m_newestStamp = readStamp;
            }
            return flights;
        }
    }
    // An SQLite without its JSON functions.
    return IFlightDatabase::listNewestFlights(count);
}

void FlightDatabase::sanitizePaths(QSqlDatabase& db) const
{
    {
        // A path that is not a text (NULL, a blob) names no flight file.
        QSqlQuery query(db);
        if (exec(query, QStringLiteral("DELETE FROM flight WHERE typeof(path) <> 'text'"))
            && query.numRowsAffected() > 0)
            qCWarning(lcMission) << "Flight database rows dropped, their paths are not texts:"
                                 << query.numRowsAffected();
    }
    QStringList paths;
    {
        QSqlQuery query(db);
        if (!exec(query, QStringLiteral("SELECT path FROM flight ORDER BY path")))
            return;
        while (query.next())
            paths << query.value(0).toString();
    }
    // The first row of each cleaned path stays; the others go before any row
    // is renamed, so a rename never meets a row it would clash with.
    QSet<QString> kept;
    kept.reserve(paths.size());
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
    const bool done = transaction(db, [&](QSqlQuery& query) {
        for (const QString& path : dropped) {
            if (!exec(query, QStringLiteral("DELETE FROM flight WHERE path = ?"), {path}))
                return false;
        }
        for (const auto& [from, to] : renamed) {
            if (!exec(query, QStringLiteral("UPDATE flight SET path = ? WHERE path = ?"), {to, from}))
                return false;
        }
        return true;
    });
    if (!done)
        qCWarning(lcMission) << "The flight database's paths could not be cleaned:" << lastErrorText;
}

} // namespace korv
