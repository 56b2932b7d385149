#include "Checksum32.h"

namespace kelnetqt {

namespace {

struct Tables
{
    quint32 t[4][Checksum32::LineSize];
};

constexpr Tables makeTables()
{
    Tables tables{};
    for (quint32 i = 0; i < quint32(Checksum32::LineSize); ++i) {
        quint32 crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? ((crc >> 1) ^ Checksum32::Polynomial) : (crc >> 1);
        tables.t[0][i] = crc;
    }
    for (int k = 1; k < 4; ++k) {
        for (int i = 0; i < Checksum32::LineSize; ++i) {
            const quint32 previous = tables.t[k - 1][i];
            tables.t[k][i] = (previous >> 8) ^ tables.t[0][previous & 0xFF];
        }
    }
    return tables;
}

// Built by the compiler, so the tables are ready before any code of the
// process runs.
constexpr Tables tables = makeTables();

} // namespace

const quint32 (&Checksum32::s_Crc32Lookup)[4][Checksum32::LineSize] = tables.t;

void Checksum32::add(const QByteArray& data)
{
    quint32 crc = m_crc;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    qsizetype length = data.size();
    const auto& t = tables.t;
    while (length >= 4) {
        crc ^= quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        crc = t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
        p += 4;
        length -= 4;
    }
    while (length-- > 0)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    m_crc = crc;
}

} // namespace kelnetqt
