#pragma once

#include <kelutilsqt/Timer.h>
#include <kelutilsqt/kelutilsqt_export.h>

#include <QElapsedTimer>
#include <QScopedPointer>

class QTimer;

namespace kelnetqt {

// The process-wide factory of timers.
//
// The runtime never makes a QTimer or QElapsedTimer itself: it asks
// createTimer / createElapsedTimer, and the installed engine decides whether
// the result is real or fake. When nothing was installed, the first call
// installs a RealTimerEngine. To drive time by hand, install a
// FakeTimerEngine with setTimerEngine before building the objects that make
// timers.
//
// Installing, and the lazy install, are guarded by a lock, so timers may be
// created from several threads (each timer then lives on its creator's thread,
// like any QObject). The timers themselves are not thread-safe.
class KELUTILSQT_EXPORT TimerEngine
{
public:
    TimerEngine();
    virtual ~TimerEngine();
    TimerEngine(const TimerEngine&) = delete;
    TimerEngine& operator=(const TimerEngine&) = delete;

    // A new timer owned by `parent` (Qt ownership).
    static Timer* createTimer(QObject* parent);
    // A new elapsed timer owned by `parent` (Qt ownership).
    static ElapsedTimer* createElapsedTimer(QObject* parent);
    // Installs `engine` and takes ownership of it; the engine installed before
    // is deleted. Installing the engine already installed changes nothing;
    // installing null empties the slot, so the next timer installs a real
    // engine again.
    //
    // Real timers do not depend on their engine and keep working after it is
    // replaced. Fake timers still alive when their fake engine goes are
    // detached from it: they keep their state but time no longer moves for
    // them (see FakeTimerEngine).
    static void setTimerEngine(TimerEngine* engine);

protected:
    virtual Timer* newTimer(QObject* parent) = 0;
    virtual ElapsedTimer* newElapsedTimer(QObject* parent) = 0;

private:
    static QScopedPointer<TimerEngine> s_engine;
};

// Makes RealTimer and RealElapsedTimer.
class KELUTILSQT_EXPORT RealTimerEngine : public TimerEngine
{
public:
    RealTimerEngine();
    ~RealTimerEngine() override;

protected:
    Timer* newTimer(QObject* parent) override;
    ElapsedTimer* newElapsedTimer(QObject* parent) override;
};

// A Timer over a QTimer (its child), whose timeout it forwards.
class KELUTILSQT_EXPORT RealTimer : public Timer
{
    Q_OBJECT

public:
    explicit RealTimer(QObject* parent = nullptr);
    ~RealTimer() override;

    void setInterval(int milliseconds) override;
    void setSingleShot(bool singleShot) override;
    bool isActive() const override;
    bool isSingleShot() const override;
    int interval() const override;
    void start(int milliseconds) override;
    void start() override;
    void stop() override;

private:
    QTimer* m_timer;
};

// An ElapsedTimer over a QElapsedTimer (invalid when constructed).
class KELUTILSQT_EXPORT RealElapsedTimer : public ElapsedTimer
{
    Q_OBJECT

public:
    explicit RealElapsedTimer(QObject* parent = nullptr);
    ~RealElapsedTimer() override;

    void start() override;
    qint64 restart() override;
    void invalidate() override;
    bool isValid() const override;
    qint64 nsecsElapsed() const override;
    qint64 elapsed() const override;
    bool hasExpired(qint64 timeout) const override;

private:
    QElapsedTimer m_timer;
};

} // namespace kelnetqt
