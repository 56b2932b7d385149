/*
 * Holds a packet's routing block and converts it to and from bytes, either through a QDataStream
 * or through the byte cursors. Both routes build and split the first byte with the same two
 * helpers, so they share one layout. Setters and readers keep the hops within 3 bits and the list
 * within 15 entries, so the writers need no length check.
 */
#include <kelnetqt/Routing.h>

#include <kelnetqt/ByteCursor_p.h>

#include <QDataStream>

#include <algorithm>

namespace kelnetqt {

namespace {
constexpr quint8 FlagBit = 0x80;
constexpr int HopsShift = 4;
constexpr quint8 CountMask = 0x0F;
} // namespace

Routing::Routing(quint8 source, quint8 destination)
    : m_source(source)
    , m_destinations{destination}
{
}

Routing::Routing(quint8 source, const QList<quint8>& destinations)
    : m_source(source)
{
    setDestinations(destinations);
}

void Routing::setHops(quint8 hops)
{
    m_hops = std::min(hops, MaxHops);
}

void Routing::incrementHops()
{
    // Stops at 7, since 8 would be masked to 0 in byte A and the packet would look new.
    if (m_hops < MaxHops)
        ++m_hops;
}

void Routing::setDestinations(const QList<quint8>& destinations)
{
    // Keeps the first 15; with 16, the 4-bit count would read 0 while 16 bytes followed it.
    m_destinations = destinations.size() > MaxDestinations ? destinations.first(MaxDestinations) : destinations;
}

void Routing::setDestination(quint8 destination)
{
    m_destinations = {destination};
}

bool Routing::operator==(const Routing& other) const
{
    return m_flag == other.m_flag && m_hops == other.m_hops && m_source == other.m_source
        && m_destinations == other.m_destinations;
}

quint8 Routing::byteA() const
{
    // With the flag set, 3 hops and 2 destinations this gives 0x80 | 0x30 | 0x02 = 0xB2.
    return (m_flag ? FlagBit : 0) | quint8((m_hops & MaxHops) << HopsShift) | quint8(m_destinations.size() & CountMask);
}

// Takes flag and hops; the count is the caller's to read.
void Routing::setByteA(quint8 byteA)
{
    m_flag = (byteA & FlagBit) != 0;
    m_hops = (byteA >> HopsShift) & MaxHops;
}

void Routing::toBinary(QDataStream& stream, const SerializationVersion*) const
{
    stream << byteA() << m_source;
    for (quint8 destination : m_destinations)
        stream << destination;
}

bool Routing::fromBinary(QDataStream& stream, const SerializationVersion*)
{
    quint8 byteA = 0;
    stream >> byteA >> m_source;
    setByteA(byteA);
    const int count = byteA & CountMask;
    m_destinations.clear();
    m_destinations.reserve(count);
    for (int i = 0; i < count; ++i) {
        quint8 destination = 0;
        stream >> destination;
        m_destinations.append(destination);
    }
    // The fields are already overwritten here, so a failed read does not bring back the old
    // values.
    return check(stream);
}

void Routing::readFrom(ByteReader& in)
{
    const quint8 byteA = in.byte();
    m_source = in.byte();
    setByteA(byteA);
    const int count = byteA & CountMask;
    m_destinations.clear();
    m_destinations.reserve(count);
    for (int i = 0; i < count; ++i)
        m_destinations.append(in.byte());
}

void Routing::writeTo(ByteWriter& out) const
{
    out.byte(byteA());
    out.byte(m_source);
    for (quint8 destination : m_destinations)
        out.byte(destination);
}

} // namespace kelnetqt
