#pragma once

#include <kelutilsqt/kelutilsqt_export.h>

#include <QByteArray>

namespace kelnetqt {

// CRC-16/CCITT-FALSE (CRC-16/IBM-3740): polynomial 0x1021, initial value
// 0xFFFF, no reflection, no final XOR; "123456789" gives 0x29B1. Adding
// pieces one after the other gives the CRC of the pieces joined.
//
// The value is the contract; the bytes are consumed sixteen at a time
// through tables built by the compiler (slicing by 16), the rest eight,
// four (and two) at a time, then single bytes.
class KELUTILSQT_EXPORT Checksum16
{
public:
    Checksum16() = default;

    // Continues the CRC over `data`.
    void add(const QByteArray& data) { add(data.constData(), data.size()); }
    void add(const char* data, qsizetype size);
    // The register as it stands (no final inversion).
    quint16 value() const { return m_crc; }
    void reset() { m_crc = 0xFFFF; }

private:
    quint16 m_crc = 0xFFFF;
};

} // namespace kelnetqt
