/*
 * Gives tests file systems, size limits and bind mounts that last as long as an object does, so
 * that writes can be made to fail on demand. Constructors do the work and record a failure in an
 * error text or an inactive flag; destructors undo only what succeeded. Both kinds of mount ask
 * unavailableReason first and mount nothing when it gives a reason. The fixture makes a disk in
 * SetUp and drops it in TearDown. On that disk, fill takes the room with one filler file, release
 * deletes it, and filesBelow leaves it out.
 */
#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korv::testing {

namespace {

const char* const FillerName = ".filler";

QString namespaceOf(const char* process)
{
    return QFileInfo(QString::fromLatin1("/proc/%1/ns/mnt").arg(QLatin1String(process))).symLinkTarget();
}

} // namespace

QString FullDisk::unavailableReason()
{
    // A reason set in the environment wins over the mark below and is returned word for word.
    const QString unavailable = qEnvironmentVariable("VELDRA_MOUNT_NAMESPACE_UNAVAILABLE");
    if (!unavailable.isEmpty())
        return unavailable;
    // Only the exact value 1 counts as the mark; unset, empty or any other text gives the hint.
    if (qEnvironmentVariable("VELDRA_MOUNT_NAMESPACE") != QLatin1String("1"))
        return QStringLiteral("runs only in a private mount namespace: make the test with veldra_add_full_disk_test "
                              "(testing/disk/mountns.sh)");
    // Where process 1's namespace can be seen, ours must be another.
    const QString first = namespaceOf("1");
    if (!first.isEmpty() && first == namespaceOf("self"))
        return QStringLiteral("this process shares the mount namespace of process 1");
    return {};
}

FullDisk::FullDisk(qint64 bytes)
{
    // The temporary folder is made with the member, before this body runs, so it exists even when
    // the mount is then refused.
    if (!m_mountPoint.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_mountPoint.errorString());
        return;
    }
    const QString why = unavailableReason();
    if (!why.isEmpty()) {
        m_error = why;
        return;
    }
    // A disk of 1 << 20 bytes gives "size=1048576,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("fulldisk", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        m_error = QStringLiteral("cannot mount a tmpfs: %1").arg(qt_error_string(errno));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    // This runs before m_mountPoint is destroyed, so the folder is no longer a mount point when
    // QTemporaryDir removes it. MNT_DETACH lets the unmount succeed even while a file on the disk
    // is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

QString FullDisk::path() const
{
    return m_mountPoint.path();
}

QString FullDisk::filePath(const QString& name) const
{
    return QDir(path()).filePath(name);
}

bool FullDisk::fill(qint64 leaveFree)
{
    // O_APPEND makes a second fill extend the filler that is already there instead of overwriting
    // its start, which would take no new room.
    const int fd = ::open(QFile::encodeName(filePath(QLatin1String(FillerName))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("cannot make the filler file: %1").arg(qt_error_string(errno));
        return false;
    }
    const QByteArray chunk(64 * 1024, 'f');
    int reason = 0;
    // Only an error ends this loop. Near the end a write may be short; the next one then fails and
    // gives the reason.
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = errno;
            break;
        }
    }
    // With a filler of 1048576 bytes and leaveFree 4096, the file is cut to 1044480 bytes, which
    // frees one page of 4096.
    if (reason == ENOSPC && leaveFree > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // Stops a negative length from reaching ftruncate, and also catches lseek's -1. The filler
        // stays, so the disk is still full after this failure.
        if (size < leaveFree) {
            ::close(fd);
            m_error = QStringLiteral("the filler is smaller than the room to leave");
            return false;
        }
        // A failed cut replaces ENOSPC as the reason, so the check after the close reports it.
        if (::ftruncate(fd, size - leaveFree) != 0)
            reason = errno;
    }
    ::close(fd);
    // Any other end means the disk is not known to be full: under an active FileSizeLimit, for
    // instance, the write stops with EFBIG.
    if (reason != ENOSPC) {
        m_error = QStringLiteral("filling stopped with: %1").arg(qt_error_string(reason));
        return false;
    }
    return true;
}

bool FullDisk::release()
{
    // Fails too when there is no filler, as before the first fill or on a second release.
    if (!QFile::remove(filePath(QLatin1String(FillerName)))) {
        m_error = QStringLiteral("cannot remove the filler file");
        return false;
    }
    return true;
}

qint64 FullDisk::freeBytes() const
{
    struct statvfs status{};
    if (::statvfs(QFile::encodeName(path()).constData(), &status) != 0)
        return -1;
    // f_bavail counts blocks of f_frsize bytes: 256 blocks of 4096 are 1048576 bytes. Both are
    // widened first so the product is made in 64 bits.
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    // Only the soft limit changes. The hard limit stays, which is what allows the destructor to
    // raise the soft one again without privileges.
    m_saved = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    // Ignored before the limit is set, since by default SIGXFSZ ends the process; the handler goes
    // back at once if setting the limit fails.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_active)
        std::signal(SIGXFSZ, m_previousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_active)
        return;
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_saved);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored last, once the old limit is back, so the signal is ignored for as long as the small
    // limit holds.
    std::signal(SIGXFSZ, m_previousHandler);
}

BindMount::BindMount(const QString& source, const QString& target, bool readOnly) : m_target(target)
{
    m_error = FullDisk::unavailableReason();
    if (!m_error.isEmpty())
        return;
    const QByteArray to = QFile::encodeName(target);
    if (::mount(QFile::encodeName(source).constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_error = QStringLiteral("cannot bind %1 to %2: %3").arg(source, target, qt_error_string(errno));
        return;
    }
    // Set before the read-only step because the bind already exists; if that step fails, the bind
    // is undone, so no writable mount stands in for a read-only one.
    m_mounted = true;
    // Linux ignores MS_RDONLY on the first bind call, so making it read-only takes a second call
    // that remounts the bind.
    if (readOnly
        && ::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        m_error = QStringLiteral("cannot make %1 read-only: %2").arg(target, qt_error_string(errno));
        ::umount2(to.constData(), MNT_DETACH);
        m_mounted = false;
    }
}

BindMount::~BindMount()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
}

QMap<QString, QByteArray> FullDisk::filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == QLatin1String(FillerName))
            continue;
        QFile file(path);
        // A file that cannot be opened keeps its entry, so it does not look deleted in a
        // comparison.
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// After the first skip m_disk is still null and disk() would dereference it, so a derived SetUp
// must return when the test is skipped.
void FullDiskTest::SetUp()
{
    const QString why = FullDisk::unavailableReason();
    if (!why.isEmpty())
        GTEST_SKIP() << "no disk of its own to fill here: " << why.toStdString();
    m_disk = std::make_unique<FullDisk>(diskSize());
    if (!m_disk->isMounted())
        GTEST_SKIP() << "no disk of its own to fill here: " << m_disk->error().toStdString();
}

void FullDiskTest::TearDown()
{
    // Unmounts before the next test; after a skip without a disk this does nothing.
    m_disk.reset();
}

} // namespace korv::testing
