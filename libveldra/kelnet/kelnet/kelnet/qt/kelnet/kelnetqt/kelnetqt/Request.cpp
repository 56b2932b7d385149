/*
 * Pairs a sent packet with its lookup key and its expiry and retry times.
 */
#include "Request.h"

namespace kelnetqt {

Request::Request(const Packet& packet, QObject* parent)
    : QObject(parent)
    , m_packet(packet)
    , m_key(calculateKey(packet))
{
}

quint32 Request::calculateKey(const Packet& packet)
{
    const Header& header = packet.header();
    return calculateKey(header.sequence(), header.routing().source());
}

quint32 Request::calculateKey(quint16 sequence, quint8 source)
{
    // Source 0x12 with sequence 0x0034 gives 0x00120034.
    return (quint32(source) << 16) | sequence;
}

bool Request::isExpired(qint64 nowMs) const
{
    // The comparison is strict: a request is still valid at its exact expiry time.
    return !m_packet.header().tracking().isValidForever() && m_expirationTimeMs < nowMs;
}

} // namespace kelnetqt
