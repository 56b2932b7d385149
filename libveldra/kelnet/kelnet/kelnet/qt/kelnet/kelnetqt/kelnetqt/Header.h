#pragma once

#include <QList>
#include <QMetaType>
#include <functional>
#include <kelbaseqt/Serializable.h>
#include <kelnetqt/Ack.h>
#include <kelnetqt/Routing.h>
#include <kelnetqt/Timestamp.h>
#include <kelnetqt/Tracking.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// The header of a packet. Its format byte says which optional parts travel on
// the wire; parts whose bit is clear keep their values in memory. The wire
// order of the parts (timestamp, routing, priority, sequence, acknowledgement)
// is not their bit order.
//
// Tracking, destinations and source live in memory only: they steer the
// packet through the router and the acknowledgement tracker.
class KELNETQT_EXPORT Header : public Serializable
{
public:
    enum Priority : quint8 {
        Low = 0,
        Medium = 1,
        High = 2,
        Urgent = 3,
    };

    // Bits of the format byte. Bits 6 and 7 have no meaning but are kept.
    enum FormatBit : quint8 {
        AckBit = 0x01,
        TimestampBit = 0x02,
        RoutingBit = 0x04,
        SequenceBit = 0x08,
        PriorityBit = 0x10,
        EncryptionBit = 0x20,
    };

    static constexpr int FormatSize = 1;
    // The longest binary form: every part, with a full routing block.
    static constexpr int MaxSize = FormatSize + Timestamp::TimestampBytes + 2 + Routing::MaxDestinations + 1 + 2 + 3;

    // Lets a sender adjust the header generated for its packet.
    using OverrideFunc = std::function<void(Header&)>;

    Header() = default;

    quint8 format() const { return m_format; }
    bool hasAck() const { return m_format & AckBit; }
    bool hasTimestamp() const { return m_format & TimestampBit; }
    bool hasRouting() const { return m_format & RoutingBit; }
    bool hasSequence() const { return m_format & SequenceBit; }
    bool hasPriority() const { return m_format & PriorityBit; }
    bool hasEncryption() const { return m_format & EncryptionBit; }

    const Timestamp& timestamp() const { return m_timestamp; }
    const Routing& routing() const { return m_routing; }
    Priority priority() const { return m_priority; }
    quint16 sequence() const { return m_sequence; }
    const Ack& ack() const { return m_ack; }
    const Tracking& tracking() const { return m_tracking; }
    const QList<quint8>& destinations() const { return m_destinations; }
    quint8 source() const { return m_source; }

    // Each setter stores the part and sets its bit, or clears the bit when
    // enable is false (the part is stored in both cases).
    void setTimestamp(const Timestamp& timestamp, bool enable = true);
    void setRouting(const Routing& routing, bool enable = true);
    void setPriority(Priority priority, bool enable = true);
    void setSequence(quint16 sequence, bool enable = true);
    void setAck(const Ack& ack, bool enable = true);
    void setEncryption(bool enable);
    // Acknowledges the request: (its sequence, the source of its routing block).
    void setAck(const Header& request);

    // Clear the bit only; the part keeps its value.
    void unsetTimestamp() { setFormat(TimestampBit, false); }
    void unsetRouting() { setFormat(RoutingBit, false); }
    void unsetPriority() { setFormat(PriorityBit, false); }
    void unsetSequence() { setFormat(SequenceBit, false); }
    void unsetAck() { setFormat(AckBit, false); }
    void unsetEncryption() { setFormat(EncryptionBit, false); }

    // Turns this header into the answer to request, which arrived on the link
    // of the request's in-memory source; source is the answering endpoint.
    void reply(const Header& request, quint8 source);

    void setTracking(const Tracking& tracking) { m_tracking = tracking; }
    void setSource(quint8 source) { m_source = source; }
    void setDestinations(const QList<quint8>& destinations) { m_destinations = destinations; }
    void addDestination(quint8 destination) { m_destinations.append(destination); }

    // Bytes of the binary form.
    int size() const;

    // Equal formats and equal parts for every bit that is set; in-memory fields
    // and parts whose bit is clear are not compared.
    bool operator==(const Header& other) const;
    bool operator!=(const Header& other) const { return !(*this == other); }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    // The byte-array forms, read and written straight from and to bytes with
    // the rules of the stream forms.
    QByteArray toBinary(const SerializationVersion* versions = nullptr) const;
    bool fromBinary(const QByteArray& data, const SerializationVersion* versions = nullptr);
    // Writes the binary form to out, which has room for MaxSize bytes, and
    // returns its size.
    int writeBytes(char* out) const;
    // Reads the binary form from the first bytes of data, as fromBinary does
    // from a stream: a part the bytes do not hold whole reads as zero, a
    // routing block is read only when the timestamp before it was, the
    // acknowledgement only when everything before it was; false when the
    // bytes ran out.
    bool readBytes(const char* data, qsizetype size);
    // "Header: T(..)R(..)P(..)S(..)EA.."
    QString toString() const override;
    // The translated name of a priority, or the empty text for an unknown value.
    static QString toString(Priority priority);

protected:
    void setFormat(quint8 mask, bool enable);

private:
    quint8 m_format = 0;
    Timestamp m_timestamp;
    Routing m_routing;
    Priority m_priority = Low;
    quint16 m_sequence = 0;
    Tracking m_tracking;
    Ack m_ack;
    QList<quint8> m_destinations;
    quint8 m_source = 0;
};

} // namespace kelnetqt

Q_DECLARE_METATYPE(kelnetqt::Header)
