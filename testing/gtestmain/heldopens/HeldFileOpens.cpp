// The hold of `HeldFileOpens`: this library's own `open` and `openat` (in
// every spelling the C library gives them) stand in front of the C
// library's for the whole test program, the libraries it loads later
// included, since it is linked before the C library. An open of the held
// file waits here until the hold ends; every other open goes straight to
// the system.

#include <veldratest/HeldFileOpens.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

/// The one hold there is at a time: the file (device and inode) whose opens
/// wait, and how many wait.
struct Hold
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
    int waiting = 0;
};

Hold& hold()
{
    static Hold instance;
    return instance;
}

/// Whether an open may be held: read without the lock, so that opens go on
/// at full speed while nothing is held.
std::atomic<bool> anyHold{false};

/// Waits while `path` (from `dirfd`, links followed as the open will) is the
/// held file; false, with errno set, for an open that must not wait.
bool waitUnlessFree(int dirfd, const char* path, int flags)
{
    if (!anyHold.load(std::memory_order_acquire) || !path)
        return true;
    struct stat status{};
    const int saved = errno;
    if (::fstatat(dirfd, path, &status, 0) != 0) {
        errno = saved;
        return true;
    }
    Hold& h = hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    const auto heldHere = [&] { return h.held && h.device == status.st_dev && h.inode == status.st_ino; };
    if (!heldHere())
        return true;
    if (flags & O_NONBLOCK) {
        errno = EWOULDBLOCK;
        return false;
    }
    ++h.waiting;
    h.changed.notify_all();
    h.changed.wait(lock, [&] { return !heldHere(); });
    --h.waiting;
    errno = saved;
    return true;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

int openFrom(int dirfd, const char* path, int flags, mode_t mode)
{
    if (!waitUnlessFree(dirfd, path, flags))
        return -1;
    return int(::syscall(SYS_openat, dirfd, path, flags, mode));
}

} // namespace

#define VELDRATEST_EXPORT __attribute__((visibility("default")))

extern "C" {

// Each spelling with a mode (variadic), and the fortified headers' "_2" one
// for an open without a mode (_FORTIFY_SOURCE); `DIRFD_PARAMETER` is empty
// or "int dirfd,".
#define VELDRATEST_OPEN(name, DIRFD_PARAMETER, dirfd)                                                                \
    VELDRATEST_EXPORT int name(DIRFD_PARAMETER const char* path, int flags, ...)                                     \
    {                                                                                                                \
        va_list arguments;                                                                                           \
        va_start(arguments, flags);                                                                                  \
        const mode_t mode = modeOf(flags, arguments);                                                                \
        va_end(arguments);                                                                                           \
        return openFrom(dirfd, path, flags, mode);                                                                   \
    }                                                                                                                \
    VELDRATEST_EXPORT int __##name##_2(DIRFD_PARAMETER const char* path, int flags)                                  \
    {                                                                                                                \
        return openFrom(dirfd, path, flags, 0);                                                                      \
    }
#define VELDRATEST_NO_DIRFD
#define VELDRATEST_DIRFD int dirfd,

VELDRATEST_OPEN(open, VELDRATEST_NO_DIRFD, AT_FDCWD)
VELDRATEST_OPEN(open64, VELDRATEST_NO_DIRFD, AT_FDCWD)
VELDRATEST_OPEN(openat, VELDRATEST_DIRFD, dirfd)
VELDRATEST_OPEN(openat64, VELDRATEST_DIRFD, dirfd)

} // extern "C"

namespace veldratest {

struct HeldFileOpens::Private
{
    std::thread watchdog;
    std::mutex mutex;
    std::condition_variable released;
    bool made = false;
    bool done = false;
    bool fired = false;
};

HeldFileOpens::HeldFileOpens(const QString& path, std::chrono::seconds deadline) : d(new Private)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        m_error = QStringLiteral("cannot hold the opens of %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    Hold& h = hold();
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        if (h.held) {
            m_error = QStringLiteral("cannot hold the opens of %1: another file's are held").arg(path);
            return;
        }
        h.held = true;
        h.device = status.st_dev;
        h.inode = status.st_ino;
        h.waiting = 0;
    }
    anyHold.store(true, std::memory_order_release);
    d->made = true;
    d->watchdog = std::thread([this, deadline] {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (!d->released.wait_for(lock, deadline, [this] { return d->done; })) {
            d->fired = true;
            lock.unlock();
            letGo();
        }
    });
}

HeldFileOpens::~HeldFileOpens()
{
    release();
}

bool HeldFileOpens::isHeld()
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->made && !d->done && !d->fired;
}

bool HeldFileOpens::opensWaiting()
{
    if (!isHeld())
        return false;
    Hold& h = hold();
    const std::lock_guard<std::mutex> lock(h.mutex);
    return h.held && h.waiting > 0;
}

bool HeldFileOpens::release()
{
    bool wasHeld = false;
    {
        const std::lock_guard<std::mutex> lock(d->mutex);
        wasHeld = d->made && !d->done && !d->fired;
        d->done = true;
    }
    d->released.notify_all();
    if (d->watchdog.joinable())
        d->watchdog.join();
    if (wasHeld)
        letGo();
    return wasHeld;
}

void HeldFileOpens::letGo()
{
    Hold& h = hold();
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        h.held = false;
    }
    anyHold.store(false, std::memory_order_release);
    h.changed.notify_all();
}

} // namespace veldratest
