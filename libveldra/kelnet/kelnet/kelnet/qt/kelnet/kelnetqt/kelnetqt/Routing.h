#pragma once

#include <QList>
#include <kelbaseqt/Serializable.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class ByteReader;
class ByteWriter;

// The routing block of a packet header: the original source, the endpoints the
// packet must reach and the number of hops it has made so far.
//
// Byte A holds the flag bit (bit 7), the hops (bits 6 to 4) and the number of
// destinations (bits 3 to 0); byte B is the source; the destinations follow.
// As the count has 4 bits, a block holds at most MaxDestinations destinations:
// longer lists are cut when they are stored.
class KELNETQT_EXPORT Routing : public Serializable
{
public:
    static constexpr quint8 MaxHops = 7;
    static constexpr int MaxDestinations = 15;

    Routing() = default;
    Routing(quint8 source, quint8 destination);
    Routing(quint8 source, const QList<quint8>& destinations);

    quint8 hops() const { return m_hops; }
    void setHops(quint8 hops);
    void incrementHops();

    quint8 source() const { return m_source; }
    void setSource(quint8 source) { m_source = source; }

    const QList<quint8>& destinations() const { return m_destinations; }
    void setDestinations(const QList<quint8>& destinations);
    void setDestination(quint8 destination);

    int size() const { return 2 + int(m_destinations.size()); }

    bool operator==(const Routing& other) const;
    bool operator!=(const Routing& other) const { return !(*this == other); }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    // The same forms straight from and to bytes (see Header::readBytes).
    void readFrom(ByteReader& in);
    void writeTo(ByteWriter& out) const;

private:
    quint8 byteA() const;
    void setByteA(quint8 byteA);

    bool m_flag = false;
    quint8 m_hops = 0;
    quint8 m_source = 0;
    QList<quint8> m_destinations;
};

} // namespace kelnetqt
