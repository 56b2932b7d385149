/*
 * Carries a link's outgoing bytes to one loopback peer and feeds that peer's datagrams back to the
 * link, counting both directions.
 */
#include "UdpPipe.h"

#include <QNetworkDatagram>

#include <algorithm>

namespace dronetest {

UdpPipe::UdpPipe(kelnetqt::Link* link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
    connect(link, &kelnetqt::Link::sendBytes, this, &UdpPipe::send);
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpPipe::readPending);
}

bool UdpPipe::bind(quint16 port)
{
    return m_socket.bind(QHostAddress::LocalHost, port);
}

void UdpPipe::setPeer(quint16 port)
{
    m_peerPort = port;
}

void UdpPipe::send(const QByteArray& bytes)
{
    // Bytes written before a peer is known are discarded, not queued.
    if (m_peerPort == 0)
        return;
    // A block of 3000 bytes leaves as 1400, 1400 and 200; an empty block sends nothing.
    for (qsizetype at = 0; at < bytes.size(); at += MaxDatagram) {
        const QByteArray datagram = bytes.mid(at, MaxDatagram);
        m_socket.writeDatagram(datagram, QHostAddress::LocalHost, m_peerPort);
        m_largest = std::max(m_largest, int(datagram.size()));
        ++m_sent;
    }
}

void UdpPipe::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        // The conversion lets an IPv4 address in its IPv6-mapped form compare equal to 127.0.0.1.
        const bool loopback = datagram.senderAddress().isEqual(QHostAddress::LocalHost,
                                                              QHostAddress::ConvertV4MappedToIPv4);
        // Adopting the peer before the check below lets its first datagram through.
        if (m_peerPort == 0 && loopback)
            m_peerPort = quint16(datagram.senderPort());
        if (!loopback || datagram.senderPort() != m_peerPort) {
            ++m_dropped;
            continue;
        }
        ++m_received;
        if (m_link)
            m_link->bytesReceived(datagram.data());
    }
}

} // namespace dronetest
