/*
 * Moves time by hand for the timers it made. advance() cuts a duration into steps, and each step
 * takes a snapshot of the registered timers, steps them, adds to the current time and runs pending
 * events. Timers register themselves when constructed and unregister when destroyed; an engine
 * that goes first clears their back pointers, so the two sides can be deleted in either order.
 */
#include "FakeTimerEngine.h"

#include <QEventLoop>
#include <QPointer>
#include <QtDebug>

namespace kelnetqt {

// ---- FakeTimer -------------------------------------------------------------

FakeTimer::FakeTimer(FakeTimerEngine* engine, QObject* parent)
    : Timer(parent)
    , m_engine(engine)
{
    if (m_engine)
        m_engine->registerTimer(this);
}

FakeTimer::~FakeTimer()
{
    if (m_engine)
        m_engine->unregisterTimer(this);
}

// A countdown already running keeps its time left; the new interval counts from the next start()
// or is added at the next timeout.
void FakeTimer::setInterval(int milliseconds) { m_interval = milliseconds; }
void FakeTimer::setSingleShot(bool singleShot) { m_singleShot = singleShot; }
bool FakeTimer::isActive() const { return m_active; }
bool FakeTimer::isSingleShot() const { return m_singleShot; }
int FakeTimer::interval() const { return m_interval; }

void FakeTimer::start(int milliseconds)
{
    m_interval = milliseconds;
    start();
}

void FakeTimer::start()
{
    m_remaining = m_interval;
    m_active = true;
}

void FakeTimer::stop()
{
    m_active = false;
}

void FakeTimer::step(int milliseconds)
{
    if (!m_active)
        return;
    // The overshoot is carried over, so the average rate holds. With an interval of 10, a step of
    // 25 leaves -15, adds 10 and emits at -5; a following step of 1 gives -6, emits again and
    // leaves 4.
    m_remaining -= milliseconds;
    if (m_remaining > 0)
        return;
    if (m_singleShot)
        m_active = false;
    m_remaining += m_interval;
    // Emitted last, when the state is settled: a slot may call start() or stop() without its
    // change being overwritten, or delete the timer, as no member is touched afterwards.
    Q_EMIT timeout();
}

// ---- FakeElapsedTimer ------------------------------------------------------

FakeElapsedTimer::FakeElapsedTimer(FakeTimerEngine* engine, QObject* parent)
    : ElapsedTimer(parent)
    , m_engine(engine)
{
    if (m_engine)
        m_engine->registerTimer(this);
}

FakeElapsedTimer::~FakeElapsedTimer()
{
    if (m_engine)
        m_engine->unregisterTimer(this);
}

void FakeElapsedTimer::start()
{
    m_elapsed = 0;
    m_valid = true;
}

qint64 FakeElapsedTimer::restart()
{
    // Read before start(), which sets the count to zero.
    const qint64 elapsed = m_elapsed;
    start();
    return elapsed;
}

void FakeElapsedTimer::invalidate() { m_valid = false; }
bool FakeElapsedTimer::isValid() const { return m_valid; }
qint64 FakeElapsedTimer::nsecsElapsed() const { return m_elapsed * 1000000; }
qint64 FakeElapsedTimer::elapsed() const { return m_elapsed; }

bool FakeElapsedTimer::hasExpired(qint64 timeout) const
{
    return !m_valid || m_elapsed >= timeout;
}

void FakeElapsedTimer::step(qint64 milliseconds)
{
    if (m_valid)
        m_elapsed += milliseconds;
}

// ---- FakeTimerEngine -------------------------------------------------------

FakeTimerEngine::FakeTimerEngine() = default;

FakeTimerEngine::~FakeTimerEngine()
{
    // The timers outlive the engine, so their pointers are cleared; otherwise their destructors
    // would call unregisterTimer() on a deleted engine.
    for (FakeTimer* timer : std::as_const(m_timers))
        timer->m_engine = nullptr;
    for (FakeElapsedTimer* timer : std::as_const(m_elapsedTimers))
        timer->m_engine = nullptr;
}

Timer* FakeTimerEngine::newTimer(QObject* parent)
{
    return new FakeTimer(this, parent);
}

ElapsedTimer* FakeTimerEngine::newElapsedTimer(QObject* parent)
{
    return new FakeElapsedTimer(this, parent);
}

void FakeTimerEngine::registerTimer(FakeTimer* timer) { m_timers.append(timer); }
void FakeTimerEngine::registerTimer(FakeElapsedTimer* timer) { m_elapsedTimers.append(timer); }
void FakeTimerEngine::unregisterTimer(FakeTimer* timer) { m_timers.removeOne(timer); }
void FakeTimerEngine::unregisterTimer(FakeElapsedTimer* timer) { m_elapsedTimers.removeOne(timer); }

void FakeTimerEngine::timeElapsed(int duration, int step)
{
    advance(duration, step);
}

void FakeTimerEngine::setCurrentTime(int time, int step)
{
    // Widened before subtracting, since a very negative time minus the current one would overflow
    // an int. A negative result ends in advance() without a step.
    advance(qint64(time) - qint64(m_currentTime), step);
}

void FakeTimerEngine::advance(qint64 duration, int step)
{
    if (step <= 0) {
        qWarning() << "Fake timer engine: refused to advance time in steps of" << step << "ms";
        return;
    }
    while (duration > 0) {
        // The last step takes what is left: 25 ms in steps of 10 run as 10, 10 and 5.
        const int d = int(qMin<qint64>(duration, step));
        // A timeout may create or delete timers: step the ones that existed
        // before this step and are still alive.
        QList<QPointer<FakeTimer>> timers;
        timers.reserve(m_timers.size());
        for (FakeTimer* timer : std::as_const(m_timers))
            timers.append(timer);
        QList<QPointer<FakeElapsedTimer>> elapsedTimers;
        elapsedTimers.reserve(m_elapsedTimers.size());
        for (FakeElapsedTimer* timer : std::as_const(m_elapsedTimers))
            elapsedTimers.append(timer);

        for (const QPointer<FakeTimer>& timer : std::as_const(timers)) {
            if (timer && timer->m_engine == this)
                timer->step(d);
        }
        // Elapsed timers move after all the timeouts of the step, so a timeout slot reads
        // elapsed() and currentTime() as they were before it.
        for (const QPointer<FakeElapsedTimer>& timer : std::as_const(elapsedTimers)) {
            if (timer && timer->m_engine == this)
                timer->step(d);
        }
        m_currentTime += d;
        // Queued signals and other pending events are handled here, before the next step begins.
        QEventLoop loop;
        loop.processEvents();
        duration -= d;
    }
}

} // namespace kelnetqt
