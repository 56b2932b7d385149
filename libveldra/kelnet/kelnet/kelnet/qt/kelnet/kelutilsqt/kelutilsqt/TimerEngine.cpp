/*
 * Hands out timers through one installed engine, shared by the process and guarded by a mutex. The
 * static create functions fill an empty slot with a real engine, then let the engine's virtual
 * functions build the object. The real timers pass their calls on to a QTimer or QElapsedTimer and
 * keep no link to the engine.
 */
#include "TimerEngine.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

namespace kelnetqt {

namespace {

// Guards TimerEngine::s_engine: the lazy install, replacement, and the
// engine's use while it makes a timer.
QBasicMutex engineMutex;

} // namespace

QScopedPointer<TimerEngine> TimerEngine::s_engine;

TimerEngine::TimerEngine() = default;
TimerEngine::~TimerEngine() = default;

Timer* TimerEngine::createTimer(QObject* parent)
{
    // Held until the timer is built, so another thread cannot delete the engine meanwhile. The
    // mutex is not recursive: newTimer() must not call back into the static functions of this
    // class.
    QMutexLocker lock(&engineMutex);
    if (!s_engine)
        s_engine.reset(new RealTimerEngine);
    return s_engine->newTimer(parent);
}

ElapsedTimer* TimerEngine::createElapsedTimer(QObject* parent)
{
    QMutexLocker lock(&engineMutex);
    if (!s_engine)
        s_engine.reset(new RealTimerEngine);
    return s_engine->newElapsedTimer(parent);
}

void TimerEngine::setTimerEngine(TimerEngine* engine)
{
    QMutexLocker lock(&engineMutex);
    if (s_engine.data() == engine)
        return;
    // Deletes the former engine while the lock is held, so an engine's destructor must not create
    // timers or install an engine.
    s_engine.reset(engine);
}

RealTimerEngine::RealTimerEngine() = default;
RealTimerEngine::~RealTimerEngine() = default;

Timer* RealTimerEngine::newTimer(QObject* parent)
{
    return new RealTimer(parent);
}

ElapsedTimer* RealTimerEngine::newElapsedTimer(QObject* parent)
{
    return new RealElapsedTimer(parent);
}

// As a child, the QTimer is deleted with this object and follows it through moveToThread().
RealTimer::RealTimer(QObject* parent)
    : Timer(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &Timer::timeout);
}

RealTimer::~RealTimer() = default;

void RealTimer::setInterval(int milliseconds) { m_timer->setInterval(milliseconds); }
void RealTimer::setSingleShot(bool singleShot) { m_timer->setSingleShot(singleShot); }
bool RealTimer::isActive() const { return m_timer->isActive(); }
bool RealTimer::isSingleShot() const { return m_timer->isSingleShot(); }
int RealTimer::interval() const { return m_timer->interval(); }
void RealTimer::start(int milliseconds) { m_timer->start(milliseconds); }
void RealTimer::start() { m_timer->start(); }
void RealTimer::stop() { m_timer->stop(); }

RealElapsedTimer::RealElapsedTimer(QObject* parent)
    : ElapsedTimer(parent)
{
}

RealElapsedTimer::~RealElapsedTimer() = default;

void RealElapsedTimer::start() { m_timer.start(); }
// Needs an earlier start(): QElapsedTimer leaves restart() and elapsed() undefined while it is
// invalid.
qint64 RealElapsedTimer::restart() { return m_timer.restart(); }
void RealElapsedTimer::invalidate() { m_timer.invalidate(); }
bool RealElapsedTimer::isValid() const { return m_timer.isValid(); }
qint64 RealElapsedTimer::nsecsElapsed() const { return m_timer.nsecsElapsed(); }
qint64 RealElapsedTimer::elapsed() const { return m_timer.elapsed(); }
bool RealElapsedTimer::hasExpired(qint64 timeout) const { return m_timer.hasExpired(timeout); }

} // namespace kelnetqt
