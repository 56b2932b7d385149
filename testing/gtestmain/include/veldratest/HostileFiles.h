#pragma once

#include <veldratest/FullDevice.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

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

/// Makes, in `folder`, what a reader of files must refuse without opening
/// it, each named "<kind><suffix>": a named pipe ("pipe"), a device of the
/// test's own that never ends ("zero", where nodes can be made), a folder
/// ("folder") when `withFolder`, and a link to each ("<kind>.link<suffix>").
/// Answers their paths, empty when one cannot be made.
inline QStringList makeRefusedFiles(const QDir& folder, const QString& suffix, bool withFolder = false)
{
    QStringList made{folder.filePath(QStringLiteral("pipe") + suffix)};
    if (!makeHostile(made.last(), Hostile::Pipe))
        return {};
    if (withFolder) {
        made << folder.filePath(QStringLiteral("folder") + suffix);
        if (!makeHostile(made.last(), Hostile::Folder))
            return {};
    }
    const QString zero = folder.filePath(QStringLiteral("zero") + suffix);
    if (makeMemoryDevice(QFile::encodeName(zero).constData(), MemoryDevice::Zero))
        made << zero;
    for (const QString& target : QStringList(made)) {
        const QString stem = QFileInfo(target).fileName().chopped(suffix.size());
        made << folder.filePath(stem + QStringLiteral(".link") + suffix);
        if (!QFile::link(target, made.last()))
            return {};
    }
    return made;
}

} // namespace veldratest
