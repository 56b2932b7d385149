/*
 * Keeps a microsecond count within 40 bits and carries it as five bytes, least significant first,
 * whatever byte order the stream is set to.
 */
#include <kelnetqt/Timestamp.h>

#include <kelnetqt/ByteCursor_p.h>

#include <QDataStream>

namespace kelnetqt {

// Higher bits are dropped: 2^40 + 5 is stored as 5.
Timestamp::Timestamp(quint64 microSeconds)
    : m_microSeconds(microSeconds & TimestampMask)
{
}

double Timestamp::seconds() const
{
    return double(m_microSeconds) * 1e-6;
}

void Timestamp::toBinary(QDataStream& stream, const SerializationVersion*) const
{
    for (int i = 0; i < TimestampBytes; ++i)
        stream << quint8((m_microSeconds >> (8 * i)) & 0xFF);
}

bool Timestamp::fromBinary(QDataStream& stream, const SerializationVersion*)
{
    // Cleared first because the loop only ORs bits in.
    m_microSeconds = 0;
    for (int i = 0; i < TimestampBytes; ++i) {
        quint8 byte = 0;
        stream >> byte;
        // Widened before the shift, as the fifth byte moves by 32 bits, too far for an int.
        m_microSeconds |= quint64(byte) << (8 * i);
    }
    return check(stream);
}

void Timestamp::readFrom(ByteReader& in)
{
    m_microSeconds = 0;
    for (int i = 0; i < TimestampBytes; ++i)
        m_microSeconds |= quint64(in.byte()) << (8 * i);
}

void Timestamp::writeTo(ByteWriter& out) const
{
    for (int i = 0; i < TimestampBytes; ++i)
        out.byte(quint8((m_microSeconds >> (8 * i)) & 0xFF));
}

} // namespace kelnetqt
