/*
 * Decides by type and size whether a path may be used, and opens and reads regular files within a
 * cap. On Unix one shared test judges each stat result; its callers differ in how they treat links
 * and missing files. Reading goes through opening, which checks the path and then tests the opened
 * descriptor again. The database check applies the own-file check to the database first and then
 * to its companions.
 */
#include <coretools/RegularFile.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korv {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

#ifdef Q_OS_UNIX

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

/// Why a file of this mode is refused; empty for a regular file.
QString kindText(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return RegularFile::tr("a folder");
    if (S_ISFIFO(mode))
        return RegularFile::tr("a named pipe");
    if (S_ISCHR(mode))
        return RegularFile::tr("a character device");
    if (S_ISBLK(mode))
        return RegularFile::tr("a block device");
    if (S_ISSOCK(mode))
        return RegularFile::tr("a socket");
    // Symbolic links do not end up here: the callers pass a mode read through the link, or have
    // ruled a link out.
    return RegularFile::tr("not a file");
}

/// Checks what `info` describes; false with the message on a refusal.
bool acceptable(const QString& path, const struct stat& info, qint64 maxSize, QString* error)
{
    const QString kind = kindText(info.st_mode);
    if (!kind.isEmpty()) {
        setError(error, RegularFile::tr("%1 is %2, not a regular file").arg(path, kind));
        return false;
    }
    if (qint64(info.st_size) > maxSize) {
        setError(error, RegularFile::tr("%1 is larger than %2 bytes").arg(path).arg(maxSize));
        return false;
    }
    return true;
}

bool statPath(const QString& path, qint64 maxSize, QString* error)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Saved first, because building the message may overwrite errno.
        const int code = errno;
        setError(error, RegularFile::tr("Cannot open %1: %2").arg(path, systemText(code)));
        return false;
    }
    return acceptable(path, info, maxSize, error);
}

#endif

} // namespace

bool RegularFile::check(const QString& path, qint64 maxSize, QString* error)
{
    if (path.isEmpty()) {
        setError(error, tr("No file named"));
        return false;
    }
#ifdef Q_OS_UNIX
    return statPath(path, maxSize, error);
#else
    const QFileInfo info(path);
    if (!info.isFile()) {
        setError(error, info.exists() ? tr("%1 is not a regular file").arg(path)
                                      : tr("Cannot open %1: it does not exist").arg(path));
        return false;
    }
    if (info.size() > maxSize) {
        setError(error, tr("%1 is larger than %2 bytes").arg(path).arg(maxSize));
        return false;
    }
    return true;
#endif
}

bool RegularFile::checkOwn(const QString& path, qint64 maxSize, Links links, QString* error)
{
    if (path.isEmpty()) {
        setError(error, tr("No file named"));
        return false;
    }
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        const int code = errno;
        // lstat does not follow a final link, so ENOENT means the name itself is free, not that a
        // link dangles. The program may then make the file.
        if (code == ENOENT)
            return true;
        setError(error, tr("Cannot open %1: %2").arg(path, systemText(code)));
        return false;
    }
    if (!S_ISLNK(info.st_mode))
        return acceptable(path, info, maxSize, error);
    if (links == Links::Refused) {
        setError(error, tr("%1 is a symbolic link, not a regular file").arg(path));
        return false;
    }
    // Replaces the link's own data in info with its target's. The link is known to exist, so
    // ENOENT now speaks of what it leads to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int code = errno;
        setError(error, code == ENOENT ? tr("%1 is a symbolic link that leads nowhere").arg(path)
                                       : tr("Cannot open %1: %2").arg(path, systemText(code)));
        return false;
    }
    return acceptable(path, info, maxSize, error);
#else
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the second test keeps such a link
    // from passing as a missing file.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() && links == Links::Refused) {
        setError(error, tr("%1 is a symbolic link, not a regular file").arg(path));
        return false;
    }
    return check(path, maxSize, error);
#endif
}

const QStringList& RegularFile::databaseCompanions()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

bool RegularFile::checkOwnDatabase(const QString& path, QString* error)
{
    constexpr qint64 AnySize = std::numeric_limits<qint64>::max();
    if (!checkOwn(path, AnySize, Links::Followed, error))
        return false;
    // SQLite names its files after the database a link leads to.
    const QFileInfo database(path);
    // A link app.db to /data/real.db gives /data/real.db-wal, not app.db-wal. A database not made
    // yet has no canonical path, so its absolute one is used and leftover companions are still
    // checked.
    const QString base = database.isSymLink() ? database.canonicalFilePath() : database.absoluteFilePath();
    for (const QString& suffix : databaseCompanions()) {
        if (!checkOwn(base + suffix, AnySize, Links::Refused, error))
            return false;
    }
    return true;
}

bool RegularFile::keepIfDatabase(QSqlDatabase& db, const QString& path, QString* error)
{
    QString why;
    {
        // The query lives in its own block so that it is gone before removeDatabase, which needs
        // the connection to be out of use. Its error text is copied out first.
        QSqlQuery probe(db);
        // Reading the schema table makes SQLite read the file. A database without tables answers 0
        // and passes, as only a failed query counts.
        if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return true;
        why = probe.lastError().text();
    }
    setError(error, tr("%1 cannot be read: %2").arg(path, why));
    // Copied while db still refers to the connection; the handle is emptied before the removal.
    const QString connection = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    return false;
}

bool RegularFile::open(QFile& file, const QString& path, qint64 maxSize, QString* error)
{
    if (!check(path, maxSize, error))
        return false;
#ifdef Q_OS_UNIX
    // Not blocking: a pipe that took the file's place since the check is
    // opened at once, and refused below.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        setError(error, tr("Cannot open %1: %2").arg(path, systemText(code)));
        return false;
    }
    // fstat describes the file actually opened, whatever the path names by now, so this result is
    // the one that counts.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        setError(error, tr("Cannot open %1: %2").arg(path, systemText(code)));
        return false;
    }
    if (!acceptable(path, info, maxSize, error)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; until then each refusal closes it
    // here. Opened this way the QFile has no file name, so messages use path.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, tr("Cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, tr("Cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
#endif
}

bool RegularFile::read(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error)
{
    QFile file;
    if (!open(file, path, maxSize, error))
        return false;
    // Room for the size found and one byte more, which tells a file that
    // grew past the cap.
    const qint64 limit = maxSize + 1;
    // With a cap of 100 the limit is 101. A file of 40 bytes gets a buffer of 41: one read can
    // fill 40, the next returns 0 and the loop ends without growing it.
    QByteArray read(qsizetype(qMin(file.size() + 1, limit)), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == read.size()) {
            if (total >= limit)
                break;
            // Reached when the file holds more than its size promised. One reporting 0 bytes
            // starts with a buffer of 1, grows to 65536, then doubles, and never passes the limit.
            read.resize(qsizetype(qMin(qMax(total * 2, qint64(64) * 1024), limit)));
        }
        const qint64 count = file.read(read.data() + total, read.size() - total);
        if (count < 0) {
            setError(error, tr("Cannot read %1: %2").arg(path, file.errorString()));
            return false;
        }
        if (count == 0)
            break;
        total += count;
    }
    read.truncate(qsizetype(total));
    if (total > maxSize) {
        setError(error, tr("%1 is larger than %2 bytes").arg(path).arg(maxSize));
        return false;
    }
    bytes = std::move(read);
    return true;
}

} // namespace korv
