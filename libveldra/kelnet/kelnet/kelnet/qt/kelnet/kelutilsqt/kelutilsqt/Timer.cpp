/*
 * Defines the constructors and destructors of the two abstract timer classes; the QObjectPrivate
 * overloads pass a subclass's private data on to QObject.
 */
#include "Timer.h"

namespace kelnetqt {

Timer::Timer() = default;

Timer::Timer(QObject* parent)
    : QObject(parent)
{
}

Timer::Timer(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

Timer::~Timer() = default;

ElapsedTimer::ElapsedTimer() = default;

ElapsedTimer::ElapsedTimer(QObject* parent)
    : QObject(parent)
{
}

ElapsedTimer::ElapsedTimer(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

ElapsedTimer::~ElapsedTimer() = default;

} // namespace kelnetqt
