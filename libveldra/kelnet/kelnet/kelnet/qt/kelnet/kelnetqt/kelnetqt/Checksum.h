#pragma once

#include <kelbaseqt/Serializable.h>
#include <kelnetqt/kelnetqt_export.h>
#include <kelutilsqt/Checksum16.h>

namespace kelnetqt {

// The CRC trailer of a packet frame: the CRC computed over the frame's
// unescaped header and messages, and the value read from a received trailer.
class KELNETQT_EXPORT Checksum : public Serializable
{
public:
    static constexpr int ChecksumSize = 2;

    Checksum() = default;

    void add(const QByteArray& bytes) { m_crc.add(bytes); }
    void add(const char* bytes, qsizetype size) { m_crc.add(bytes, size); }
    quint16 checksumCalc() const { return m_crc.value(); }
    quint16 checksumRead() const { return m_checksumRead; }
    bool isValid() const { return checksumCalc() == m_checksumRead; }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    // The computed CRC, least significant byte first.
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    // Reads a trailer, least significant byte first, into checksumRead.
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;

private:
    Checksum16 m_crc;
    quint16 m_checksumRead = 0;
};

} // namespace kelnetqt
