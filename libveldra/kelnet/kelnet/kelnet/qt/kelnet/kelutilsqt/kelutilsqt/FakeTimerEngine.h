#pragma once

#include <kelutilsqt/TimerEngine.h>
#include <kelutilsqt/kelutilsqt_export.h>

#include <QList>

namespace kelnetqt {

class FakeTimerEngine;

// A Timer that stands still until its FakeTimerEngine moves time on.
class KELUTILSQT_EXPORT FakeTimer : public Timer
{
    Q_OBJECT

public:
    ~FakeTimer() override;

    // Neither starts nor restarts the timer.
    void setInterval(int milliseconds) override;
    void setSingleShot(bool singleShot) override;
    bool isActive() const override;
    bool isSingleShot() const override;
    int interval() const override;
    // interval := milliseconds, then start().
    void start(int milliseconds) override;
    // remaining := interval; active.
    void start() override;
    void stop() override;

    // Called by the engine: when active, the time left shrinks by
    // `milliseconds`; when it reaches zero or less, a single-shot timer stops,
    // the interval is added to the time left and timeout() is emitted once.
    // A step that covers several intervals still emits once; the timer then
    // catches up with one timeout per following step.
    void step(int milliseconds);

    // Milliseconds left until the next timeout (zero or less when behind).
    int remaining() const { return m_remaining; }
    // The engine that drives this timer; null once that engine was deleted.
    FakeTimerEngine* engine() const { return m_engine; }

private:
    friend class FakeTimerEngine;
    FakeTimer(FakeTimerEngine* engine, QObject* parent);

    int m_interval = 0;
    int m_remaining = 0;
    bool m_active = false;
    bool m_singleShot = false;
    FakeTimerEngine* m_engine = nullptr;
};

// An ElapsedTimer that counts only the time its FakeTimerEngine moves on.
class KELUTILSQT_EXPORT FakeElapsedTimer : public ElapsedTimer
{
    Q_OBJECT

public:
    ~FakeElapsedTimer() override;

    // elapsed := 0; valid.
    void start() override;
    // The elapsed milliseconds, then start().
    qint64 restart() override;
    // Not valid; the elapsed time is kept.
    void invalidate() override;
    bool isValid() const override;
    qint64 nsecsElapsed() const override;
    // The elapsed milliseconds, also when not valid.
    qint64 elapsed() const override;
    // True when not valid or when at least `timeout` ms have elapsed.
    bool hasExpired(qint64 timeout) const override;

    // Called by the engine: when valid, elapsed grows by `milliseconds`.
    void step(qint64 milliseconds);

    FakeTimerEngine* engine() const { return m_engine; }

private:
    friend class FakeTimerEngine;
    FakeElapsedTimer(FakeTimerEngine* engine, QObject* parent);

    FakeTimerEngine* m_engine = nullptr;
    qint64 m_elapsed = 0;
    bool m_valid = false;
};

// A timer engine whose time moves only when told to.
//
// Install it with TimerEngine::setTimerEngine before the objects that make
// timers are built; then timeElapsed / setCurrentTime step every fake timer
// and fake elapsed timer it made, in the order they were made, and deliver
// the calling thread's pending events between steps.
//
// The engine does not own its timers (their Qt parents do). When the engine
// is deleted (replaced by setTimerEngine, or at exit) the timers still alive
// are detached: they keep their state, never see time move again, and their
// engine() is null. Do not replace the engine from inside one of its steps.
class KELUTILSQT_EXPORT FakeTimerEngine : public TimerEngine
{
public:
    FakeTimerEngine();
    ~FakeTimerEngine() override;

    // Advances time by `duration` ms in steps of at most `step` ms. A
    // duration of zero or less does nothing; a step of zero or less is
    // refused with a warning and moves nothing.
    void timeElapsed(int duration, int step);
    // Moves time forward to `time` in steps of at most `step` ms; a time not
    // later than the current one changes nothing. A step of zero or less is
    // refused like in timeElapsed.
    void setCurrentTime(int time, int step);
    // Milliseconds moved on since the engine was made.
    int currentTime() const { return m_currentTime; }

protected:
    Timer* newTimer(QObject* parent) override;
    ElapsedTimer* newElapsedTimer(QObject* parent) override;

    void registerTimer(FakeTimer* timer);
    void registerTimer(FakeElapsedTimer* timer);
    void unregisterTimer(FakeTimer* timer);
    void unregisterTimer(FakeElapsedTimer* timer);

private:
    friend class FakeTimer;
    friend class FakeElapsedTimer;

    void advance(qint64 duration, int step);

    QList<FakeTimer*> m_timers;
    QList<FakeElapsedTimer*> m_elapsedTimers;
    int m_currentTime = 0;
};

} // namespace kelnetqt
