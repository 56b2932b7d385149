/*
 * Passes stop signals through a pipe to the event loop, where the callback runs. The pipe and the
 * earlier handlers are file-wide, so one object is active at a time; another made meanwhile
 * installs nothing and its destructor changes nothing.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace lumerisdesk {

namespace {

constexpr std::array<int, 3> stopSignals{SIGTERM, SIGINT, SIGHUP};

int stopPipe[2] = {-1, -1};
struct sigaction earlierActions[stopSignals.size()];

extern "C" void onStopSignal(int)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(std::function<void()> stop)
    : m_stop(std::move(stop))
{
    if (stopPipe[0] >= 0 || ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Emptied whole, so signals that pile up give one call; the non-blocking read ends the
        // loop.
        while (::read(stopPipe[0], bytes, sizeof bytes) > 0) {
        }
        m_stop();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < stopSignals.size(); ++i)
        ::sigaction(stopSignals[i], &action, &earlierActions[i]);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back before the pipe closes, so none writes to a closed descriptor.
    for (std::size_t i = 0; i < stopSignals.size(); ++i)
        ::sigaction(stopSignals[i], &earlierActions[i], nullptr);
    delete m_notifier;
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    stopPipe[0] = stopPipe[1] = -1;
}

} // namespace lumerisdesk
