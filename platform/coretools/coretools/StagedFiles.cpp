#include <coretools/StagedFiles.h>

#include <coretools/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

/// Makes a new, empty file with a hidden name beside `place` ("." and its
/// name, a random part, then `suffix`) and answers its path; empty, with
/// the system's reason, when none can be made.
QString makeBeside(const QString& place, const char* suffix, QString* error)
{
    const QFileInfo info(place);
    const QDir folder = info.absoluteDir();
    int code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        const QString name = QStringLiteral(".%1.%2%3")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(suffix));
        const QString path = folder.filePath(name);
#ifdef Q_OS_UNIX
        const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        code = errno;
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
    QString why;
    const QString staged = makeBeside(place, ".part", &why);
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
    }
    m_entries.clear();
    return true;
}

void StagedFiles::discard()
{
    // A file of the user's still kept aside (its return failed) is left
    // where it is, never removed.
    for (const Entry& entry : std::as_const(m_entries))
        QFile::remove(entry.staged);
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
        const QString kept = makeBeside(entry.place, ".kept", &why);
        if (kept.isEmpty())
            return failed(why);
        ::unlink(encoded(kept).constData());
        if (::link(encoded(entry.place).constData(), encoded(kept).constData()) != 0
            && ::rename(encoded(entry.place).constData(), encoded(kept).constData()) != 0)
            return failed(qt_error_string(errno));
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
            entry.kept.clear();
        }
        return failed(qt_error_string(code));
    }
    return true;
#else
    entry.existed = QFileInfo::exists(entry.place);
    if (entry.existed) {
        const QString kept = makeBeside(entry.place, ".kept", &why);
        if (kept.isEmpty())
            return failed(why);
        QFile::remove(kept);
        if (!QFile::rename(entry.place, kept))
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
