#pragma once

#include <QObject>
#include <kelnetqt/Packet.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// A sent packet that waits for its acknowledgement. Its key joins the
// original source (the source of the header's routing block) and the sequence
// number, which is what an acknowledgement names.
class KELNETQT_EXPORT Request : public QObject
{
    Q_OBJECT

public:
    explicit Request(const Packet& packet, QObject* parent = nullptr);

    // Bits 16-23 the routing block's source, bits 0-15 the sequence number.
    static quint32 calculateKey(const Packet& packet);
    static quint32 calculateKey(quint16 sequence, quint8 source);

    const Packet& packet() const { return m_packet; }
    quint32 key() const { return m_key; }

    qint64 expirationTimeMs() const { return m_expirationTimeMs; }
    void setExpirationTimeMs(qint64 timeMs) { m_expirationTimeMs = timeMs; }
    qint64 nextRetryTimeMs() const { return m_nextRetryTimeMs; }
    void setNextRetryTimeMs(qint64 timeMs) { m_nextRetryTimeMs = timeMs; }

    // True when the packet can expire and its expiry time is before nowMs.
    bool isExpired(qint64 nowMs) const;

private:
    Packet m_packet;
    quint32 m_key;
    qint64 m_expirationTimeMs = 0;
    qint64 m_nextRetryTimeMs = 0;
};

} // namespace kelnetqt
