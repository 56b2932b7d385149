/*
 * Copies files whole, makes and clears folders, sums sizes, and finds or cleans file names. A list
 * copy goes file by file through `copyFileInto` to `copyFile`, which streams the source into a
 * `WholeFileWriter` and commits only when the byte count matches. The functions keep no state
 * between calls and ask the disk each time, so an answer about what exists can be outdated right
 * after. A caller that wants to undo `ensureFolder` has to ask `missingFolders` before it, since
 * afterwards the list is empty.
 */
#include <coretools/FilesUtils.h>

#include <coretools/Logging_p.h>
#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>

#include <tasks/TaskInfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korv {

// Defined once here; FileRemoval.cpp logs to the same category.
Q_LOGGING_CATEGORY(coreToolsLog, "coretools.default")

namespace {

/// Copies the rest of `source` into `target`; answers the number of bytes
/// copied, or -1 on a read or write error, described in `error`.
qint64 copyContent(QFile& source, WholeFileWriter& target, QString& error)
{
    qint64 copied = 0;
#ifdef Q_OS_LINUX
    // In the kernel where the file systems allow it, as cp does; the file
    // offsets of both descriptors advance with the copy.
    constexpr size_t chunk = size_t(1) << 30;
    // A source without a descriptor (handle -1) goes straight to the buffer loop.
    while (source.handle() >= 0) {
        const ssize_t n = ::copy_file_range(source.handle(), nullptr, target.handle(), nullptr, chunk, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0)
            return copied;
        if (errno == EINTR)
            continue;
        // These errors say that the kernel cannot copy between these two files, not that the copy
        // broke. Falling back is only right while nothing was copied; after the first bytes the
        // same error ends the copy.
        const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
        if (copied > 0 || !unsupported) {
            error = qt_error_string(errno);
            return -1;
        }
        break; // nothing copied yet: copy through a buffer instead
    }
#endif
    // Reached with both files still at their start, so the count begins at 0 here as well.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0) {
            error = source.errorString();
            return -1;
        }
        if (n == 0)
            return copied;
        // A short write counts as a failure too, since the bytes not taken would be missing from
        // the target.
        if (target.write(buffer.constData(), n) != n) {
            error = target.errorString();
            return -1;
        }
        copied += n;
    }
}

bool copyFileInto(const QString& path, const QDir& folder, QString* error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCWarning(coreToolsLog) << "Cannot copy" << path << "into" << folder.path() << ": not a file";
        if (error)
            *error = QStringLiteral("%1 is not a file").arg(path);
        return false;
    }
    return FilesUtils::copyFile(path, folder.filePath(info.fileName()), error);
}

} // namespace

bool FilesUtils::copyFile(const QString& source, const QString& target, QString* error)
{
    const auto failed = [&](const QString& reason) {
        qCWarning(coreToolsLog).noquote().nospace() << "Cannot copy " << source << " to " << target << ": " << reason;
        if (error)
            *error = reason;
        return false;
    };
    // Only a regular file is copied, and opening it never waits.
    QFile in;
    QString refusal;
    if (!RegularFile::open(in, source, std::numeric_limits<qint64>::max(), &refusal))
        return failed(refusal);
    WholeFileWriter out(target);
    out.setPermissionsAtMost(in.permissions());
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    // Taken before the copy: a source that grows or shrinks meanwhile gives another count, and the
    // copy is dropped.
    const qint64 expected = in.size();
    QString reason;
    const qint64 copied = copyContent(in, out, reason);
    // Covers both failures. A read or write error gives -1 and a reason; a plain mismatch leaves
    // the reason empty and is told as, say, "10 of 20 bytes copied".
    if (copied != expected) {
        out.cancel();
        return failed(reason.isEmpty() ? QStringLiteral("%1 of %2 bytes copied").arg(copied).arg(expected) : reason);
    }
    if (!out.commit())
        return failed(out.errorString());
    return true;
}

bool FilesUtils::ensureFolder(const QDir& folder)
{
    const QString path = folder.absolutePath();
    if (QFileInfo(path).isDir())
        return true;
    // mkpath fails when a part of the path is a regular file.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool FilesUtils::ensureFolder(const QDir& folder, QString* error)
{
    if (ensureFolder(folder))
        return true;
    if (!error)
        return false;
    // Asked after the failed attempt, so parents that `mkpath` did manage to make are no longer
    // listed.
    const QStringList missing = missingFolders(folder);
    // The path names something that is not a folder.
    *error = qt_error_string(ENOTDIR);
#ifdef Q_OS_LINUX
    // The outermost folder that is missing sits in one that exists: making
    // it again gives the system's reason.
    if (!missing.isEmpty()) {
        const QByteArray path = QFile::encodeName(missing.last());
        // If the folder can be made this time it is taken away again, and `error` keeps the text
        // set above.
        if (::mkdir(path.constData(), 0777) != 0)
            *error = qt_error_string(errno);
        else
            ::rmdir(path.constData());
    }
#endif
    return false;
}

QStringList FilesUtils::missingFolders(const QDir& folder)
{
    QStringList missing;
    // The link test stops the climb at a dangling link, which `exists` reports as missing though
    // something stands there. With only "/a" present, "/a/b/c" gives "/a/b/c", "/a/b".
    for (QString path = QDir::cleanPath(folder.absolutePath());
         !QFileInfo::exists(path) && !QFileInfo(path).isSymLink() && !QDir(path).isRoot();
         path = QFileInfo(path).absolutePath())
        missing.append(path);
    return missing;
}

void FilesUtils::removeEmptyFolders(const QStringList& folders)
{
    // With the deepest folder first, one that stays keeps its parents from being empty, so going
    // on would remove none of them.
    for (const QString& folder : folders) {
        if (!QDir().rmdir(folder))
            return;
    }
}

QString FilesUtils::makeUnique(const QString& path, int limit)
{
    if (path.isEmpty()) {
        qCWarning(coreToolsLog) << "No path to make unique";
        return {};
    }
    // `exists` looks through a link and is false for a dangling one, hence the second question.
    const auto taken = [](const QString& candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    };
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the last dot counts: "a.tar.gz" gives "a.tar_1.gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot (".config") is part of the name, not a suffix.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QDir dir = info.dir();
    // With a limit below 1 no candidate is tried, and a taken path gets the empty answer.
    for (int n = 1; n <= limit; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(suffix));
        if (!taken(candidate))
            return candidate;
    }
    qCWarning(coreToolsLog) << "No free path beside" << path << "within" << limit << "tries";
    return {};
}

QString FilesUtils::findExistingAncestorDir(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        if (QFileInfo(current).isDir())
            return current;
        // Drops one level per turn without asking whether the parent exists. The root is its own
        // parent, which ends the loop.
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return {};
        current = parent;
    }
}

QString FilesUtils::validateName(const QString& name)
{
    // The empty text stands for a refusal, so an empty name needs no answer of its own.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name == QLatin1String("."))
        return QString();
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QString();
    }
    return name;
}

QString FilesUtils::safeFileName(const QString& name)
{
    static const QString refused = QStringLiteral("/\\<>:\"|?*");
    QString safe;
    safe.reserve(name.size());
    int bytes = 0;
    bool onlyDots = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A character outside the basic plane is two units: kept or cut whole.
        const qsizetype units = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString character = name.mid(i, units);
        i += units - 1;
        // Counted on the original character before any replacement; "_" is one byte, so replacing
        // never adds to the count. A character that would pass the limit is left out whole.
        bytes += int(character.toUtf8().size());
        if (bytes > MaxSafeNameBytes)
            break;
        const QChar c = character.at(0);
        const bool dot = c == QLatin1Char('.');
        // Stays true only through the leading dots, each of which is replaced. Later a dot is
        // replaced when the text built so far ends in one: "..a..b" gives "__a._b".
        onlyDots = onlyDots && dot;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c)
            || (dot && (onlyDots || safe.endsWith(QLatin1Char('.')))))
            safe += QLatin1Char('_');
        else
            safe += character;
    }
    // Windows drops trailing dots and spaces from a name.
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe.at(i) == QLatin1Char('.') || safe.at(i) == QLatin1Char(' '));
         --i)
        safe[i] = QLatin1Char('_');
    // Tested after the trailing characters were replaced: "con." is already "con_" and no longer
    // matches, while "con.txt" does and becomes "con_.txt".
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = device.match(safe);
    if (match.hasMatch())
        safe.insert(match.capturedEnd(1), QLatin1Char('_'));
    return safe;
}

qint64 FilesUtils::size(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        // Asked first because `isFile` and `isDir` answer for what a link leads to.
        if (info.isSymLink())
            continue;
        if (info.isFile()) {
            total += info.size();
        } else if (info.isDir()) {
            // Hidden and system files have to be asked for, or the sum would miss them. Without
            // the flag to follow links, the iterator does not enter linked folders.
            QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                total += it.fileInfo().size();
            }
        }
    }
    return total;
}

bool FilesUtils::copyFilesToDir(const QStringList& files, const QDir& folder, const QSharedPointer<TaskInfo>& task,
                                QString* error)
{
    QSet<QString> names;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        // All names are checked before the first copy. The same path listed twice is refused as
        // well.
        if (names.contains(name)) {
            qCWarning(coreToolsLog) << "Cannot copy two files named" << name << "into" << folder.path();
            if (error)
                *error = QStringLiteral("two files are named %1").arg(name);
            return false;
        }
        names.insert(name);
    }
    const quint64 total = quint64(files.size());
    // An empty list reports (0, 0) and succeeds without touching the folder.
    if (task)
        task->setProgress(0, total);
    quint64 done = 0;
    for (const QString& path : files) {
        // `copyFileInto` has already logged and filled `error`; the task keeps the progress of the
        // last file that was copied.
        if (!copyFileInto(path, folder, error))
            return false;
        ++done;
        if (task)
            task->setProgress(done, total);
    }
    return true;
}

} // namespace korv
