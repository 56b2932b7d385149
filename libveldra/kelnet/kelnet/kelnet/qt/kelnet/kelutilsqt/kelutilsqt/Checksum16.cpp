#include "Checksum16.h"

#include <array>

namespace kelnetqt {

namespace {

constexpr int Crc16Slices = 16;

// Table 0 is the byte table of the polynomial: the register after one byte i
// from a zero register. Entry i of table k is the register after byte i
// followed by k zero bytes.
constexpr std::array<std::array<quint16, 256>, Crc16Slices> makeCrc16Tables()
{
    std::array<std::array<quint16, 256>, Crc16Slices> tables{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        tables[0][i] = quint16(crc);
    }
    for (int k = 1; k < Crc16Slices; ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            const quint16 previous = tables[k - 1][i];
            tables[k][i] = quint16((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}

constexpr auto crc16Tables = makeCrc16Tables();

} // namespace

void Checksum16::add(const char* data, qsizetype size)
{
    unsigned crc = m_crc;
    const auto* p = reinterpret_cast<const uchar*>(data);
    const auto& t = crc16Tables;
    // The register's two bytes meet the first two bytes of each block; every
    // byte then reaches the end of the block through its own table.
    while (size >= Crc16Slices) {
        crc = t[15][(crc >> 8) ^ p[0]] ^ t[14][(crc & 0xFF) ^ p[1]] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]]
            ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]]
            ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
        p += Crc16Slices;
        size -= Crc16Slices;
    }
    // The tail of a short frame: eight, four and two bytes at a time.
    if (size >= 8) {
        crc = t[7][(crc >> 8) ^ p[0]] ^ t[6][(crc & 0xFF) ^ p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]]
            ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        size -= 8;
    }
    if (size >= 4) {
        crc = t[3][(crc >> 8) ^ p[0]] ^ t[2][(crc & 0xFF) ^ p[1]] ^ t[1][p[2]] ^ t[0][p[3]];
        p += 4;
        size -= 4;
    }
    if (size >= 2) {
        crc = t[1][(crc >> 8) ^ p[0]] ^ t[0][(crc & 0xFF) ^ p[1]];
        p += 2;
        size -= 2;
    }
    if (size > 0)
        crc = ((crc << 8) & 0xFFFF) ^ t[0][(crc >> 8) ^ *p];
    m_crc = quint16(crc);
}

} // namespace kelnetqt
