#include "BandwidthLimiter.h"

#include <kelutilsqt/Timer.h>
#include <kelutilsqt/TimerEngine.h>

#include <limits>

namespace kelnetqt {

namespace {

quint8 priorityOf(const Packet& packet)
{
    return quint8(packet.header().priority());
}

} // namespace

BandwidthLimiter::BandwidthLimiter(QObject* parent)
    : QObject(parent)
    , m_pauseTimer(TimerEngine::createTimer(this))
{
    m_pauseTimer->setSingleShot(true);
    connect(m_pauseTimer, &Timer::timeout, this, &BandwidthLimiter::run);
}

void BandwidthLimiter::addPacket(const Packet& packet)
{
    qsizetype position = 0;
    const quint8 priority = priorityOf(packet);
    for (const Packet& queued : std::as_const(m_queue)) {
        if (queued.id() == packet.id())
            return;
        if (priorityOf(queued) >= priority)
            ++position;
    }
    m_queue.insert(position, packet);
    emit runRequested();
}

void BandwidthLimiter::start() const
{
    connect(this, &BandwidthLimiter::runRequested, this, &BandwidthLimiter::run, Qt::UniqueConnection);
}

bool BandwidthLimiter::isWaiting() const
{
    return m_pauseTimer->isActive();
}

void BandwidthLimiter::setMaxBandwidth(double bytesPerSecond)
{
    if (bytesPerSecond > 0.0)
        m_maxBandwidth = bytesPerSecond;
}

void BandwidthLimiter::run()
{
    if (!m_pauseTimer->isActive())
        sendNext();
}

void BandwidthLimiter::sendNext()
{
    if (m_queue.isEmpty())
        return;
    const Packet packet = m_queue.takeFirst();
    // The pause starts before the packet leaves, so that a packet added while
    // it is being written waits for the pause too.
    m_pauseTimer->start(calculatedDelay(packet));
    emit sendPacket(packet);
}

int BandwidthLimiter::calculatedDelay(const Packet& packet) const
{
    // At a very small rate the pause would not fit an int: it is held at the
    // longest one a timer takes.
    const double delay = packet.size() * 1000.0 / m_maxBandwidth;
    if (!(delay < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(delay);
}

} // namespace kelnetqt
