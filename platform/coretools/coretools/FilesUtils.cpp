#include <coretools/FilesUtils.h>

#include <coretools/Logging_p.h>

#include <tasks/TaskInfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <unistd.h>
#endif

namespace korv {

Q_LOGGING_CATEGORY(coreToolsLog, "coretools.default")

namespace {

/// Copies the rest of `source` into `target`; answers the number of bytes
/// copied, or -1 on a read or write error, described in `error`.
qint64 copyContent(QFile& source, QSaveFile& target, QString& error)
{
    qint64 copied = 0;
#ifdef Q_OS_LINUX
    // In the kernel where the file systems allow it, as cp does; the file
    // offsets of both descriptors advance with the copy.
    constexpr size_t chunk = size_t(1) << 30;
    for (;;) {
        const ssize_t n = ::copy_file_range(source.handle(), nullptr, target.handle(), nullptr, chunk, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0)
            return copied;
        if (errno == EINTR)
            continue;
        const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
        if (copied > 0 || !unsupported) {
            error = qt_error_string(errno);
            return -1;
        }
        break; // nothing copied yet: copy through a buffer instead
    }
#endif
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0) {
            error = source.errorString();
            return -1;
        }
        if (n == 0)
            return copied;
        if (target.write(buffer.constData(), n) != n) {
            error = target.errorString();
            return -1;
        }
        copied += n;
    }
}

bool copyFileInto(const QString& path, const QDir& folder)
{
    const QFileInfo info(path);
    const QString targetPath = folder.filePath(info.fileName());
    if (!info.isFile()) {
        qCWarning(coreToolsLog) << "Cannot copy" << path << "into" << folder.path() << ": not a file";
        return false;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(coreToolsLog) << "Cannot read" << path << source.errorString();
        return false;
    }
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(coreToolsLog) << "Cannot write" << targetPath << target.errorString();
        return false;
    }
    const qint64 expected = source.size();
    QString error;
    const qint64 copied = copyContent(source, target, error);
    if (copied != expected) {
        if (error.isEmpty())
            error = QStringLiteral("%1 of %2 bytes copied").arg(copied).arg(expected);
        qCWarning(coreToolsLog) << "Cannot copy" << path << "to" << targetPath << ":" << error;
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        qCWarning(coreToolsLog) << "Cannot write" << targetPath << target.errorString();
        return false;
    }
    return true;
}

} // namespace

bool FilesUtils::ensureFolder(const QDir& folder)
{
    const QString path = folder.absolutePath();
    if (QFileInfo(path).isDir())
        return true;
    // mkpath fails when a part of the path is a regular file.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString FilesUtils::makeUnique(const QString& path, int limit)
{
    if (path.isEmpty()) {
        qCWarning(coreToolsLog) << "No path to make unique";
        return {};
    }
    const auto taken = [](const QString& candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    };
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot (".config") is part of the name, not a suffix.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QDir dir = info.dir();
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
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return {};
        current = parent;
    }
}

QString FilesUtils::validateName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name == QLatin1String("."))
        return QString();
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QString();
    }
    return name;
}

qint64 FilesUtils::size(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isSymLink())
            continue;
        if (info.isFile()) {
            total += info.size();
        } else if (info.isDir()) {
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

bool FilesUtils::copyFilesToDir(const QStringList& files, const QDir& folder, const QSharedPointer<TaskInfo>& task)
{
    QSet<QString> names;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        if (names.contains(name)) {
            qCWarning(coreToolsLog) << "Cannot copy two files named" << name << "into" << folder.path();
            return false;
        }
        names.insert(name);
    }
    const quint64 total = quint64(files.size());
    if (task)
        task->setProgress(0, total);
    quint64 done = 0;
    for (const QString& path : files) {
        if (!copyFileInto(path, folder))
            return false;
        ++done;
        if (task)
            task->setProgress(done, total);
    }
    return true;
}

} // namespace korv
