#pragma once

#include <kelbaseqt/Serializable.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class ByteReader;
class ByteWriter;

// A 40-bit count of microseconds, as carried by a packet header. The count
// wraps after 2^40 microseconds (about 12.7 days).
class KELNETQT_EXPORT Timestamp : public Serializable
{
public:
    static constexpr quint64 TimestampMask = 0xFFFFFFFFFFull;
    static constexpr int TimestampBytes = 5;

    Timestamp(quint64 microSeconds = 0);

    quint64 microSeconds() const { return m_microSeconds; }
    double seconds() const;
    bool isValid() const { return m_microSeconds != 0; }
    int size() const { return TimestampBytes; }

    bool operator==(const Timestamp& other) const { return m_microSeconds == other.m_microSeconds; }
    bool operator!=(const Timestamp& other) const { return !(*this == other); }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    // The same forms straight from and to bytes (see Header::readBytes).
    void readFrom(ByteReader& in);
    void writeTo(ByteWriter& out) const;

private:
    quint64 m_microSeconds = 0;
};

} // namespace kelnetqt
