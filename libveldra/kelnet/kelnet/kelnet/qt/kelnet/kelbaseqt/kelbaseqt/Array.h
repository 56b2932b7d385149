#pragma once

#include <kelbaseqt/Helpers.h>
#include <kelbaseqt/Serializable.h>

#include <QDataStream>
#include <QJsonArray>
#include <QStringList>

#include <array>
#include <cstddef>

namespace kelnetqt {

// A fixed array field of a record: exactly N elements, held inline.
// A new array holds N value-initialised elements (scalars 0, records at
// their starting values).
// - binary: the N elements, no count; true when the stream is still Ok.
//   Scalars other than bool travel in one block (BinaryHelper).
// - JSON: an array of the N elements; reading takes entry i into element i
//   while both exist; elements beyond the JSON array keep their values.
// - text: the N element texts joined by "\n".
// T is a scalar or a Serializable (see Helpers.h); it is never a Vector or an
// Array.
template <typename T, std::size_t N>
class Array : public Serializable
{
public:
    using Serializable::fromBinary;
    using Serializable::toBinary;
    using value_type = T;
    using iterator = typename std::array<T, N>::iterator;
    using const_iterator = typename std::array<T, N>::const_iterator;

    Array() = default;
    explicit Array(const std::array<T, N>& values)
        : m_values(values)
    {
    }

    static constexpr std::size_t size() { return N; }

    T& operator[](std::size_t index) { return m_values[index]; }
    const T& operator[](std::size_t index) const { return m_values[index]; }
    // Unchecked, like QList::at: the index must be below N.
    const T& at(std::size_t index) const
    {
        Q_ASSERT(index < N);
        return m_values[index];
    }

    iterator begin() { return m_values.begin(); }
    iterator end() { return m_values.end(); }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    const_iterator cbegin() const { return m_values.cbegin(); }
    const_iterator cend() const { return m_values.cend(); }

    T* data() { return m_values.data(); }
    const T* data() const { return m_values.data(); }
    const std::array<T, N>& values() const { return m_values; }

    bool operator==(const Array& other) const { return m_values == other.m_values; }
    bool operator!=(const Array& other) const { return !(*this == other); }

    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override
    {
        if constexpr (isScalar<T>) {
            BinaryHelper::toBinary(stream, m_values.data(), qsizetype(N));
        } else {
            for (const T& element : m_values)
                BinaryHelper::toBinary(stream, element, versions);
        }
    }

    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override
    {
        if constexpr (isScalar<T>) {
            BinaryHelper::fromBinary(stream, m_values.data(), qsizetype(N));
        } else {
            for (T& element : m_values)
                BinaryHelper::fromBinary(stream, element, versions);
        }
        return check(stream);
    }

    QJsonValue toJson() const override
    {
        QJsonArray array;
        for (const T& element : m_values)
            array.append(JsonHelper::toJson(element));
        return array;
    }

    bool fromJson(const QJsonValue& value) override
    {
        const QJsonArray array = value.toArray();
        const std::size_t count = qMin<std::size_t>(std::size_t(array.size()), N);
        for (std::size_t i = 0; i < count; ++i) {
            const QJsonValue entry = array.at(qsizetype(i));
            if constexpr (isSerializable<T>)
                m_values[i].fromJson(entry);
            else
                m_values[i] = JsonHelper::fromJson<T>(entry);
        }
        return true;
    }

    QString toString() const override
    {
        QStringList texts;
        texts.reserve(qsizetype(N));
        for (const T& element : m_values)
            texts.append(StringHelper::toString(element));
        return texts.join(QLatin1Char('\n'));
    }

private:
    std::array<T, N> m_values{};
};

} // namespace kelnetqt
