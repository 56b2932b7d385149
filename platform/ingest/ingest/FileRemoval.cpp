/*
 * Removes files and folder trees without following links, and can tell beforehand what would stand
 * in the way. Both walks recurse over the same entry listing, so the check looks at the entries
 * the removal would meet. Only the removal changes the disk.
 */
#include "FileRemoval_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace korv::FileRemoval {

namespace {

QString failure(const QString& path, int error)
{
    return path + QStringLiteral(": ") + qt_error_string(error);
}

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries, which include dangling links, must be listed too: one left out
    // would keep its folder from being removed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

bool isGone(const QString& path)
{
    const QFileInfo info(path);
    // `exists` follows links and is false for a dangling one, so the link itself is asked about as
    // well.
    return !info.exists() && !info.isSymLink();
}

QString removalBlocker(const QString& path)
{
    const QByteArray entryName = QFile::encodeName(path);
    struct stat entry{};
    // `lstat` describes a link itself, so its target plays no part.
    if (::lstat(entryName.constData(), &entry) != 0)
        return errno == ENOENT ? QString() : failure(path, errno);
    // Unlinking an entry writes its folder.
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat parent{};
    if (::stat(folderName.constData(), &parent) != 0 || ::access(folderName.constData(), W_OK | X_OK) != 0)
        return failure(path, errno);
    const uid_t self = ::geteuid();
    // For example, in a folder of mode 1777 owned by root, a file of user 1000 cannot be removed
    // by user 1001.
    if ((parent.st_mode & S_ISVTX) && self != 0 && entry.st_uid != self && parent.st_uid != self)
        return failure(path, EPERM);
    if (!S_ISDIR(entry.st_mode))
        return {};
    // A folder goes once emptied: it must list, and each entry must go.
    if (::access(entryName.constData(), R_OK | X_OK) != 0)
        return failure(path, errno);
    const QDir dir(path);
    for (const QString& name : entriesOf(path)) {
        const QString blocker = removalBlocker(dir.filePath(name));
        if (!blocker.isEmpty())
            return blocker;
    }
    return {};
}

bool removeWithoutFollowing(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const bool folder = info.isDir() && !info.isSymLink();
    bool ok = true;
    if (folder) {
        const QDir dir(path);
        // Goes on after a failure, so as much as possible is removed. Once one entry has stayed,
        // the others get no `error`, which keeps the first reason.
        for (const QString& entry : entriesOf(path))
            ok = removeWithoutFollowing(dir.filePath(entry), ok ? error : nullptr) && ok;
    }
    const QByteArray name = QFile::encodeName(path);
    if ((folder ? ::rmdir(name.constData()) : ::unlink(name.constData())) == 0)
        return ok;
    // Saved at once, because the calls in `isGone` may overwrite `errno`.
    const int reason = errno;
    if (isGone(path))
        return ok;
    // When an entry stayed, the folder fails only as a consequence, and `error` already names that
    // entry.
    if (ok && error)
        *error = failure(path, reason);
    return false;
}

} // namespace korv::FileRemoval
