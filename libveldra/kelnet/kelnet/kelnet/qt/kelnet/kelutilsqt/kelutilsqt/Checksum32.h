#pragma once

#include <kelutilsqt/kelutilsqt_export.h>

#include <QByteArray>

namespace kelnetqt {

// The standard CRC-32 (CRC-32/ISO-HDLC, as zlib and Ethernet compute it):
// reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final inversion;
// "123456789" gives 0xCBF43926. Adding pieces one after the other gives the
// CRC of the pieces joined.
//
// The value is the contract; the bytes are consumed sixteen at a time
// through tables built by the compiler (slicing by 16), the rest eight and
// four at a time, then single bytes. Long inputs on x86-64 processors with
// carry-less multiplication are folded 64 bytes at a time instead.
class KELUTILSQT_EXPORT Checksum32
{
public:
    static constexpr quint32 Polynomial = 0xEDB88320u;
    static constexpr int LineSize = 256;

    Checksum32() = default;

    // Continues the CRC over `data`.
    void add(const QByteArray& data) { add(data.constData(), data.size()); }
    void add(const char* data, qsizetype size);
    // The CRC of everything added: the register inverted.
    quint32 value() const { return ~m_crc; }
    void reset() { m_crc = 0xFFFFFFFFu; }

    // The first four tables, for callers that compute four bytes per step
    // themselves. Table 0 is the byte table of the polynomial; entry i of
    // table k is entry i of table k-1 shifted right by 8 and XORed with the
    // table-0 entry of its low byte.
    static const quint32 (&s_Crc32Lookup)[4][LineSize];

private:
    quint32 m_crc = 0xFFFFFFFFu;
};

} // namespace kelnetqt
