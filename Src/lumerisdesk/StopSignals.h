#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace lumerisdesk {

/// Turns the stops the system asks for (SIGTERM at a logout, `systemctl
/// stop` or `kill`; SIGINT, Ctrl+C in a terminal; SIGHUP, the terminal
/// closed) into a call on the event loop, so that the program ends in order
/// instead of at once. The handler only writes a byte into a pipe (nothing
/// else is safe inside a signal handler); the event loop reads it and calls
/// `stop`. The signals' earlier handlers come back when this goes.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals() override;

    /// False when the handlers could not be installed.
    bool isActive() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_stop;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lumerisdesk
