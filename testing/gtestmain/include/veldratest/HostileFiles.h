#pragma once

#include <veldratest/FullDevice.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace veldratest {

/// Things that stand where a program expects a regular file and would hold
/// or flood a reader that opens them unchecked.
enum class Hostile
{
    Pipe,
    ZeroLink,
    Folder,
    DanglingLink,
    /// A link to a character device node of the test's own (made where the
    /// test may make one), which reads as empty and takes every write.
    DeviceLink,
    /// A link to a regular file in a folder that is not the program's.
    OutsideFileLink,
    /// A regular file of 1 GiB (sparse: nothing is written).
    Huge,
};

inline constexpr Hostile AllHostile[] = {Hostile::Pipe, Hostile::ZeroLink, Hostile::Folder, Hostile::DanglingLink};

/// What may stand where the program keeps a file of its own (its settings,
/// its stores), each kept outside of /dev: links lead to things of the
/// test's own, so a program that writes through them harms nothing.
inline constexpr Hostile OwnFileHostile[] = {Hostile::Pipe,         Hostile::DeviceLink, Hostile::OutsideFileLink,
                                             Hostile::DanglingLink, Hostile::Folder,     Hostile::Huge};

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
    case Hostile::DeviceLink:
        return "link-to-a-device";
    case Hostile::OutsideFileLink:
        return "link-to-a-file-outside";
    case Hostile::Huge:
        return "sparse-1-GiB";
    }
    return "";
}

/// Where `makeHostile` puts what a link of that kind leads to, in the folder
/// `outside`: a device node, or a regular file holding `OutsideFileText`.
inline QString linkTarget(const QString& path, const QString& outside)
{
    return QDir(outside).filePath(QFileInfo(path).fileName() + QStringLiteral(".target"));
}

inline const QByteArray OutsideFileText("kept as it is\n");

/// Puts a thing of that kind at `path`, replacing what is there (a dangling
/// link leads to `path` + ".gone"; the device node or the file a link leads
/// to is made in the folder `outside`, default the folder of `path`, see
/// `linkTarget`); false when it cannot be made.
inline bool makeHostile(const QString& path, Hostile kind, const QString& outside = QString())
{
    if (!QFile::remove(path))
        QDir(path).removeRecursively();
    const QString target = linkTarget(path, outside.isEmpty() ? QFileInfo(path).absolutePath() : outside);
    switch (kind) {
    case Hostile::Pipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Hostile::ZeroLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Hostile::Folder:
        return QDir().mkpath(path);
    case Hostile::DanglingLink:
        return QFile::link(path + QStringLiteral(".gone"), path);
    case Hostile::DeviceLink:
        return QDir().mkpath(QFileInfo(target).absolutePath())
            && makeMemoryDevice(QFile::encodeName(target).constData(), MemoryDevice::Null) && QFile::link(target, path);
    case Hostile::OutsideFileLink: {
        QFile file(target);
        return QDir().mkpath(QFileInfo(target).absolutePath()) && file.open(QIODevice::WriteOnly)
            && file.write(OutsideFileText) == OutsideFileText.size() && file.setPermissions(
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)
            && QFile::link(target, path);
    }
    case Hostile::Huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30);
    }
    }
    return false;
}

/// What stands at `path`, in words that change whenever it is replaced,
/// written, moved or given another mode: its kind and mode, a link's target
/// and what stands there, a device's number, a regular file's size and its
/// first bytes. Nothing is opened but regular files.
inline QString describe(const QString& path, int depth = 0)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0)
        return QStringLiteral("nothing");
    const QString mode = QString::number(status.st_mode & 07777, 8);
    if (S_ISLNK(status.st_mode)) {
        const QString target = QFile::symLinkTarget(path);
        return QStringLiteral("link to %1 (%2)").arg(target, depth < 4 ? describe(target, depth + 1) : QString());
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("device %1:%2 mode %3").arg(major(status.st_rdev)).arg(minor(status.st_rdev)).arg(mode);
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("pipe mode %1").arg(mode);
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("folder mode %1 holding %2")
            .arg(mode, QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                           .join(QLatin1Char(',')));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("other mode %1").arg(mode);
    QFile file(path);
    const QByteArray start = file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray("<unreadable>");
    return QStringLiteral("file mode %1 of %2 bytes starting %3")
        .arg(mode)
        .arg(qint64(status.st_size))
        .arg(QString::fromLatin1(start.toHex()));
}

/// Watches a named pipe for as long as it lives: whoever opens it for
/// reading (and would wait there for ever) is let go at once with an empty
/// read, and `opened` tells that it happened. A program that never opens
/// what is not a regular file leaves it false.
class PipeWatch
{
public:
    explicit PipeWatch(const QString& pipe)
        : m_name(QFile::encodeName(pipe)), m_thread([this] {
              while (!m_stop) {
                  // Opening for writing without waiting succeeds only while
                  // a reader has the pipe open.
                  const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_opened = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    bool opened() const { return m_opened; }

private:
    const QByteArray m_name;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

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
