#include "Checksum32.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KELUTILSQT_CRC32_FOLDING 1
#endif

namespace kelnetqt {

namespace {

constexpr int Slices = 16;
// Below this, the tables are as fast as folding.
constexpr qsizetype FoldingMinimum = 256;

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

#if defined(KELUTILSQT_CRC32_FOLDING)

// Long inputs on processors with carry-less multiplication: four 128-bit
// lanes folded 64 bytes at a time, folded into one lane, then reduced to the
// 32-bit register (Barrett reduction). The constants are powers of x modulo
// the reflected polynomial: x^(4*128+32), x^(4*128-32), x^(128+32),
// x^(128-32), x^64, and the polynomial with its Barrett quotient.
// `size` is at least 64 and a multiple of 16; takes and returns the register.
#define KELUTILSQT_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

KELUTILSQT_FOLDING_TARGET inline __m128i load(const uchar* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// lane * k (both halves), plus next.
KELUTILSQT_FOLDING_TARGET inline __m128i fold(__m128i lane, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

KELUTILSQT_FOLDING_TARGET quint32 foldCrc(quint32 crc, const uchar* p, qsizetype size)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    size -= 64;
    while (size >= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
        p += 64;
        size -= 64;
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    while (size >= 16) {
        x1 = fold(x1, k3k4, load(p));
        p += 16;
        size -= 16;
    }

    // 128 bits to 64, then to 32 + 32.
    __m128i x2b = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2b);

    // Barrett reduction to the 32-bit register.
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x2b, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return quint32(_mm_extract_epi32(x1, 1));
}

bool canFold()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

} // namespace

const quint32 (&Checksum32::s_Crc32Lookup)[4][Checksum32::LineSize] = fourTables.t;

void Checksum32::add(const char* data, qsizetype size)
{
    quint32 crc = m_crc;
    const auto* p = reinterpret_cast<const uchar*>(data);
    const auto& t = tables.t;
#if defined(KELUTILSQT_CRC32_FOLDING)
    if (size >= FoldingMinimum && canFold()) {
        const qsizetype folded = size & ~qsizetype(15);
        crc = foldCrc(crc, p, folded);
        p += folded;
        size -= folded;
    }
#endif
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
    // The tail: eight and four bytes at a time, then single bytes.
    if (size >= 8) {
        const quint32 a = littleEndianWord(p) ^ crc;
        const quint32 b = littleEndianWord(p + 4);
        crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24]
            ^ t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
        p += 8;
        size -= 8;
    }
    if (size >= 4) {
        const quint32 a = littleEndianWord(p) ^ crc;
        crc = t[3][a & 0xFF] ^ t[2][(a >> 8) & 0xFF] ^ t[1][(a >> 16) & 0xFF] ^ t[0][a >> 24];
        p += 4;
        size -= 4;
    }
    for (; size > 0; --size)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    m_crc = crc;
}

} // namespace kelnetqt
