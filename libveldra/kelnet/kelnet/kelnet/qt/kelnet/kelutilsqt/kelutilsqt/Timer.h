#pragma once

#include <kelutilsqt/kelutilsqt_export.h>

#include <QObject>

class QObjectPrivate;

namespace kelnetqt {

// A timeout source, repeating or single-shot. Made by TimerEngine::createTimer
// so that a fake engine can drive it; its operations mean what QTimer's do.
class KELUTILSQT_EXPORT Timer : public QObject
{
    Q_OBJECT

public:
    Timer();
    explicit Timer(QObject* parent);
    ~Timer() override;

    virtual void setInterval(int milliseconds) = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isActive() const = 0;
    virtual bool isSingleShot() const = 0;
    virtual int interval() const = 0;

public Q_SLOTS:
    virtual void start(int milliseconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void timeout();

protected:
    Timer(QObjectPrivate& dd, QObject* parent);
};

// A clock that measures the time since it was started. Made by
// TimerEngine::createElapsedTimer; its operations mean what QElapsedTimer's do.
class KELUTILSQT_EXPORT ElapsedTimer : public QObject
{
    Q_OBJECT

public:
    ElapsedTimer();
    explicit ElapsedTimer(QObject* parent);
    ~ElapsedTimer() override;

    virtual void start() = 0;
    // The milliseconds elapsed before the restart.
    virtual qint64 restart() = 0;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
    virtual qint64 nsecsElapsed() const = 0;
    virtual qint64 elapsed() const = 0;
    virtual bool hasExpired(qint64 timeout) const = 0;

protected:
    ElapsedTimer(QObjectPrivate& dd, QObject* parent);
};

} // namespace kelnetqt
