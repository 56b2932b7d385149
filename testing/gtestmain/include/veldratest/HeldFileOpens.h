#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace veldratest {

/// Holds every open of one file in the kernel, as a file on a stalled
/// network drive holds its readers: while the hold lasts, an `open` of the
/// file by anyone (this process too, whatever library opens it) waits until
/// the test lets it go. A test that the window never waits on such an open
/// holds the very file the program opens, so it fails whenever the program
/// opens it on the window's thread, however the libraries in between lock.
///
/// The hold is a write lease on the file (fcntl F_SETLEASE): the kernel
/// makes an opener of a leased file wait until the lease's holder gives it
/// up. So the file must be the test's own, and no longer open anywhere when
/// the hold begins; `error` says why a hold could not be made (leases turned
/// off, a file still open...), and a test then skips with it. An open
/// without blocking (O_NONBLOCK) fails at once instead of waiting.
///
/// `opensWaiting` tells whether an open waits on the hold now; `release`
/// lets the opens go on and answers whether the hold was still in place. A
/// watchdog gives the hold up after a generous deadline, so a thread that
/// waits by mistake is freed and its test fails instead of hanging; the
/// kernel itself gives a lease up after /proc/sys/fs/lease-break-time (45 s
/// unless set otherwise), and the deadline stays below it.
class HeldFileOpens
{
public:
    explicit HeldFileOpens(const QString& path, std::chrono::seconds deadline = std::chrono::seconds(20))
    {
        const int breakTime = kernelBreakTimeSeconds();
        if (breakTime >= 0 && breakTime < 5) {
            m_error = QStringLiteral("the kernel gives a lease up after %1 s (fs.lease-break-time), too soon to hold "
                                     "an open")
                          .arg(breakTime);
            return;
        }
        if (breakTime > 0 && deadline >= std::chrono::seconds(breakTime))
            deadline = std::chrono::seconds(breakTime - 2);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // The lease's holder is told of a waiting open by a signal: SIGIO by
        // default, which would end the test; SIGURG is ignored unless handled.
        if (m_fd < 0 || ::fcntl(m_fd, F_SETSIG, SIGURG) != 0 || ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0) {
            m_error = QStringLiteral("cannot hold the opens of %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_watchdog = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_condition.wait_for(lock, deadline, [this] { return m_released; })) {
                m_fired = true;
                ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
            }
        });
    }

    HeldFileOpens(const HeldFileOpens&) = delete;
    HeldFileOpens& operator=(const HeldFileOpens&) = delete;

    ~HeldFileOpens() { release(); }

    /// Why the hold could not be made; empty when it was.
    QString error() const { return m_error; }

    /// Whether the hold is in place: made, not released, and not given up by
    /// the watchdog.
    bool isHeld()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_fd >= 0 && !m_fired && !m_released;
    }

    /// Whether an open of the file waits on the hold now.
    bool opensWaiting()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A lease that an opener waits on answers the kind it is to become.
        return m_fd >= 0 && !m_fired && !m_released && ::fcntl(m_fd, F_GETLEASE) != F_WRLCK;
    }

    /// Lets the opens go on; true when the hold was still in place.
    bool release()
    {
        bool wasHeld = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            wasHeld = m_fd >= 0 && !m_fired && !m_released;
            if (m_fd >= 0 && !m_released)
                ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
            m_released = true;
        }
        m_condition.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return wasHeld;
    }

private:
    /// The kernel's lease break time in seconds; -1 when it cannot be read.
    static int kernelBreakTimeSeconds()
    {
        QFile setting(QStringLiteral("/proc/sys/fs/lease-break-time"));
        if (!setting.open(QIODevice::ReadOnly))
            return -1;
        bool ok = false;
        const int seconds = setting.readAll().trimmed().toInt(&ok);
        return ok ? seconds : -1;
    }

    int m_fd = -1;
    QString m_error;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_released = false;
    bool m_fired = false;
};

} // namespace veldratest
