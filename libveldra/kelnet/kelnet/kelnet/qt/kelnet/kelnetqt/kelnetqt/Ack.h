#pragma once

#include <kelbaseqt/Serializable.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class ByteReader;
class ByteWriter;

// The acknowledgement block of a packet header: which packet (its sequence
// number and original source) is being acknowledged.
class KELNETQT_EXPORT Ack : public Serializable
{
public:
    Ack(quint16 originalSequence = 0, quint8 originalSource = 0);

    quint16 originalSequence() const { return m_originalSequence; }
    void setOriginalSequence(quint16 sequence) { m_originalSequence = sequence; }
    quint8 originalSource() const { return m_originalSource; }
    void setOriginalSource(quint8 source) { m_originalSource = source; }

    int size() const { return 3; }

    bool operator==(const Ack& other) const
    {
        return m_originalSequence == other.m_originalSequence && m_originalSource == other.m_originalSource;
    }
    bool operator!=(const Ack& other) const { return !(*this == other); }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    // The same forms straight from and to bytes (see Header::readBytes).
    void readFrom(ByteReader& in);
    void writeTo(ByteWriter& out) const;

private:
    quint16 m_originalSequence = 0;
    quint8 m_originalSource = 0;
};

} // namespace kelnetqt
