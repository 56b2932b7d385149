#include "Serializable.h"
#include "SerializationVersion.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace kelnetqt {

SerializationVersion::~SerializationVersion() = default;

Serializable::~Serializable() = default;

void Serializable::toBinary(QDataStream&, const SerializationVersion*) const
{
}

bool Serializable::fromBinary(QDataStream&, const SerializationVersion*)
{
    return true;
}

QJsonValue Serializable::toJson() const
{
    return QJsonValue(QJsonValue::Null);
}

bool Serializable::fromJson(const QJsonValue&)
{
    return true;
}

QString Serializable::toString() const
{
    return QStringLiteral("Serializable");
}

QByteArray Serializable::toBinary(const SerializationVersion* versions) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    prepareStream(stream);
    toBinary(stream, versions);
    return bytes;
}

bool Serializable::fromBinary(const QByteArray& data, const SerializationVersion* versions)
{
    QDataStream stream(data);
    prepareStream(stream);
    return fromBinary(stream, versions);
}

bool Serializable::operator<(const Serializable& other) const
{
    return compareBinary(toBinary(nullptr), other.toBinary(nullptr)) < 0;
}

bool Serializable::operator>(const Serializable& other) const
{
    return compareBinary(toBinary(nullptr), other.toBinary(nullptr)) > 0;
}

void Serializable::prepareStream(QDataStream& stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setVersion(QDataStream::Qt_4_5);
}

int Serializable::compareBinary(const QByteArray& left, const QByteArray& right)
{
    const auto* l = reinterpret_cast<const unsigned char*>(left.constData());
    const auto* r = reinterpret_cast<const unsigned char*>(right.constData());
    const auto common = std::min(left.size(), right.size());
    const auto mismatch = std::mismatch(l, l + common, r);
    if (mismatch.first != l + common)
        return *mismatch.first < *mismatch.second ? -1 : 1;
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

bool Serializable::check(const QDataStream& stream)
{
    return stream.status() == QDataStream::Ok;
}

} // namespace kelnetqt
