/*
 * Stores a message's identifier as two raw bytes, family first, and formats it as text.
 */
#include <kelnetqt/Identifier.h>

#include <QDataStream>

namespace kelnetqt {

Identifier::Identifier(quint8 family, quint8 message)
    : m_family(family)
    , m_message(message)
{
}

void Identifier::toBinary(QDataStream& stream, const SerializationVersion*) const
{
    stream << m_family << m_message;
}

bool Identifier::fromBinary(QDataStream& stream, const SerializationVersion*)
{
    stream >> m_family >> m_message;
    return check(stream);
}

QString Identifier::toString() const
{
    // Each byte is padded to two hex digits, so 10 is shown as 0x0a.
    return QStringLiteral("(0x%1, 0x%2)")
        .arg(uint(m_family), 2, 16, QLatin1Char('0'))
        .arg(uint(m_message), 2, 16, QLatin1Char('0'));
}

} // namespace kelnetqt
