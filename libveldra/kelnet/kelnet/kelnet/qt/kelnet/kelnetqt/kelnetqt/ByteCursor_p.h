#pragma once

#include <QtGlobal>

#include <cstring>

namespace kelnetqt {

// Reads the header's little-endian fields straight from bytes, with the rules
// of a protocol data stream: a field that the bytes do not hold whole reads as
// zero, takes what was left, and the reader stays failed from then on.
class ByteReader
{
public:
    ByteReader(const char* data, qsizetype size)
        : m_p(reinterpret_cast<const uchar*>(data))
        , m_end(m_p + size)
    {
    }

    bool ok() const { return m_ok; }
    qsizetype consumed(const char* data) const { return reinterpret_cast<const char*>(m_p) - data; }

    quint8 byte()
    {
        if (m_p < m_end)
            return *m_p++;
        m_ok = false;
        return 0;
    }

    quint16 word()
    {
        if (m_end - m_p >= 2) {
            const quint16 value = quint16(m_p[0] | (m_p[1] << 8));
            m_p += 2;
            return value;
        }
        m_p = m_end;
        m_ok = false;
        return 0;
    }

private:
    const uchar* m_p;
    const uchar* m_end;
    bool m_ok = true;
};

// Writes the header's little-endian fields into a buffer the caller sized.
class ByteWriter
{
public:
    explicit ByteWriter(char* out)
        : m_out(reinterpret_cast<uchar*>(out))
        , m_start(m_out)
    {
    }

    void byte(quint8 value) { *m_out++ = value; }
    void word(quint16 value)
    {
        m_out[0] = uchar(value & 0xFF);
        m_out[1] = uchar(value >> 8);
        m_out += 2;
    }
    int written() const { return int(m_out - m_start); }

private:
    uchar* m_out;
    uchar* m_start;
};

} // namespace kelnetqt
