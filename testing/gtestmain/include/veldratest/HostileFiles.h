#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace veldratest {

/// Things that stand where a program expects a regular file and would hold
/// or flood a reader that opens them unchecked.
enum class Hostile
{
    Pipe,
    ZeroLink,
    Folder,
    DanglingLink,
};

inline constexpr Hostile AllHostile[] = {Hostile::Pipe, Hostile::ZeroLink, Hostile::Folder, Hostile::DanglingLink};

/// A short name, fit for a file name.
inline const char* hostileName(Hostile kind)
{
    switch (kind) {
    case Hostile::Pipe:
        return "named-pipe";
    case Hostile::ZeroLink:
        return "link-to-dev-zero";
    case Hostile::Folder:
        return "folder";
    case Hostile::DanglingLink:
        return "dangling-link";
    }
    return "";
}

/// Puts a thing of that kind at `path`, replacing what is there (a dangling
/// link leads to `path` + ".gone"); false when it cannot be made.
inline bool makeHostile(const QString& path, Hostile kind)
{
    if (!QFile::remove(path))
        QDir(path).removeRecursively();
    switch (kind) {
    case Hostile::Pipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Hostile::ZeroLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Hostile::Folder:
        return QDir().mkpath(path);
    case Hostile::DanglingLink:
        return QFile::link(path + QStringLiteral(".gone"), path);
    }
    return false;
}

/// Makes a file of `size` bytes (sparse: nothing is written), replacing a
/// file there; false when it cannot. A file just over a reader's cap costs
/// no disk.
inline bool makeFileOfSize(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

} // namespace veldratest
