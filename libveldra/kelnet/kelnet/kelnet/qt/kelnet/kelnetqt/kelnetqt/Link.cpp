/*
 * Ties a Wrapper to the packet graph in both directions. Incoming bytes come back from the wrapper
 * as packets for packetOutput; outgoing packets reach it directly or through the limiter's
 * sendPacket signal.
 */
#include "Link.h"

#include "BandwidthLimiter.h"
#include "Wrapper.h"

namespace kelnetqt {

Link::Link(QObject* parent)
    : Interface(parent)
    , m_wrapper(new Wrapper(this))
{
    connect(m_wrapper, &Wrapper::sendBytes, this, &Link::sendBytes);
    connect(m_wrapper, &Wrapper::packetReceived, this, &Link::onPacketReceived);
}

void Link::setBandwidthLimiter(BandwidthLimiter* limiter)
{
    // Without this a former limiter could still send into the wrapper, and setting the same
    // limiter twice would frame its packets twice.
    if (m_limiter)
        disconnect(m_limiter, &BandwidthLimiter::sendPacket, m_wrapper, &Wrapper::sendPacket);
    m_limiter = limiter;
    if (m_limiter)
        connect(m_limiter, &BandwidthLimiter::sendPacket, m_wrapper, &Wrapper::sendPacket);
}

BandwidthLimiter* Link::bandwidthLimiter() const
{
    return m_limiter;
}

void Link::bytesReceived(const QByteArray& bytes)
{
    m_wrapper->bytesReceived(bytes);
}

void Link::packetInput(const Packet& packet)
{
    if (m_limiter)
        m_limiter->addPacket(packet);
    else
        m_wrapper->sendPacket(packet);
}

void Link::onPacketReceived(Packet& packet)
{
    // A link without endpoints leaves the source as received.
    if (!endpoints().isEmpty())
        packet.editHeader().setSource(endpoints().first());
    emit packetOutput(packet);
}

} // namespace kelnetqt
