#include "coretools/FileRemoval.h"

#include "coretools/Logging_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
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
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

/// Renames without replacing anything that is there; the errno on failure.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int reason = errno;
    if (reason == EINVAL || reason == ENOSYS) {
        // A file system without the no-replace rename: checked, then renamed.
        struct stat there{};
        if (::lstat(to.constData(), &there) == 0)
            return EEXIST;
        reason = std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    return reason;
}

/// A file moved aside: where it was, and where it lies meanwhile.
struct Moved
{
    QString path;
    QByteArray from;
    QByteArray aside;
};

} // namespace

bool isGone(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

bool removeWithoutFollowing(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const bool folder = info.isDir() && !info.isSymLink();
    bool ok = true;
    if (folder) {
        const QDir dir(path);
        for (const QString& entry : entriesOf(path))
            ok = removeWithoutFollowing(dir.filePath(entry), ok ? error : nullptr) && ok;
    }
    const QByteArray name = QFile::encodeName(path);
    if ((folder ? ::rmdir(name.constData()) : ::unlink(name.constData())) == 0)
        return ok;
    const int reason = errno;
    if (isGone(path))
        return ok;
    if (ok && error)
        *error = failure(path, reason);
    return false;
}

Removal removeNamed(const QStringList& paths)
{
    Removal removal;
    QStringList files;
    QStringList folders;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (path.isEmpty() || seen.contains(QDir::cleanPath(path)))
            continue;
        seen.insert(QDir::cleanPath(path));
        struct stat entry{};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
            if (errno != ENOENT)
                removal.failures << failure(path, errno);
            continue;
        }
        (S_ISDIR(entry.st_mode) ? folders : files) << path;
    }

    // Every file is moved aside in its own folder first; each one that
    // cannot be is named.
    QHash<QString, QByteArray> asideIn; // a file's folder -> the hidden folder made there
    QList<Moved> moved;
    if (removal.failures.isEmpty()) {
        for (const QString& path : std::as_const(files)) {
            const QFileInfo info(path);
            const QString folder = info.absolutePath();
            QByteArray hidden = asideIn.value(folder);
            if (hidden.isEmpty()) {
                QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".removing-XXXXXX")));
                if (!::mkdtemp(pattern.data())) {
                    removal.failures << failure(path, errno);
                    continue;
                }
                hidden = pattern;
                asideIn.insert(folder, hidden);
            }
            Moved file{path, QFile::encodeName(path), hidden + '/' + QFile::encodeName(info.fileName())};
            if (const int reason = renameNoReplace(file.from, file.aside)) {
                removal.failures << failure(path, reason);
                continue;
            }
            moved << file;
        }
    }

    if (removal.failures.isEmpty()) {
        for (const Moved& file : std::as_const(moved)) {
            if (::unlink(file.aside.constData()) == 0 || errno == ENOENT) {
                removal.untouched = false;
                continue;
            }
            const int reason = errno;
            removal.failures << failure(file.path, reason);
            if (renameNoReplace(file.aside, file.from) != 0)
                qCWarning(coreToolsLog) << "A file that could not be deleted stays at" << QFile::decodeName(file.aside);
        }
    } else {
        // Refused: what moved goes back where it was.
        for (auto file = moved.crbegin(); file != moved.crend(); ++file) {
            if (const int reason = renameNoReplace(file->aside, file->from)) {
                qCWarning(coreToolsLog).noquote() << "Could not put back" << file->path << "from"
                                                  << QFile::decodeName(file->aside) << "-" << qt_error_string(reason);
            }
        }
    }
    for (const QByteArray& hidden : std::as_const(asideIn))
        ::rmdir(hidden.constData());

    if (removal.failures.isEmpty()) {
        // The folders, deepest first, each only when nothing is left in it.
        std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
            return QDir::cleanPath(a).count(QLatin1Char('/')) > QDir::cleanPath(b).count(QLatin1Char('/'));
        });
        for (const QString& folder : std::as_const(folders))
            ::rmdir(QFile::encodeName(folder).constData());
    }

    for (const QString& path : std::as_const(files)) {
        if (!isGone(path))
            removal.remaining << path;
    }
    removal.removed = removal.failures.isEmpty();
    return removal;
}

} // namespace korv::FileRemoval
