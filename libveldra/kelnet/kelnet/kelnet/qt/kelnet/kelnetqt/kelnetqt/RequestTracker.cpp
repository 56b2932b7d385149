/*
 * Keeps a table of unacknowledged requests, keyed by source and sequence, and works through it on
 * every run. addPacket enters a request and asks for a run; a run first fails the expired
 * requests, then sends those that are due, while ackPacket takes a request out and reports
 * success. A request leaves the table before its watchers are told, since their slots may call
 * back into the tracker.
 */
#include "RequestTracker.h"

#include "Request.h"

#include <kelutilsqt/Timer.h>
#include <kelutilsqt/TimerEngine.h>

namespace kelnetqt {

namespace {

void notify(const Packet& packet, bool success)
{
    // Handles share the packet's message list, so a slot could change it during the loop; the walk
    // uses its own copy.
    const QList<Message> messages = packet.messages();
    for (const Message& message : messages)
        message.watcher()->setFinished(success);
}

} // namespace

RequestTracker::RequestTracker(QObject* parent)
    : QObject(parent)
    , m_clock(TimerEngine::createElapsedTimer(this))
    , m_runTimer(TimerEngine::createTimer(this))
{
    m_clock->start();
}

void RequestTracker::start(int periodMs)
{
    m_runTimer->setSingleShot(false);
    m_runTimer->start(periodMs);
    // The unique connection keeps a second start from causing two runs per timeout.
    connect(m_runTimer, &Timer::timeout, this, &RequestTracker::run, Qt::UniqueConnection);
    connect(this, &RequestTracker::requestRun, this, &RequestTracker::run, Qt::UniqueConnection);
}

qint64 RequestTracker::currentTimeMs() const
{
    return m_clock->elapsed();
}

void RequestTracker::addPacket(const Packet& packet)
{
    const Header& header = packet.header();
    if (!header.tracking().isAckRequired() || !header.hasSequence()) {
        emit sendPacket(packet);
        notifySuccess(packet);
        return;
    }

    auto* request = new Request(packet, this);
    // Expiry is an absolute time on the tracker's clock: a validity of 2000 ms added at 5000
    // expires once the clock is past 7000.
    if (!header.tracking().isValidForever())
        request->setExpirationTimeMs(currentTimeMs() + header.tracking().validityTimeMs());
    // Must be looked up before the insert, which overwrites the entry with the same key.
    Request* replaced = m_requests.value(request->key());
    m_requests.insert(request->key(), request);
    if (replaced) {
        // No acknowledgement can reach the replaced request any more: its
        // messages fail, unless it is this very packet tracked anew.
        const Packet replacedPacket = replaced->packet();
        delete replaced;
        if (replacedPacket.id() != packet.id())
            notifyFailure(replacedPacket);
    }
    // A new request's retry time is 0, so this run sends it at once. Until start has connected the
    // signal, the request just waits in the table.
    emit requestRun();
}

bool RequestTracker::checkForAck(const Packet& packet)
{
    const Header& header = packet.header();
    return header.hasAck() && ackPacket(header.ack());
}

bool RequestTracker::ackPacket(const Ack& ack)
{
    // Taking the request out means a repeated acknowledgement finds nothing and returns false, so
    // success is not reported twice.
    Request* request = m_requests.take(Request::calculateKey(ack.originalSequence(), ack.originalSource()));
    if (!request)
        return false;
    const Packet packet = request->packet();
    delete request;
    notifySuccess(packet);
    return true;
}

void RequestTracker::run()
{
    // Expired requests go first, so a packet past its validity is not sent once more.
    removeExpiredPackets();
    checkSendPackets();
}

// Both walks go over a snapshot of the keys and look each request up again:
// a packet sent or a watcher notified during the walk may add, acknowledge or
// replace requests.
void RequestTracker::checkSendPackets()
{
    const qint64 now = currentTimeMs();
    const QList<quint32> keys = m_requests.keys();
    for (quint32 key : keys) {
        Request* request = m_requests.value(key);
        if (!request || request->nextRetryTimeMs() > now)
            continue;
        // Set before sending, because a receiver may start another run, which would otherwise send
        // the packet again, or may acknowledge it and so delete the request. A medium priority
        // packet sent at 1000 is due again at 1500.
        request->setNextRetryTimeMs(currentTimeMs() + retryIntervalForPriority(request->packet().header()));
        const Packet packet = request->packet();
        emit sendPacket(packet);
    }
}

void RequestTracker::removeExpiredPackets()
{
    const qint64 now = currentTimeMs();
    const QList<quint32> keys = m_requests.keys();
    for (quint32 key : keys) {
        Request* request = m_requests.value(key);
        if (!request || !request->isExpired(now))
            continue;
        m_requests.remove(key);
        const Packet packet = request->packet();
        delete request;
        notifyFailure(packet);
    }
}

void RequestTracker::notifySuccess(const Packet& packet) const
{
    notify(packet, true);
}

void RequestTracker::notifyFailure(const Packet& packet) const
{
    notify(packet, false);
}

qint64 RequestTracker::retryIntervalForPriority(const Header& header)
{
    // A priority without a case of its own gets the longest interval.
    switch (quint8(header.priority())) {
    case Header::Medium:
        return MediumPriorityRetryIntervalMs;
    case Header::High:
    case Header::Urgent:
        return HighPriorityRetryIntervalMs;
    default:
        return LowPriorityRetryIntervalMs;
    }
}

} // namespace kelnetqt
