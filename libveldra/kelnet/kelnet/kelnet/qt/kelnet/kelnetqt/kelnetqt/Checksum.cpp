/*
 * Streams the computed CRC out and a received one in; fromBinary leaves comparing them to isValid.
 */
#include <kelnetqt/Checksum.h>

#include <QDataStream>

namespace kelnetqt {

void Checksum::toBinary(QDataStream& stream, const SerializationVersion*) const
{
    stream << checksumCalc();
}

bool Checksum::fromBinary(QDataStream& stream, const SerializationVersion*)
{
    stream >> m_checksumRead;
    return check(stream);
}

} // namespace kelnetqt
