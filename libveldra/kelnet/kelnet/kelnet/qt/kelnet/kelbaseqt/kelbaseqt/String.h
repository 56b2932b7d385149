#pragma once

#include <kelbaseqt/Serializable.h>
#include <kelbaseqt/kelbaseqt_export.h>

#include <QString>

namespace kelnetqt {

// A text with a bound on its binary form.
//
// The text in memory is never cut; only the binary form is: it is the UTF-8
// bytes of the text, cut between characters so that it takes at most
// maxSize() bytes, preceded by a byte count of 1, 2 or 4 bytes (by the bound:
// up to 255, up to 65535, above). An unpaired surrogate is written as "?".
// JSON: a string (a non-string reads as the empty text). Text: the text itself.
class KELBASEQT_EXPORT StringBase : public Serializable
{
public:
    using Serializable::fromBinary;
    using Serializable::toBinary;

    explicit StringBase(quint32 maxSize, const QString& value = QString());
    StringBase(const StringBase& other) = default;
    // Copies the other's text only; this string's bound stays.
    StringBase& operator=(const StringBase& other);
    StringBase& operator=(const QString& value);
    ~StringBase() override;

    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }
    operator QString() const { return m_value; }

    // The number of UTF-16 code units of the text (not its byte count).
    quint32 size() const { return quint32(m_value.size()); }
    quint32 maxSize() const { return m_maxSize; }

    // Texts are compared; bounds are not.
    bool operator==(const StringBase& other) const { return m_value == other.m_value; }
    bool operator!=(const StringBase& other) const { return m_value != other.m_value; }
    bool operator==(const QString& other) const { return m_value == other; }
    bool operator!=(const QString& other) const { return m_value != other; }

    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    QJsonValue toJson() const override;
    bool fromJson(const QJsonValue& value) override;
    QString toString() const override;

    // The UTF-8 bytes of `text`, cut between characters to at most `maxBytes`.
    static QByteArray boundedUtf8(const QString& text, quint32 maxBytes);

private:
    QString m_value;
    quint32 m_maxSize;
};

inline bool operator==(const QString& left, const StringBase& right) { return right == left; }
inline bool operator!=(const QString& left, const StringBase& right) { return right != left; }

// The string field of a record, with the bound N of its definition.
template <quint32 N>
class String : public StringBase
{
public:
    static constexpr quint32 MaxSize = N;

    String(const QString& value = QString()) // NOLINT: a text converts implicitly
        : StringBase(N, value)
    {
    }
    String(const String& other)
        : StringBase(N, other.value())
    {
    }
    String& operator=(const String& other)
    {
        setValue(other.value());
        return *this;
    }
    String& operator=(const QString& value)
    {
        setValue(value);
        return *this;
    }
};

} // namespace kelnetqt
