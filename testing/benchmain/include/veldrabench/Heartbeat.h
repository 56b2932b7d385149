#pragma once
// The gaps between the ticks of a 10 ms timer on the calling thread: how long
// its event loop went without turning.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace veldrabench {

class Heartbeat
{
public:
    /// Starts ticking; gaps longer than `noted` ms are also kept one by one.
    explicit Heartbeat(qint64 noted = 50) : m_noted(noted)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            const qint64 gap = now - m_last;
            m_last = now;
            m_longest = std::max(m_longest, gap);
            if (gap > m_noted)
                m_long.emplace_back(now - gap, gap);
        });
        m_clock.start();
        m_timer.start();
    }
    /// The longest gap so far, in ms.
    qint64 longest() const { return m_longest; }
    double longestMs() const { return double(m_longest); }
    /// Milliseconds since the start.
    qint64 elapsed() const { return m_clock.elapsed(); }
    /// Each gap longer than the noted length: where it began (ms since the
    /// start) and how long it was.
    const std::vector<std::pair<qint64, qint64>>& longGaps() const { return m_long; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_noted;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    std::vector<std::pair<qint64, qint64>> m_long;
};

} // namespace veldrabench
