#include <coretools/StagedFiles.h>

#include <coretools/RegularFile.h>

#include "coretools/Logging_p.h"
#include "coretools/Renames_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korv {

namespace {

void reportError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

const QLatin1String StagedSuffix(".part");
const QLatin1String KeptSuffix(".kept");

/// The hidden names of a set's files: "." and the target's name, a random
/// part of eight hexadecimal digits, then the suffix. A file written for a
/// target and the target's earlier file kept aside share the random part.
const QRegularExpression& hiddenName()
{
    static const QRegularExpression name(QStringLiteral("^\\.(.+)\\.([0-9a-f]{8})\\.(part|kept)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return name;
}

/// The files of the sets still under way in this process: what
/// `tidyInterrupted` leaves alone.
QMutex liveMutex;
QSet<QString> liveFiles;

void setLive(const QString& path, bool live)
{
    if (path.isEmpty())
        return;
    const QMutexLocker lock(&liveMutex);
    if (live)
        liveFiles.insert(path);
    else
        liveFiles.remove(path);
}

bool isLive(const QString& path)
{
    const QMutexLocker lock(&liveMutex);
    return liveFiles.contains(path);
}

/// Makes a new, empty file with a hidden name beside `place` (see
/// `hiddenName`) and answers its path; empty, with the system's reason,
/// when none can be made.
QString makeBeside(const QString& place, QString* error)
{
    const QFileInfo info(place);
    const QDir folder = info.absoluteDir();
    int code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        const QString name = QStringLiteral(".%1.%2%3")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .arg(StagedSuffix);
        const QString path = folder.filePath(name);
#ifdef Q_OS_UNIX
        // Listed before it is made: a tidy of the folder meanwhile leaves it.
        setLive(path, true);
        const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        code = errno;
        setLive(path, false);
#else
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        code = file.exists() ? EEXIST : EACCES;
#endif
    }
    reportError(error, qt_error_string(code));
    return {};
}

/// The file a path names, whatever way it takes to its folder.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

/// Where the file a staged one replaces is kept during `commit`.
QString keptFor(const QString& staged)
{
    return staged.left(staged.size() - StagedSuffix.size()) + KeptSuffix;
}

/// Whether something (also a link) stands at `path`.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles()
{
    discard();
}

bool StagedFiles::checkTarget(const QString& path, QString* error)
{
    // The rule of the program's own files, whatever their size.
    return RegularFile::checkOwn(path, std::numeric_limits<qint64>::max(), RegularFile::Links::Followed, error);
}

QString StagedFiles::stage(const QString& target, QString* error)
{
    if (!checkTarget(target, error))
        return {};
    const QFileInfo info(target);
    // A link is kept: the file it leads to is replaced, beside it.
    const QString place = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (place.isEmpty()) {
        reportError(error, tr("%1 is a symbolic link that leads nowhere").arg(target));
        return {};
    }
    for (const Entry& entry : std::as_const(m_entries)) {
        if (fileKey(entry.place) == fileKey(place)) {
            reportError(error, tr("%1 is written twice by this export").arg(target));
            return {};
        }
    }
    // What an export killed earlier left in this folder goes first.
    const QString folder = QFileInfo(place).absolutePath();
    if (!m_tidied.contains(folder)) {
        m_tidied.insert(folder);
        tidyInterrupted(folder);
    }
    QString why;
    const QString staged = makeBeside(place, &why);
    if (staged.isEmpty()) {
        reportError(error, tr("Cannot write beside %1: %2").arg(target, why));
        return {};
    }
    m_entries.append(Entry{target, place, staged, QString(), false});
    return staged;
}

QStringList StagedFiles::targets() const
{
    QStringList targets;
    for (const Entry& entry : m_entries)
        targets.append(entry.target);
    return targets;
}

bool StagedFiles::commit(QString* error)
{
    int placed = 0;
    bool ok = true;
    for (; placed < m_entries.size(); ++placed) {
        if (!putInPlace(m_entries[placed], error)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        // What was put in place goes back, newest first.
        for (int i = placed - 1; i >= 0; --i)
            takeBack(m_entries[i]);
        discard();
        return false;
    }
    for (const Entry& entry : std::as_const(m_entries)) {
        if (!entry.kept.isEmpty())
            QFile::remove(entry.kept);
        setLive(entry.staged, false);
        setLive(entry.kept, false);
    }
    m_entries.clear();
    return true;
}

void StagedFiles::discard()
{
    // A file of the user's still kept aside (its return failed) is left
    // where it is, never removed.
    for (const Entry& entry : std::as_const(m_entries)) {
        QFile::remove(entry.staged);
        setLive(entry.staged, false);
        setLive(entry.kept, false);
    }
    m_entries.clear();
}

bool StagedFiles::putInPlace(Entry& entry, QString* error)
{
    const auto failed = [&](const QString& why) {
        reportError(error, tr("Cannot put %1 in place: %2").arg(entry.target, why));
        return false;
    };
    // What stands there now: it may have changed since it was staged.
    QString why;
    if (!checkTarget(entry.place, &why))
        return failed(why);
#ifdef Q_OS_UNIX
    struct stat staged {};
    if (::lstat(encoded(entry.staged).constData(), &staged) != 0 || !S_ISREG(staged.st_mode))
        return failed(tr("its new copy is gone"));
    struct stat old {};
    entry.existed = ::lstat(encoded(entry.place).constData(), &old) == 0;
    if (entry.existed) {
        const mode_t mode = staged.st_mode & old.st_mode & 07777;
        if (mode != (staged.st_mode & 07777) && ::chmod(encoded(entry.staged).constData(), mode) != 0)
            return failed(qt_error_string(errno));
        // The user's file stays under a second name until every file is in
        // place; where the file system has no hard links it is moved aside.
        const QString kept = keptFor(entry.staged);
        setLive(kept, true);
        if (::link(encoded(entry.place).constData(), encoded(kept).constData()) != 0) {
            const int linked = errno;
            const int moved = linked == EEXIST ? linked : Renames::withoutReplacing(encoded(entry.place), encoded(kept));
            if (moved != 0) {
                setLive(kept, false);
                return failed(qt_error_string(moved));
            }
        }
        entry.kept = kept;
    }
    if (::rename(encoded(entry.staged).constData(), encoded(entry.place).constData()) != 0) {
        const int code = errno;
        if (!entry.kept.isEmpty()) {
            // Back where it was, if it was moved rather than linked.
            if (!present(entry.place))
                ::rename(encoded(entry.kept).constData(), encoded(entry.place).constData());
            else
                ::unlink(encoded(entry.kept).constData());
            setLive(entry.kept, false);
            entry.kept.clear();
        }
        return failed(qt_error_string(code));
    }
    return true;
#else
    entry.existed = QFileInfo::exists(entry.place);
    if (entry.existed) {
        const QString kept = keptFor(entry.staged);
        if (QFileInfo::exists(kept) || !QFile::rename(entry.place, kept))
            return failed(tr("it cannot be moved aside"));
        entry.kept = kept;
    }
    if (!QFile::rename(entry.staged, entry.place)) {
        if (!entry.kept.isEmpty())
            QFile::rename(entry.kept, entry.place);
        entry.kept.clear();
        return failed(tr("it cannot be renamed"));
    }
    return true;
#endif
}

void StagedFiles::tidyInterrupted(const QString& folder)
{
#ifdef Q_OS_UNIX
    // A target's files, by its name and their random part.
    struct Left
    {
        QString name;
        QString staged;
        QString kept;
    };
    const QDir dir(folder);
    QHash<QString, Left> found;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = hiddenName().match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat status{};
        if (::lstat(encoded(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid() || isLive(path))
            continue;
        Left& left = found[match.captured(2) + QLatin1Char('/') + match.captured(1)];
        left.name = match.captured(1);
        (match.captured(3) == QLatin1String("part") ? left.staged : left.kept) = path;
    }
    int restored = 0;
    int removed = 0;
    QStringList stay;
    for (const Left& left : std::as_const(found)) {
        if (!left.kept.isEmpty()) {
            const QByteArray target = encoded(dir.filePath(left.name));
            const QByteArray kept = encoded(left.kept);
            struct stat aside{};
            struct stat there{};
            ::lstat(kept.constData(), &aside);
            const bool free = ::lstat(target.constData(), &there) != 0 && errno == ENOENT;
            if (free) {
                // Moved aside where there are no hard links, its
                // replacement not yet in place.
                if (Renames::withoutReplacing(kept, target) == 0)
                    ++restored;
                else
                    stay << left.kept;
            } else if (there.st_dev == aside.st_dev && there.st_ino == aside.st_ino) {
                // A second name of the user's file, which is still in place.
                ::unlink(kept.constData());
            } else if (left.staged.isEmpty() && S_ISREG(there.st_mode)) {
                // The export's own file took the name: the user's returns.
                if (::rename(kept.constData(), target.constData()) == 0)
                    ++restored;
                else
                    stay << left.kept;
            } else if (aside.st_size == 0) {
                // Made for the user's file, which never came.
                ::unlink(kept.constData());
            } else {
                stay << left.kept;
            }
        }
        if (!left.staged.isEmpty() && ::unlink(encoded(left.staged).constData()) == 0)
            ++removed;
    }
    if (restored > 0 || removed > 0)
        qCInfo(coreToolsLog).noquote().nospace()
            << "Tidied what an interrupted export left in " << folder << ": " << restored
            << (restored == 1 ? " file" : " files") << " of the user's back under their names, " << removed
            << (removed == 1 ? " partial file" : " partial files") << " removed";
    if (!stay.isEmpty())
        qCWarning(coreToolsLog).noquote() << "Files that an interrupted export kept aside stay where they are, their"
                                          << "names being taken:" << stay.join(QStringLiteral(", "));
#else
    Q_UNUSED(folder)
#endif
}

void StagedFiles::takeBack(const Entry& entry)
{
    if (entry.kept.isEmpty()) {
        // New: it goes.
        QFile::remove(entry.place);
        return;
    }
#ifdef Q_OS_UNIX
    // The user's file replaces the new one in one step.
    ::rename(encoded(entry.kept).constData(), encoded(entry.place).constData());
#else
    QFile::remove(entry.place);
    QFile::rename(entry.kept, entry.place);
#endif
}

} // namespace korv
