#pragma once

#include <kelbaseqt/Serializable.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// The two bytes that name a message: its family id and its message id within
// the family. (0xFF, 0xFF) is reserved for the family definitions of packet logs.
class KELNETQT_EXPORT Identifier : public Serializable
{
public:
    static constexpr int Size = 2;

    Identifier(quint8 family = 0, quint8 message = 0);

    quint8 family() const { return m_family; }
    quint8 message() const { return m_message; }

    bool operator==(const Identifier& other) const
    {
        return m_family == other.m_family && m_message == other.m_message;
    }
    bool operator!=(const Identifier& other) const { return !(*this == other); }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    // "(0xff, 0x02)"
    QString toString() const override;

private:
    quint8 m_family = 0;
    quint8 m_message = 0;
};

} // namespace kelnetqt
