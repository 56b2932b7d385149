#include "Checksum16.h"

#include <array>

namespace kelnetqt {

namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        table[i] = quint16(crc);
    }
    return table;
}

constexpr std::array<quint16, 256> table = makeTable();

} // namespace

void Checksum16::add(const QByteArray& data)
{
    quint16 crc = m_crc;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const auto* end = bytes + data.size();
    for (; bytes != end; ++bytes)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ *bytes) & 0xFF]);
    m_crc = crc;
}

} // namespace kelnetqt
