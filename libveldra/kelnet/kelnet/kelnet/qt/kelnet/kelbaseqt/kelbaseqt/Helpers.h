#pragma once

#include <kelbaseqt/Serializable.h>
#include <kelbaseqt/kelbaseqt_export.h>

#include <QDataStream>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <type_traits>

namespace kelnetqt {

class SerializationVersion;
template <typename T>
class Optional;

// How a field of any type is encoded
// ==================================
//
// The three helper classes take every field type a record can hold through
// one call each, so generated code writes every field the same way:
//
//   binary  BinaryHelper::toBinary(stream, field, versions);
//           BinaryHelper::fromBinary(stream, field, versions);   // -> bool
//   JSON    JsonHelper::toJson(object, "key", JsonHelper::toJson(field));
//           JsonHelper::fromJson(object, "key", field);          // record member rule
//           field = JsonHelper::fromJson<T>(jsonValue);          // one value
//   text    StringHelper::toString(field)                        // -> QString
//
// A field type is either
// - a scalar: qint8, quint8, qint16, quint16, qint32, quint32, qint64,
//   quint64, float, double, bool, char (and QString for JSON and text only;
//   text travels in binary as kelnetqt::String<N>), encoded as the helpers
//   describe below; or
// - a Serializable (String<N>, Vector, Array, Optional, any generated record,
//   enum or bitfield class): the helpers call its own virtual operations.
//
// `isScalar<T>` and `isSerializable<T>` tell the two kinds apart; any other
// type is refused at compile time.

template <typename T>
inline constexpr bool isSerializable = std::is_base_of_v<Serializable, T>;

template <typename T>
inline constexpr bool isScalar =
    std::is_same_v<T, qint8> || std::is_same_v<T, quint8> || std::is_same_v<T, qint16>
    || std::is_same_v<T, quint16> || std::is_same_v<T, qint32> || std::is_same_v<T, quint32>
    || std::is_same_v<T, qint64> || std::is_same_v<T, quint64> || std::is_same_v<T, float>
    || std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, char>;

template <typename T>
struct IsOptional : std::false_type
{
};
template <typename T>
struct IsOptional<Optional<T>> : std::true_type
{
};

// Binary forms. Integers at their own width, two's complement; float 4 bytes
// and double 8 bytes IEEE 754 (written bit for bit, whatever the stream's
// floating-point precision); bool 1 byte (0 or 1; any non-zero byte reads as
// true); char 1 byte. The stream must be prepared with
// Serializable::prepareStream (little-endian).
class KELBASEQT_EXPORT BinaryHelper
{
public:
    // Writes `value`. A Serializable writes itself with `versions`; scalars
    // ignore `versions`.
    template <typename T>
    static void toBinary(QDataStream& stream, const T& value, const SerializationVersion* versions)
    {
        if constexpr (isSerializable<T>) {
            value.toBinary(stream, versions);
        } else {
            static_assert(isScalar<T>, "BinaryHelper: not a scalar and not a kelnetqt::Serializable");
            writeScalar(stream, value);
        }
    }

    // Reads into `value`; true when the stream is still Ok afterwards. On a
    // stream that has run out a scalar reads as zero.
    template <typename T>
    static bool fromBinary(QDataStream& stream, T& value, const SerializationVersion* versions)
    {
        if constexpr (isSerializable<T>) {
            value.fromBinary(stream, versions);
        } else {
            static_assert(isScalar<T>, "BinaryHelper: not a scalar and not a kelnetqt::Serializable");
            readScalar(stream, value);
        }
        return stream.status() == QDataStream::Ok;
    }

    // Scalars whose binary form is the bytes they hold in memory on a
    // little-endian host: every scalar but bool (whose byte is normalised).
    template <typename T>
    static constexpr bool isBlockScalar = isScalar<T> && !std::is_same_v<T, bool>;

    // Writes `count` scalars in one block: the same bytes as writing each one.
    template <typename T>
    static void toBinary(QDataStream& stream, const T* values, qsizetype count)
    {
        if constexpr (isBlockScalar<T> && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            if (stream.byteOrder() == QDataStream::LittleEndian) {
                writeBlock(stream, values, count * qsizetype(sizeof(T)));
                return;
            }
        }
        for (qsizetype i = 0; i < count; ++i)
            toBinary(stream, values[i], nullptr);
    }

    // Reads `count` scalars in one block, with the result of reading each one:
    // the elements read whole take their values, every later element reads as
    // zero, and a stream that ran out is left past its end. True when the
    // stream is still Ok.
    template <typename T>
    static bool fromBinary(QDataStream& stream, T* values, qsizetype count)
    {
        if constexpr (isBlockScalar<T> && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            if (stream.byteOrder() == QDataStream::LittleEndian) {
                readBlock(stream, values, qsizetype(sizeof(T)), count);
                return stream.status() == QDataStream::Ok;
            }
        }
        for (qsizetype i = 0; i < count; ++i)
            fromBinary(stream, values[i], nullptr);
        return stream.status() == QDataStream::Ok;
    }

    // Writes the count min(size, maximum) in the width the maximum asks for
    // (1 byte up to 255, 2 bytes up to 65535, else 4 bytes) and returns it;
    // the caller then writes exactly that many items.
    static quint32 writeSize(QDataStream& stream, quint32 size, quint32 maximum);
    // Reads a count in the width the maximum asks for and returns
    // min(count, maximum). The items beyond the maximum stay in the stream.
    // A read past the end gives 0.
    static quint32 readSize(QDataStream& stream, quint32 maximum);
    // The count width in bytes for a maximum: 1, 2 or 4.
    static int sizeWidth(quint32 maximum);

private:
    static void writeBlock(QDataStream& stream, const void* data, qsizetype bytes);
    // Reads count elements of elementSize bytes; zeros every element from the
    // first one that was not read whole.
    static void readBlock(QDataStream& stream, void* data, qsizetype elementSize, qsizetype count);

    static void writeScalar(QDataStream& stream, qint8 value);
    static void writeScalar(QDataStream& stream, quint8 value);
    static void writeScalar(QDataStream& stream, qint16 value);
    static void writeScalar(QDataStream& stream, quint16 value);
    static void writeScalar(QDataStream& stream, qint32 value);
    static void writeScalar(QDataStream& stream, quint32 value);
    static void writeScalar(QDataStream& stream, qint64 value);
    static void writeScalar(QDataStream& stream, quint64 value);
    static void writeScalar(QDataStream& stream, float value);
    static void writeScalar(QDataStream& stream, double value);
    static void writeScalar(QDataStream& stream, bool value);
    static void writeScalar(QDataStream& stream, char value);

    static void readScalar(QDataStream& stream, qint8& value);
    static void readScalar(QDataStream& stream, quint8& value);
    static void readScalar(QDataStream& stream, qint16& value);
    static void readScalar(QDataStream& stream, quint16& value);
    static void readScalar(QDataStream& stream, qint32& value);
    static void readScalar(QDataStream& stream, quint32& value);
    static void readScalar(QDataStream& stream, qint64& value);
    static void readScalar(QDataStream& stream, quint64& value);
    static void readScalar(QDataStream& stream, float& value);
    static void readScalar(QDataStream& stream, double& value);
    static void readScalar(QDataStream& stream, bool& value);
    static void readScalar(QDataStream& stream, char& value);
};

// JSON forms.
//
// Written: integers as numbers, except that uint32 and uint64 are written as
// the signed number with the same bits (4294967295 is written as -1); float
// widened to double; bool true/false; char a one-character string; QString a
// string.
//
// Read (never fails, wrong kinds read as the default):
// - 8, 16 and 32-bit integers: only a JSON number that is a whole number
//   within the signed 32-bit range counts (else 0); it is then cut to the
//   field's width (uint8 from 300 is 44; uint32 from -1 is 4294967295).
// - 64-bit integers, float, double: the number taken as a double (so 64-bit
//   integers are exact up to 2^53), truncated toward zero and, for integers,
//   held within the type's range. A uint64 from a negative number takes the
//   bits of the signed value (-1 reads as 2^64 - 1).
// - bool: a JSON boolean, else false. char: the first character of a string
//   when its code is at most 255, else 0. QString: a string, else empty.
class KELBASEQT_EXPORT JsonHelper
{
public:
    // The JSON form of a scalar, or the value's own toJson() for a Serializable.
    template <typename T>
    static QJsonValue toJson(const T& value)
    {
        if constexpr (isSerializable<T>) {
            return value.toJson();
        } else {
            static_assert(isScalar<T> || std::is_same_v<T, QString>,
                          "JsonHelper: not a scalar and not a kelnetqt::Serializable");
            return scalarToJson(value);
        }
    }

    // A fresh value read from `json`. A Serializable starts as a
    // default-constructed T and reads `json` unless it is JSON null (so a
    // null gives the starting value).
    template <typename T>
    static T fromJson(const QJsonValue& json)
    {
        T result{};
        if constexpr (isSerializable<T>) {
            if (!json.isNull())
                result.fromJson(json);
        } else {
            static_assert(isScalar<T> || std::is_same_v<T, QString>,
                          "JsonHelper: not a scalar and not a kelnetqt::Serializable");
            scalarFromJson(json, result);
        }
        return result;
    }

    // Inserts `value` under `key` unless it is JSON null (an absent optional
    // leaves its key out). Anything else goes to QJsonObject::insert, which
    // removes the key for an undefined value.
    static void toJson(QJsonObject& object, const QString& key, const QJsonValue& value);

    // Reads the member `key` of a record's JSON object into `field`:
    // - an Optional: a missing key leaves the field as it is; null makes it
    //   absent; anything else makes it present with the value read;
    // - anything else: field = fromJson<T>(member) (a missing member counts as
    //   undefined, a null member resets the field to its starting value).
    template <typename T>
    static void fromJson(const QJsonObject& object, const QString& key, T& field)
    {
        if constexpr (IsOptional<T>::value) {
            const auto it = object.constFind(key);
            if (it != object.constEnd())
                field.fromJson(it.value());
        } else {
            field = fromJson<T>(object.value(key));
        }
    }

private:
    static QJsonValue scalarToJson(qint8 value);
    static QJsonValue scalarToJson(quint8 value);
    static QJsonValue scalarToJson(qint16 value);
    static QJsonValue scalarToJson(quint16 value);
    static QJsonValue scalarToJson(qint32 value);
    static QJsonValue scalarToJson(quint32 value);
    static QJsonValue scalarToJson(qint64 value);
    static QJsonValue scalarToJson(quint64 value);
    static QJsonValue scalarToJson(float value);
    static QJsonValue scalarToJson(double value);
    static QJsonValue scalarToJson(bool value);
    static QJsonValue scalarToJson(char value);
    static QJsonValue scalarToJson(const QString& value);

    static void scalarFromJson(const QJsonValue& json, qint8& value);
    static void scalarFromJson(const QJsonValue& json, quint8& value);
    static void scalarFromJson(const QJsonValue& json, qint16& value);
    static void scalarFromJson(const QJsonValue& json, quint16& value);
    static void scalarFromJson(const QJsonValue& json, qint32& value);
    static void scalarFromJson(const QJsonValue& json, quint32& value);
    static void scalarFromJson(const QJsonValue& json, qint64& value);
    static void scalarFromJson(const QJsonValue& json, quint64& value);
    static void scalarFromJson(const QJsonValue& json, float& value);
    static void scalarFromJson(const QJsonValue& json, double& value);
    static void scalarFromJson(const QJsonValue& json, bool& value);
    static void scalarFromJson(const QJsonValue& json, char& value);
    static void scalarFromJson(const QJsonValue& json, QString& value);
};

// Text forms: integers in decimal (no grouping), float and double in fixed
// notation with 6 decimals (0.1f gives "0.100000"), bool "true"/"false",
// char the character itself, QString unchanged; a Serializable gives its own
// toString().
class KELBASEQT_EXPORT StringHelper
{
public:
    template <typename T>
    static QString toString(const T& value)
    {
        if constexpr (isSerializable<T>) {
            return value.toString();
        } else {
            static_assert(isScalar<T> || std::is_same_v<T, QString>,
                          "StringHelper: not a scalar and not a kelnetqt::Serializable");
            return scalarToString(value);
        }
    }

private:
    static QString scalarToString(qint8 value);
    static QString scalarToString(quint8 value);
    static QString scalarToString(qint16 value);
    static QString scalarToString(quint16 value);
    static QString scalarToString(qint32 value);
    static QString scalarToString(quint32 value);
    static QString scalarToString(qint64 value);
    static QString scalarToString(quint64 value);
    static QString scalarToString(float value);
    static QString scalarToString(double value);
    static QString scalarToString(bool value);
    static QString scalarToString(char value);
    static QString scalarToString(const QString& value);
};

} // namespace kelnetqt
