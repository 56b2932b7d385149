#pragma once

#include <kelbaseqt/Helpers.h>
#include <kelbaseqt/Serializable.h>

#include <QDataStream>
#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace kelnetqt {

// A list field of a record with at most N elements in its binary form.
//
// It is a QList<T>: size, element access, iteration, append and resize are
// the list's own. The list in memory may hold more than N elements; only the
// binary form is cut.
// - binary: the count min(size, N) in the width N asks for (see
//   BinaryHelper::writeSize), then that many elements. Reading resizes the
//   list to the count read (clamped to N; elements already present are read
//   in place) and reads every element; true when the stream is still Ok.
//   Scalars other than bool travel in one block (BinaryHelper).
// - JSON: an array of all elements (also those beyond N); reading replaces
//   the list by all entries of the array (a non-array reads as empty), each a
//   default element that reads the entry unless it is null.
// - text: the element texts joined by "\n".
// T is a scalar or a Serializable (see Helpers.h); it is never a Vector or an
// Array.
template <typename T, quint32 N>
class Vector : public Serializable, public QList<T>
{
public:
    using Serializable::fromBinary;
    using Serializable::toBinary;
    static constexpr quint32 MaxSize = N;

    Vector() = default;
    Vector(std::initializer_list<T> values)
        : QList<T>(values)
    {
    }
    Vector(const QList<T>& values) // NOLINT: a list converts implicitly
        : QList<T>(values)
    {
    }

    // Equal sizes, then: scalars compare their stored bytes (the same NaN
    // equals itself, 0.0 differs from -0.0); other elements compare with
    // their own operator==, one by one, also when both vectors share their
    // storage (a record holding a NaN differs from itself). The ordering is
    // Serializable's (by the binary forms), not the list's.
    bool operator==(const Vector& other) const
    {
        const qsizetype count = this->size();
        if (count != other.size())
            return false;
        if (count == 0)
            return true;
        if constexpr (isScalar<T>) {
            return std::memcmp(this->constData(), other.constData(), size_t(count) * sizeof(T)) == 0;
        } else {
            return std::equal(this->cbegin(), this->cend(), other.cbegin());
        }
    }
    bool operator!=(const Vector& other) const { return !(*this == other); }
    bool operator<(const Vector& other) const { return Serializable::operator<(other); }
    bool operator>(const Vector& other) const { return Serializable::operator>(other); }

    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override
    {
        const quint32 n = BinaryHelper::writeSize(stream, quint32(qMin<qsizetype>(this->size(), 0xFFFFFFFF)), N);
        if constexpr (isScalar<T>) {
            BinaryHelper::toBinary(stream, this->constData(), qsizetype(n));
        } else {
            for (quint32 i = 0; i < n; ++i)
                BinaryHelper::toBinary(stream, this->at(qsizetype(i)), versions);
        }
    }

    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override
    {
        const quint32 n = BinaryHelper::readSize(stream, N);
        this->resize(qsizetype(n));
        if constexpr (isScalar<T>) {
            if (n > 0)
                BinaryHelper::fromBinary(stream, this->data(), qsizetype(n));
        } else {
            for (quint32 i = 0; i < n; ++i)
                BinaryHelper::fromBinary(stream, (*this)[qsizetype(i)], versions);
        }
        return check(stream);
    }

    QJsonValue toJson() const override
    {
        QJsonArray array;
        for (const T& element : *this)
            array.append(JsonHelper::toJson(element));
        return array;
    }

    bool fromJson(const QJsonValue& value) override
    {
        this->clear();
        const QJsonArray array = value.toArray();
        this->reserve(array.size());
        for (const QJsonValue& entry : array)
            this->append(JsonHelper::fromJson<T>(entry));
        return true;
    }

    QString toString() const override
    {
        QStringList texts;
        texts.reserve(this->size());
        for (const T& element : *this)
            texts.append(StringHelper::toString(element));
        return texts.join(QLatin1Char('\n'));
    }
};

} // namespace kelnetqt
