/*
 * Keeps one header template per id and stamps copies of it, taking the time from a clock started
 * in the constructor and the sequence from a single counter.
 */
#include "HeaderGenerator.h"

#include <kelutilsqt/Timer.h>
#include <kelutilsqt/TimerEngine.h>

namespace kelnetqt {

HeaderGenerator::HeaderGenerator(QObject* parent)
    : QObject(parent)
    , m_clock(TimerEngine::createElapsedTimer(this))
{
    m_clock->start();
}

Header& HeaderGenerator::editHeader(int id)
{
    return m_templates[id];
}

Header HeaderGenerator::nextHeader(int id)
{
    Header header = m_templates[id];
    if (header.hasTimestamp())
        header.setTimestamp(Timestamp(currentTimestamp()), true);
    if (header.hasSequence())
        header.setSequence(m_nextSequence++, true);
    return header;
}

quint64 HeaderGenerator::currentTimestamp() const
{
    return elapsedMicroSeconds() + m_offset;
}

void HeaderGenerator::setCurrentTimestamp(quint64 microSeconds)
{
    // The subtraction wraps when the new time is below the elapsed time, and the addition in
    // currentTimestamp wraps it back: set to 100 at 500 elapsed, it reads 200 at 600.
    m_offset = microSeconds - elapsedMicroSeconds();
}

void HeaderGenerator::setNextSequenceId(quint16 sequence)
{
    m_nextSequence = sequence;
}

quint64 HeaderGenerator::elapsedMicroSeconds() const
{
    return quint64(m_clock->nsecsElapsed() / 1000);
}

} // namespace kelnetqt
