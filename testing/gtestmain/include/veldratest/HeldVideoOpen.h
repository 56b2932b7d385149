#pragma once

#include <opencv2/videoio.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veldratest {

/// Holds OpenCV's video library in an open from a thread of its own, as a
/// slow network file would: the thread opens a stream on a loopback port
/// that accepts and never answers. That library keeps one lock across every
/// open, so any other open in the process waits until this one ends.
///
/// A test links `opencv_videoio` to use it. `held` tells whether the open is
/// still waiting; `release` ends it (its connection is shut, the open fails)
/// and answers whether it was still held by then. A watchdog ends it after a
/// generous deadline, so a thread that waits on the lock by mistake is freed
/// and its test fails instead of hanging.
class HeldVideoOpen
{
public:
    explicit HeldVideoOpen(std::chrono::seconds deadline = std::chrono::seconds(30))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        const std::string stream = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        m_opener = std::thread([stream] {
            // Longer than any deadline: only the end of its connection ends it.
            cv::VideoCapture capture(stream, cv::CAP_FFMPEG, {cv::CAP_PROP_OPEN_TIMEOUT_MSEC, 3600000});
        });
        pollfd incoming{m_listener, POLLIN, 0};
        if (::poll(&incoming, 1, int(std::chrono::milliseconds(deadline).count())) == 1)
            m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_connection < 0)
            return;
        m_watchdog = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_condition.wait_for(lock, deadline, [this] { return m_released; })) {
                m_fired = true;
                ::shutdown(m_connection, SHUT_RDWR);
            }
        });
    }

    HeldVideoOpen(const HeldVideoOpen&) = delete;
    HeldVideoOpen& operator=(const HeldVideoOpen&) = delete;

    ~HeldVideoOpen() { release(); }

    /// Whether the open is still waiting: it was made, its connection has
    /// not ended and the watchdog has not ended it.
    bool held()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connection < 0 || m_fired || m_released)
            return false;
        char byte = 0;
        return ::recv(m_connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0;
    }

    /// Ends the open and waits for its thread; true when it was still held.
    bool release()
    {
        const bool wasHeld = held();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
            if (m_connection >= 0)
                ::shutdown(m_connection, SHUT_RDWR);
        }
        m_condition.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
        // Closing the port also ends a connection that was never accepted.
        if (m_listener >= 0) {
            ::close(m_listener);
            m_listener = -1;
        }
        if (m_opener.joinable())
            m_opener.join();
        if (m_connection >= 0) {
            ::close(m_connection);
            m_connection = -1;
        }
        return wasHeld;
    }

private:
    int m_listener = -1;
    int m_connection = -1;
    std::thread m_opener;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_released = false;
    bool m_fired = false;
};

} // namespace veldratest
