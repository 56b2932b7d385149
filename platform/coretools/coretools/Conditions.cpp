/*
 * Polls a predicate on the calling thread, sleeping between checks, until it holds or the deadline
 * passes.
 */
#include <coretools/Conditions.h>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace korv {

bool Conditions::waitFor(const std::function<bool()>& condition, int intervalMs, int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    const int interval = std::max(1, intervalMs);
    for (;;) {
        if (condition())
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // The sleep is cut to what is left: interval 100 and time-out 250 check near 0, 100, 200
        // and 250.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(interval, left)));
    }
}

} // namespace korv
