#pragma once
// The moment a window has drawn a frame showing what the caller waits for.

#include <QEventLoop>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <functional>

#include <time.h>

namespace startupbench {

/// CLOCK_MONOTONIC in nanoseconds: the same clock in every process.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Turns the event loop until `window()` gives a window on which `shown`
/// holds when a frame starts, and that frame has been swapped; answers the
/// moment of the swap, or -1 after a minute. `renderThread`, when given,
/// tells whether that frame was swapped on a thread of its own (Qt Quick's
/// threaded render loop) rather than the window's (the basic loop).
inline qint64 waitForFirstFrame(const std::function<QQuickWindow*()>& window,
                                const std::function<bool(QQuickWindow*)>& shown, bool* renderThread = nullptr)
{
    QEventLoop loop;
    qint64 swapped = -1;
    QQuickWindow* watched = nullptr;
    bool framed = false;
    const auto watch = [&] {
        QQuickWindow* found = window();
        if (!found || found == watched)
            return;
        watched = found;
        // Checked as each frame starts, on the GUI thread: a frame started
        // while it holds shows it.
        QObject::connect(found, &QQuickWindow::afterAnimating, &loop, [&, found] {
            if (!framed && shown(found))
                framed = true;
        });
        QObject::connect(
            found, &QQuickWindow::frameSwapped, &loop,
            [&, found] {
                if (framed && swapped < 0) {
                    swapped = monotonicNs();
                    if (renderThread)
                        *renderThread = QThread::currentThread() != found->thread();
                    loop.quit();
                }
            },
            Qt::DirectConnection);
        found->update();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        watch();
        if (watched && !framed)
            watched->update();
    });
    poll.start(5);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    watch();
    loop.exec();
    return swapped;
}

} // namespace startupbench
