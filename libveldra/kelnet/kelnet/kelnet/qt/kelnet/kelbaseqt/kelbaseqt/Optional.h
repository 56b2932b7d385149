#pragma once

#include <kelbaseqt/Helpers.h>
#include <kelbaseqt/Serializable.h>

#include <QDataStream>

namespace kelnetqt {

// An optional field of a record: a presence flag (false when constructed)
// and a value (default-constructed when constructed).
// - binary: the presence flag as a bool byte, then the value only when
//   present. Reading a non-zero flag reads a fresh value and makes the
//   optional present; a zero flag reads nothing further and makes the
//   optional absent with a default value, also when it held a value before.
//   True when the stream is still Ok.
// - JSON: null when absent (so JsonHelper::toJson(object, key, ...) leaves
//   the key out), else the value's JSON. Reading first resets the optional;
//   null or undefined leave it absent, anything else is read into a fresh
//   value and makes it present.
// - text: empty when absent, else the value's text.
// T is a scalar or a Serializable (see Helpers.h).
template <typename T>
class Optional : public Serializable
{
public:
    using Serializable::fromBinary;
    using Serializable::toBinary;
    using value_type = T;

    Optional() = default;
    // A present optional holding `value`.
    explicit Optional(const T& value)
        : m_present(true)
        , m_value(value)
    {
    }

    bool isPresent() const { return m_present; }
    void setPresent(bool present) { m_present = present; }

    const T& value() const { return m_value; }
    T& editValue() { return m_value; }
    // Sets the value and makes the optional present.
    void setValue(const T& value)
    {
        m_value = value;
        m_present = true;
    }
    // Absent, with a default value.
    void reset()
    {
        m_present = false;
        m_value = T{};
    }

    // Equal when both are absent, or both present with equal values.
    bool operator==(const Optional& other) const
    {
        if (m_present != other.m_present)
            return false;
        return !m_present || m_value == other.m_value;
    }
    bool operator!=(const Optional& other) const { return !(*this == other); }

    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override
    {
        BinaryHelper::toBinary(stream, m_present, versions);
        if (m_present)
            BinaryHelper::toBinary(stream, m_value, versions);
    }

    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override
    {
        bool present = false;
        BinaryHelper::fromBinary(stream, present, versions);
        if (present) {
            T value{};
            BinaryHelper::fromBinary(stream, value, versions);
            m_value = value;
            m_present = true;
        } else {
            // A zero presence byte means the value is absent, whatever was held before.
            reset();
        }
        return check(stream);
    }

    QJsonValue toJson() const override
    {
        if (!m_present)
            return QJsonValue(QJsonValue::Null);
        return JsonHelper::toJson(m_value);
    }

    bool fromJson(const QJsonValue& value) override
    {
        reset();
        if (value.isNull() || value.isUndefined())
            return true;
        m_value = JsonHelper::fromJson<T>(value);
        m_present = true;
        return true;
    }

    QString toString() const override
    {
        if (!m_present)
            return QString();
        return StringHelper::toString(m_value);
    }

private:
    bool m_present = false;
    T m_value{};
};

} // namespace kelnetqt
