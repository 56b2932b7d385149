#pragma once

// Joins a protocol link to a UDP socket on 127.0.0.1: every byte block the
// link writes goes out in datagrams of at most MaxDatagram bytes, and every
// datagram from the peer is given to the link (which reassembles frames split
// over several datagrams). Datagrams from any other address or port are
// dropped. Without a peer set, the first sender becomes the peer.

#include <kelnetqt/Link.h>

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QUdpSocket>

namespace dronetest {

class UdpPipe : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxDatagram = 1400;

    explicit UdpPipe(kelnetqt::Link* link, QObject* parent = nullptr);

    // Binds 127.0.0.1 on the port (0: any free port); false with errorString().
    bool bind(quint16 port = 0);
    quint16 port() const { return m_socket.localPort(); }
    QString errorString() const { return m_socket.errorString(); }

    void setPeer(quint16 port);
    quint16 peerPort() const { return m_peerPort; }

    int datagramsSent() const { return m_sent; }
    int datagramsReceived() const { return m_received; }
    int datagramsDropped() const { return m_dropped; }
    int largestDatagram() const { return m_largest; }

private:
    void send(const QByteArray& bytes);
    void readPending();

    QPointer<kelnetqt::Link> m_link;
    QUdpSocket m_socket;
    quint16 m_peerPort = 0;
    int m_sent = 0;
    int m_received = 0;
    int m_dropped = 0;
    int m_largest = 0;
};

} // namespace dronetest
