/*
 * Converts single scalars, counts and raw blocks between C++ values and a binary stream, JSON or
 * text. The argument type selects the overload, and with it the width on the wire and the rule for
 * bad input. Binary failures show in the stream's status, as no function here returns an error.
 * JSON reads replace a value of the wrong kind with 0, false or an empty string; integers pass
 * through two shared range checks first. The block functions move memory as it stands, while the
 * scalar overloads follow the stream's byte order.
 */
#include "Helpers.h"

#include <QChar>

#include <cmath>
#include <cstring>
#include <limits>

static_assert(QDataStream::Qt_4_5 == 11, "the protocol's stream version is 11");

namespace kelnetqt {

namespace {

// 8, 16 and 32-bit integers: a whole JSON number within the signed 32-bit
// range, else 0.
qint32 wholeInt32(const QJsonValue& json)
{
    if (!json.isDouble())
        return 0;
    const double d = json.toDouble();
    // Written as a negation so that NaN, which fails both comparisons, also gives 0. The check
    // must come before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (!(d >= double(std::numeric_limits<qint32>::min()) && d <= double(std::numeric_limits<qint32>::max())))
        return 0;
    // A fraction is refused, not rounded: 2.5 gives 0 here, while the 64-bit reads truncate it to
    // 2.
    if (std::trunc(d) != d)
        return 0;
    return qint32(d);
}

// 64-bit integers: the number as a double, truncated toward zero, held within
// the signed 64-bit range (NaN reads 0).
qint64 truncatedInt64(double d)
{
    if (std::isnan(d))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The largest qint64, 2^63 - 1, has no exact double, so the upper test must exclude 2^63
    // itself. The lower bound -2^63 is exact and valid, hence the plain less-than below.
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// The largest block handed to the stream at once (a multiple of 8, so an
// element never straddles two blocks).
constexpr qsizetype MaxBlockChunk = qsizetype(1) << 30;

// For example 300 cut to quint8 is 44 (300 - 256), and 200 cut to qint8 is -56.
template <typename T>
T cutInt32(qint32 value)
{
    // Keep the low bits of the 32-bit value, as an unsigned cut does.
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<quint32>(value)));
}

} // namespace

// ---- BinaryHelper ----------------------------------------------------------

int BinaryHelper::sizeWidth(quint32 maximum)
{
    // The width follows from the maximum, not from the actual count, so writer and reader must
    // pass the same maximum. With a maximum of 300 even a count of 5 takes two bytes.
    if (maximum <= 0xFF)
        return 1;
    if (maximum <= 0xFFFF)
        return 2;
    return 4;
}

quint32 BinaryHelper::writeSize(QDataStream& stream, quint32 size, quint32 maximum)
{
    // A count above the maximum is cut to it, and the cut count is returned so the caller knows
    // how many elements were announced: 300 with a maximum of 255 writes and returns 255.
    const quint32 n = size < maximum ? size : maximum;
    switch (sizeWidth(maximum)) {
    case 1:
        stream << quint8(n);
        break;
    case 2:
        stream << quint16(n);
        break;
    default:
        stream << quint32(n);
        break;
    }
    return n;
}

quint32 BinaryHelper::readSize(QDataStream& stream, quint32 maximum)
{
    quint32 n = 0;
    switch (sizeWidth(maximum)) {
    case 1: {
        quint8 v = 0;
        stream >> v;
        n = v;
        break;
    }
    case 2: {
        quint16 v = 0;
        stream >> v;
        n = v;
        break;
    }
    default:
        stream >> n;
        break;
    }
    // The count comes from the data, so it is held to the maximum before anyone sizes or loops by
    // it: 200 against a maximum of 100 returns 100. A failed read gives 0.
    return n < maximum ? n : maximum;
}

void BinaryHelper::writeBlock(QDataStream& stream, const void* data, qsizetype bytes)
{
    // QDataStream takes at most an int's worth of bytes per call.
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0 && stream.status() == QDataStream::Ok) {
        // The limit of 2^30 fits an int, so the cast loses nothing. A block of 2.5 GiB goes out as
        // 1, 1 and 0.5 GiB.
        const int chunk = int(qMin<qsizetype>(bytes, MaxBlockChunk));
        if (stream.writeRawData(p, chunk) != chunk)
            return;
        p += chunk;
        bytes -= chunk;
    }
}

// Fills the whole target whatever the stream delivers: bytes that arrive are kept up to the last
// complete element and the rest is zeroed. elementSize must be above 0, as it is used as a
// divisor.
void BinaryHelper::readBlock(QDataStream& stream, void* data, qsizetype elementSize, qsizetype count)
{
    auto* p = static_cast<char*>(data);
    const qsizetype bytes = elementSize * count;
    qsizetype done = 0;
    while (done < bytes) {
        const int chunk = int(qMin<qsizetype>(bytes - done, MaxBlockChunk));
        const int read = stream.readRawData(p + done, chunk);
        // readRawData can return -1 on an error, which must not be added to the count. A short
        // read still counts for the bytes it brought, then ends the loop.
        if (read > 0)
            done += read;
        if (read != chunk)
            break;
    }
    // An element read in part reads as zero, like every element after it.
    const qsizetype whole = done / elementSize * elementSize;
    // With three 4-byte elements and 10 bytes read, whole is 8, so the last 4 bytes are cleared,
    // including the 2 that did arrive.
    if (whole < bytes)
        std::memset(p + whole, 0, size_t(bytes - whole));
}

void BinaryHelper::writeScalar(QDataStream& stream, qint8 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, quint8 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, qint16 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, quint16 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, qint32 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, quint32 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, qint64 value) { stream << value; }
void BinaryHelper::writeScalar(QDataStream& stream, quint64 value) { stream << value; }

void BinaryHelper::writeScalar(QDataStream& stream, float value)
{
    // The bit pattern is sent as an integer so that a float is always 4 bytes. Streamed directly,
    // it could be widened to 8, depending on the stream's version and precision setting.
    quint32 bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    stream << bits;
}

void BinaryHelper::writeScalar(QDataStream& stream, double value)
{
    quint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    stream << bits;
}

// A bool is one byte, 0 or 1, whatever its size in memory.
void BinaryHelper::writeScalar(QDataStream& stream, bool value) { stream << quint8(value ? 1 : 0); }
void BinaryHelper::writeScalar(QDataStream& stream, char value) { stream << qint8(value); }

void BinaryHelper::readScalar(QDataStream& stream, qint8& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, quint8& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, qint16& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, quint16& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, qint32& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, quint32& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, qint64& value) { stream >> value; }
void BinaryHelper::readScalar(QDataStream& stream, quint64& value) { stream >> value; }

void BinaryHelper::readScalar(QDataStream& stream, float& value)
{
    // Mirrors the write. Starting from 0 bits, a failed read yields 0.0.
    quint32 bits = 0;
    stream >> bits;
    std::memcpy(&value, &bits, sizeof(value));
}

void BinaryHelper::readScalar(QDataStream& stream, double& value)
{
    quint64 bits = 0;
    stream >> bits;
    std::memcpy(&value, &bits, sizeof(value));
}

void BinaryHelper::readScalar(QDataStream& stream, bool& value)
{
    quint8 byte = 0;
    stream >> byte;
    // Any byte but 0 counts as true, so a 2 reads as true and would be written back as 1. Copying
    // the byte straight into a bool could not give that.
    value = byte != 0;
}

void BinaryHelper::readScalar(QDataStream& stream, char& value)
{
    qint8 byte = 0;
    stream >> byte;
    value = char(byte);
}

// ---- JsonHelper ------------------------------------------------------------

void JsonHelper::toJson(QJsonObject& object, const QString& key, const QJsonValue& value)
{
    // A null value adds no entry, and an entry already under the key stays as it was.
    if (value.isNull())
        return;
    object.insert(key, value);
}

QJsonValue JsonHelper::scalarToJson(qint8 value) { return QJsonValue(int(value)); }
QJsonValue JsonHelper::scalarToJson(quint8 value) { return QJsonValue(int(value)); }
QJsonValue JsonHelper::scalarToJson(qint16 value) { return QJsonValue(int(value)); }
QJsonValue JsonHelper::scalarToJson(quint16 value) { return QJsonValue(int(value)); }
QJsonValue JsonHelper::scalarToJson(qint32 value) { return QJsonValue(int(value)); }
// Values above 2^31 - 1 are written as negative numbers, since the reader accepts the signed
// 32-bit range: 4294967295 becomes -1, and the cast in the matching read turns it back.
QJsonValue JsonHelper::scalarToJson(quint32 value) { return QJsonValue(int(qint32(value))); }
QJsonValue JsonHelper::scalarToJson(qint64 value) { return QJsonValue(value); }
// The upper half of the range becomes negative here too; the quint64 read below has a branch for
// it.
QJsonValue JsonHelper::scalarToJson(quint64 value) { return QJsonValue(qint64(value)); }
QJsonValue JsonHelper::scalarToJson(float value) { return QJsonValue(double(value)); }
QJsonValue JsonHelper::scalarToJson(double value) { return QJsonValue(value); }
QJsonValue JsonHelper::scalarToJson(bool value) { return QJsonValue(value); }
// The uchar cast maps bytes from 0x80 up to U+0080 to U+00FF, where a signed char would be
// negative.
QJsonValue JsonHelper::scalarToJson(char value) { return QJsonValue(QString(QChar(uchar(value)))); }
QJsonValue JsonHelper::scalarToJson(const QString& value) { return QJsonValue(value); }

// Two limits apply to the narrow types: a number within 32 bits wraps to the type's width, but one
// beyond 32 bits, such as 5000000000, gives 0.
void JsonHelper::scalarFromJson(const QJsonValue& json, qint8& value) { value = cutInt32<qint8>(wholeInt32(json)); }
void JsonHelper::scalarFromJson(const QJsonValue& json, quint8& value) { value = cutInt32<quint8>(wholeInt32(json)); }
void JsonHelper::scalarFromJson(const QJsonValue& json, qint16& value) { value = cutInt32<qint16>(wholeInt32(json)); }
void JsonHelper::scalarFromJson(const QJsonValue& json, quint16& value) { value = cutInt32<quint16>(wholeInt32(json)); }
void JsonHelper::scalarFromJson(const QJsonValue& json, qint32& value) { value = wholeInt32(json); }
void JsonHelper::scalarFromJson(const QJsonValue& json, quint32& value) { value = quint32(wholeInt32(json)); }
// The value passes through a double, so whole numbers beyond 2^53 may be rounded to a neighbour.
void JsonHelper::scalarFromJson(const QJsonValue& json, qint64& value) { value = truncatedInt64(json.toDouble()); }

void JsonHelper::scalarFromJson(const QJsonValue& json, quint64& value)
{
    // Negative numbers go through the signed type because casting a negative double to an unsigned
    // type is undefined. So -1 becomes 2^64 - 1, which restores what the write above made of it.
    const double d = json.toDouble();
    constexpr double limit = 18446744073709551616.0; // 2^64
    if (std::isnan(d))
        value = 0;
    else if (d < 0)
        value = quint64(truncatedInt64(d));
    else if (d >= limit)
        value = std::numeric_limits<quint64>::max();
    else
        value = quint64(d);
}

void JsonHelper::scalarFromJson(const QJsonValue& json, float& value) { value = float(json.toDouble()); }
void JsonHelper::scalarFromJson(const QJsonValue& json, double& value) { value = json.toDouble(); }
// Numbers and strings are not converted: 1 and "true" both read as false.
void JsonHelper::scalarFromJson(const QJsonValue& json, bool& value) { value = json.isBool() && json.toBool(); }

void JsonHelper::scalarFromJson(const QJsonValue& json, char& value)
{
    // Zero stands unless the text starts with a character up to U+00FF. "AB" gives 'A'; a euro
    // sign (U+20AC) gives 0.
    value = 0;
    if (!json.isString())
        return;
    const QString text = json.toString();
    if (!text.isEmpty() && text.at(0).unicode() <= 0xFF)
        value = char(uchar(text.at(0).unicode()));
}

void JsonHelper::scalarFromJson(const QJsonValue& json, QString& value)
{
    // A number is not turned into digits; anything but a string reads as empty.
    value = json.isString() ? json.toString() : QString();
}

// ---- StringHelper ----------------------------------------------------------

QString StringHelper::scalarToString(qint8 value) { return QString::number(int(value)); }
QString StringHelper::scalarToString(quint8 value) { return QString::number(uint(value)); }
QString StringHelper::scalarToString(qint16 value) { return QString::number(int(value)); }
QString StringHelper::scalarToString(quint16 value) { return QString::number(uint(value)); }
QString StringHelper::scalarToString(qint32 value) { return QString::number(value); }
QString StringHelper::scalarToString(quint32 value) { return QString::number(value); }
QString StringHelper::scalarToString(qint64 value) { return QString::number(value); }
QString StringHelper::scalarToString(quint64 value) { return QString::number(value); }
// Fixed notation with six decimals, so 0.5 gives "0.500000" and 0.0000001 gives "0.000000".
QString StringHelper::scalarToString(float value) { return QString::number(double(value), 'f', 6); }
QString StringHelper::scalarToString(double value) { return QString::number(value, 'f', 6); }
QString StringHelper::scalarToString(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// A char of 0 gives a string of length one holding U+0000, not an empty string.
QString StringHelper::scalarToString(char value) { return QString(QChar(uchar(value))); }
QString StringHelper::scalarToString(const QString& value) { return value; }

} // namespace kelnetqt
