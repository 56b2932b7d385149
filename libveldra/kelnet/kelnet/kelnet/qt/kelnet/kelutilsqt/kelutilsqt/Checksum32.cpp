#include "Checksum32.h"

#include <cstring>

namespace kelnetqt {

namespace {

constexpr int Slices = 16;

struct Tables
{
    quint32 t[Slices][Checksum32::LineSize];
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
    for (int k = 1; k < Slices; ++k) {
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

// The first four tables on their own, as callers of s_Crc32Lookup see them.
struct FourTables
{
    quint32 t[4][Checksum32::LineSize];
};

constexpr FourTables makeFourTables()
{
    FourTables four{};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < Checksum32::LineSize; ++i)
            four.t[k][i] = tables.t[k][i];
    }
    return four;
}

constexpr FourTables fourTables = makeFourTables();

inline quint32 littleEndianWord(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

} // namespace

const quint32 (&Checksum32::s_Crc32Lookup)[4][Checksum32::LineSize] = fourTables.t;

void Checksum32::add(const char* data, qsizetype size)
{
    quint32 crc = m_crc;
    const auto* p = reinterpret_cast<const uchar*>(data);
    const auto& t = tables.t;
    while (size >= Slices) {
        const quint32 a = littleEndianWord(p) ^ crc;
        const quint32 b = littleEndianWord(p + 4);
        const quint32 c = littleEndianWord(p + 8);
        const quint32 d = littleEndianWord(p + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]
            ^ t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24]
            ^ t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24]
            ^ t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += Slices;
        size -= Slices;
    }
    for (; size > 0; --size)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    m_crc = crc;
}

} // namespace kelnetqt
