#include <kelnetqt/Ack.h>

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
    stream >> m_originalSequence >> m_originalSource;
    return check(stream);
}

} // namespace kelnetqt
