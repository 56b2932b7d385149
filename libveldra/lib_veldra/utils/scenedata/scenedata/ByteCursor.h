#pragma once

// Little-endian field access at a cursor in a byte array, for the binary
// records of the scene files. Used inside the library only.

#include <QByteArray>
#include <QtEndian>

#include <type_traits>

namespace korv::detail {

/// Reads fields in order from `data` at `offset`, advancing it. Never reads
/// past the end of the array: the first field that does not fit stops the
/// reading (`ok` turns false), leaving that field and all later ones as they
/// were and the offset after the last field read.
class ByteReader
{
public:
    ByteReader(const QByteArray& data, quint64& offset) : m_data(data), m_offset(offset) {}

    bool ok() const { return m_ok; }

    template <typename T>
    void operator()(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (take(sizeof(T)))
            value = qFromLittleEndian<T>(m_data.constData() + m_offset - sizeof(T));
    }

    template <typename T, size_t N>
    void operator()(T (&values)[N])
    {
        for (T& value : values)
            (*this)(value);
    }

private:
    bool take(size_t count)
    {
        const quint64 size = quint64(m_data.size());
        if (!m_ok || m_offset > size || size - m_offset < count) {
            m_ok = false;
            return false;
        }
        m_offset += count;
        return true;
    }

    const QByteArray& m_data;
    quint64& m_offset;
    bool m_ok = true;
};

/// Stores fields in order into `data` at `offset`, advancing it. Never writes
/// past the end of the array (it does not grow it): a field that does not fit
/// stops the writing and `ok` turns false.
class ByteWriter
{
public:
    ByteWriter(QByteArray& data, quint64& offset) : m_data(data), m_offset(offset) {}

    bool ok() const { return m_ok; }

    template <typename T>
    void operator()(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (char* at = take(sizeof(T)))
            qToLittleEndian<T>(value, at);
    }

    template <typename T, size_t N>
    void operator()(const T (&values)[N])
    {
        for (const T& value : values)
            (*this)(value);
    }

private:
    char* take(size_t count)
    {
        const quint64 size = quint64(m_data.size());
        if (!m_ok || m_offset > size || size - m_offset < count) {
            m_ok = false;
            return nullptr;
        }
        char* at = m_data.data() + m_offset;
        m_offset += count;
        return at;
    }

    QByteArray& m_data;
    quint64& m_offset;
    bool m_ok = true;
};

} // namespace korv::detail
