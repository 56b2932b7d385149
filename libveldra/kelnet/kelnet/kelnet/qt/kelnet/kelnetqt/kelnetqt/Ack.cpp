/*
 * Encodes and decodes a sequence number followed by a source byte, through either a QDataStream or
 * the byte cursors; both paths must keep that field order.
 */
#include <kelnetqt/Ack.h>

#include <kelnetqt/ByteCursor_p.h>

#include <QDataStream>

namespace kelnetqt {

Ack::Ack(quint16 originalSequence, quint8 originalSource)
    : m_originalSequence(originalSequence)
    , m_originalSource(originalSource)
{
}

void Ack::toBinary(QDataStream& stream, const SerializationVersion*) const
{
    stream << m_originalSequence << m_originalSource;
}

bool Ack::fromBinary(QDataStream& stream, const SerializationVersion*)
{
    // Both members are overwritten before the check, so a false result does not preserve the old
    // values.
    stream >> m_originalSequence >> m_originalSource;
    return check(stream);
}

void Ack::readFrom(ByteReader& in)
{
    m_originalSequence = in.word();
    m_originalSource = in.byte();
}

void Ack::writeTo(ByteWriter& out) const
{
    out.word(m_originalSequence);
    out.byte(m_originalSource);
}

} // namespace kelnetqt
