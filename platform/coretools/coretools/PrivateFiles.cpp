#include "coretools/PrivateFiles.h"

#include "coretools/Logging_p.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {

namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t FileMode = 0600;

/// Gives the path the mode unless it has it already; symbolic links are
/// left alone.
bool setMode(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode)) {
        qCWarning(coreToolsLog) << "Could not make private:" << path << strerror(errno);
        return false;
    }
    if ((status.st_mode & 07777) == mode)
        return true;
    if (::chmod(name.constData(), mode) != 0) {
        qCWarning(coreToolsLog) << "Could not make private:" << path << strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool PrivateFiles::secureFolder(const QString& path, bool subfolders)
{
    if (path.isEmpty() || !QDir().mkpath(path)) {
        qCWarning(coreToolsLog) << "Could not make the folder:" << path;
        return false;
    }
    // A link leads to a folder that is not the program's: it and what it
    // holds keep their modes.
    if (QFileInfo(path).isSymLink()) {
        qCWarning(coreToolsLog).noquote() << "Not made private:" << path
                                          << "is a symbolic link; the folder it leads to is left as it is";
        return false;
    }
    bool ok = setMode(path, FolderMode);
    if (!subfolders)
        return ok;
    QDirIterator below(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (below.hasNext())
        ok = setMode(below.next(), FolderMode) && ok;
    return ok;
}

bool PrivateFiles::secureFile(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    if (create) {
        // Made with the private mode from the start; an existing file is not touched here.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
        if (fd >= 0)
            ::close(fd);
    }
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return !create; // nothing there, and nothing asked to be made
    // Not followed, not touched: its reader refuses it and says so.
    if (!S_ISREG(status.st_mode))
        return false;
    return setMode(path, FileMode);
}

} // namespace korv
