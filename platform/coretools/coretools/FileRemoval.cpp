#include "coretools/FileRemoval.h"

#include "coretools/Logging_p.h"
#include "coretools/Renames_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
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

/// The hidden folder's name, as `mkdtemp` completes it.
const QRegularExpression& hiddenFolderName()
{
    static const QRegularExpression name(QStringLiteral("^\\.removing-[A-Za-z0-9]{6}$"));
    return name;
}

/// The hidden folders of removals under way in this process: what
/// `putBackInterrupted` leaves alone. A folder is made and listed under the
/// lock, so one that is not listed belongs to no removal under way.
QMutex liveMutex;
QSet<QByteArray> liveHidden;

bool isLive(const QByteArray& hidden)
{
    const QMutexLocker lock(&liveMutex);
    return liveHidden.contains(hidden);
}

/// Makes a hidden folder in `folder` for a removal under way; empty, with
/// errno set, when none can be made.
QByteArray makeHidden(const QString& folder)
{
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".removing-XXXXXX")));
    const QMutexLocker lock(&liveMutex);
    if (!::mkdtemp(pattern.data()))
        return {};
    liveHidden.insert(pattern);
    return pattern;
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

int putBackInterrupted(const QString& folder)
{
    const QDir dir(folder);
    int putBack = 0;
    QStringList left;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!hiddenFolderName().match(name).hasMatch())
            continue;
        const QByteArray hidden = QFile::encodeName(dir.filePath(name));
        struct stat status{};
        if (::lstat(hidden.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
            || isLive(hidden))
            continue;
        // Only files are ever moved aside: a folder that holds a folder is
        // not one a removal made.
        const QStringList entries = entriesOf(QFile::decodeName(hidden));
        const bool onlyFiles = std::none_of(entries.cbegin(), entries.cend(), [&hidden](const QString& entry) {
            struct stat inside{};
            return ::lstat((hidden + '/' + QFile::encodeName(entry)).constData(), &inside) != 0
                || S_ISDIR(inside.st_mode);
        });
        if (!onlyFiles)
            continue;
        for (const QString& entry : entries) {
            const QByteArray aside = hidden + '/' + QFile::encodeName(entry);
            const int reason = Renames::withoutReplacing(aside, QFile::encodeName(dir.filePath(entry)));
            if (reason == 0) {
                ++putBack;
                continue;
            }
            // Never over what stands at its place now.
            left << QStringLiteral("%1 (%2)").arg(QFile::decodeName(aside), qt_error_string(reason));
        }
        ::rmdir(hidden.constData());
    }
    if (putBack > 0)
        qCInfo(coreToolsLog).noquote() << "Put back" << putBack << (putBack == 1 ? "file" : "files")
                                       << "that an interrupted delete had moved aside in" << folder;
    if (!left.isEmpty())
        qCWarning(coreToolsLog).noquote() << "Files that an interrupted delete moved aside stay where they are:"
                                          << left.join(QStringLiteral(", "));
    return putBack;
}

Removal removeNamed(const QStringList& paths)
{
    Removal removal;
    // What an earlier removal left aside in these folders is back first:
    // it may be among the paths named.
    QSet<QString> folderSet;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            folderSet.insert(QFileInfo(path).absolutePath());
    }
    for (const QString& folder : std::as_const(folderSet))
        putBackInterrupted(folder);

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
                hidden = makeHidden(folder);
                if (hidden.isEmpty()) {
                    removal.failures << failure(path, errno);
                    continue;
                }
                asideIn.insert(folder, hidden);
            }
            Moved file{path, QFile::encodeName(path), hidden + '/' + QFile::encodeName(info.fileName())};
            if (const int reason = Renames::withoutReplacing(file.from, file.aside)) {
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
            if (Renames::withoutReplacing(file.aside, file.from) != 0)
                qCWarning(coreToolsLog) << "A file that could not be deleted stays at" << QFile::decodeName(file.aside);
        }
    } else {
        // Refused: what moved goes back where it was.
        for (auto file = moved.crbegin(); file != moved.crend(); ++file) {
            if (const int reason = Renames::withoutReplacing(file->aside, file->from)) {
                qCWarning(coreToolsLog).noquote() << "Could not put back" << file->path << "from"
                                                  << QFile::decodeName(file->aside) << "-" << qt_error_string(reason);
            }
        }
    }
    for (const QByteArray& hidden : std::as_const(asideIn)) {
        ::rmdir(hidden.constData());
        const QMutexLocker lock(&liveMutex);
        liveHidden.remove(hidden);
    }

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
