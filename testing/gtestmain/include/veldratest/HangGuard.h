#pragma once

#include <QFile>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace veldratest {

/// Ends work that waits on named pipes: when `done` is not called before a
/// generous deadline, the pipes are opened for writing and closed again (so
/// a reader waiting in its open, or in a read, sees their end), and the guard
/// reports that it had to. A test that would hang on a pipe then fails
/// instead of holding its run.
class HangGuard
{
public:
    explicit HangGuard(QStringList fifos, std::chrono::seconds deadline = std::chrono::seconds(30))
        : m_fifos(std::move(fifos))
    {
        m_thread = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_condition.wait_for(lock, deadline, [this] { return m_done; }))
                return;
            m_hung = true;
            while (!m_done) {
                for (const QString& fifo : std::as_const(m_fifos)) {
                    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
                m_condition.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; });
            }
        });
    }

    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    ~HangGuard() { done(); }

    /// Ends the guard; true when the work finished by itself.
    bool done()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_condition.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return !m_hung;
    }

    /// Whether the deadline passed (the pipes are being opened since).
    bool hung()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hung;
    }

private:
    QStringList m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
    bool m_hung = false;
    std::thread m_thread;
};

} // namespace veldratest
