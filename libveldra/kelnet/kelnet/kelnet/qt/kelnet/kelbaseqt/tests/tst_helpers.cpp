/*
 * Pins down the conversions of single values that the containers build on: little-endian bytes,
 * JSON values and display text. Binary cases write to a prepared stream, compare the hex and read
 * the same bytes back; the size tests do this for the counts in front of lists and strings. JSON
 * cases show which inputs are accepted, which wrap and which fall back to zero or empty. Expected
 * values are literals, so an error made alike in writing and reading still shows up.
 */
#include "TestSupport.h"

#include <kelbaseqt/Helpers.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelnetqt;
using kelbasetest::hex;
using kelbasetest::readAll;
using kelbasetest::written;

namespace {

// Writes `value`, compares with `expectedHex`, and reads it back.
template <typename T>
void expectBinary(T value, const char* expectedHex)
{
    // One test calls this many times, so the expected hex in the trace tells which call failed.
    SCOPED_TRACE(expectedHex);
    const QByteArray bytes = written([&](QDataStream& s) { BinaryHelper::toBinary(s, value, nullptr); });
    EXPECT_EQ(bytes.toHex(), QByteArray(expectedHex));
    T back{};
    bool ok = false;
    readAll(bytes, [&](QDataStream& s) { ok = BinaryHelper::fromBinary(s, back, nullptr); });
    EXPECT_TRUE(ok);
    if constexpr (std::is_floating_point_v<T>) {
        // A NaN is unequal to itself and would fail the comparison at the end; its exact bytes
        // have been checked above.
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(back));
            return;
        }
    }
    EXPECT_EQ(back, value);
}

// The target type has to be named by the caller, since it cannot be deduced from a QJsonValue.
template <typename T>
T readJson(const QJsonValue& json)
{
    return JsonHelper::fromJson<T>(json);
}

} // namespace

TEST(BinaryHelper, scalarsAreLittleEndianAtTheirOwnWidth)
{
    // Negative numbers are in two's complement: -5 is 0x100 - 5 = 0xfb, and -2 in 16 bits is
    // 0xfffe, which goes out as fe ff.
    expectBinary<qint8>(-5, "fb");
    expectBinary<quint8>(200, "c8");
    expectBinary<qint16>(-2, "feff");
    expectBinary<quint16>(0x1234, "3412");
    expectBinary<qint32>(-1, "ffffffff");
    expectBinary<quint32>(0x12345678u, "78563412");
    expectBinary<qint64>(-2, "feffffffffffffff");
    expectBinary<quint64>(0x0102030405060708ull, "0807060504030201");
    expectBinary<double>(1.0, "000000000000f03f");
    expectBinary<bool>(true, "01");
    expectBinary<bool>(false, "00");
    expectBinary<char>('A', "41");
}

TEST(BinaryHelper, floatIsFourBytesOnTheWire)
{
    expectBinary<float>(1.0f, "0000803f");
    // The nearest float to -0.1 has the bits 0xbdcccccd, written low byte first.
    expectBinary<float>(-0.1f, "cdccccbd");
    expectBinary<float>(std::numeric_limits<float>::infinity(), "0000807f");
    expectBinary<float>(std::numeric_limits<float>::quiet_NaN(), "0000c07f");
    // Also on a stream that asks for double precision: the layout is fixed.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    Serializable::prepareStream(stream);
    // This has to follow prepareStream, so that the preparation cannot replace it. QDataStream's
    // own float operator would write eight bytes with this setting.
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    BinaryHelper::toBinary(stream, 2.5f, nullptr);
    EXPECT_EQ(bytes.size(), 4);
}

TEST(BinaryHelper, anyNonZeroByteReadsTrueAndWritesBackAsOne)
{
    // Starting from false proves that the byte 2 set the value. Writing gives 01, so such a byte
    // does not survive a round trip.
    bool value = false;
    readAll(hex("02"), [&](QDataStream& s) { BinaryHelper::fromBinary(s, value, nullptr); });
    EXPECT_TRUE(value);
    EXPECT_EQ(written([&](QDataStream& s) { BinaryHelper::toBinary(s, value, nullptr); }).toHex(), "01");
}

TEST(BinaryHelper, readPastEndGivesZeroAndFailure)
{
    // Two of the four bytes are there. The result must be 0, neither the old 77 nor a number made
    // from the partial bytes.
    qint32 value = 77;
    bool ok = true;
    const auto status = readAll(hex("0102"), [&](QDataStream& s) { ok = BinaryHelper::fromBinary(s, value, nullptr); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(status, QDataStream::ReadPastEnd);
    EXPECT_EQ(value, 0);
}

TEST(BinaryHelper, countWidthFollowsTheMaximum)
{
    struct Case
    {
        quint32 size;
        quint32 maximum;
        const char* hex;
        quint32 returned;
    };
    // The maximum alone picks the width, even for a size of 0: one byte up to 255, two up to
    // 65535, four above. A size over the maximum is clamped, so 300 against 255 gives ff. 70000 is
    // 0x11170 and becomes 70 11 01 00.
    const Case cases[] = {
        {0, 0, "00", 0},
        {7, 255, "07", 7},
        {300, 255, "ff", 255},
        {0, 256, "0000", 0},
        {0, 1024, "0000", 0},
        {0x1234, 65535, "3412", 0x1234},
        {70000, 65535, "ffff", 65535},
        {0, 65536, "00000000", 0},
        {70000, 100000, "70110100", 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        quint32 n = 0;
        const QByteArray bytes = written([&](QDataStream& s) { n = BinaryHelper::writeSize(s, c.size, c.maximum); });
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex));
        EXPECT_EQ(n, c.returned);
        // No case returns 99, so a read that leaves the variable alone would be noticed.
        quint32 back = 99;
        readAll(bytes, [&](QDataStream& s) { back = BinaryHelper::readSize(s, c.maximum); });
        EXPECT_EQ(back, c.returned);
    }
}

TEST(BinaryHelper, readSizeClampsAndLeavesTheSurplusInTheStream)
{
    // A count of 200 against a maximum of 64: 64 is returned and the next
    // byte is the first item, not skipped.
    quint32 n = 0;
    quint8 next = 0;
    readAll(hex("c8aa"), [&](QDataStream& s) {
        n = BinaryHelper::readSize(s, 64);
        BinaryHelper::fromBinary(s, next, nullptr);
    });
    EXPECT_EQ(n, 64u);
    EXPECT_EQ(next, 0xAA);

    // A maximum of 1000 asks for a two-byte count, which an empty stream cannot supply; the result
    // is 0 and the status carries the failure.
    quint32 empty = 5;
    const auto status = readAll(QByteArray(), [&](QDataStream& s) { empty = BinaryHelper::readSize(s, 1000); });
    EXPECT_EQ(empty, 0u);
    EXPECT_EQ(status, QDataStream::ReadPastEnd);
}

TEST(JsonHelper, writtenForms)
{
    // Unsigned 32-bit and 64-bit values are written as the signed number with the same bits, so
    // 0xFFFFFFFF becomes -1 and 0x80000000 becomes -2147483648. A quint8 keeps its value.
    EXPECT_EQ(JsonHelper::toJson(quint32(0xFFFFFFFFu)), QJsonValue(-1));
    EXPECT_EQ(JsonHelper::toJson(quint32(0x80000000u)), QJsonValue(std::numeric_limits<qint32>::min()));
    EXPECT_EQ(JsonHelper::toJson(quint8(255)), QJsonValue(255));
    EXPECT_EQ(JsonHelper::toJson(quint64(0xFFFFFFFFFFFFFFFFull)), QJsonValue(qint64(-1)));
    EXPECT_EQ(JsonHelper::toJson(true), QJsonValue(true));
    EXPECT_EQ(JsonHelper::toJson('A'), QJsonValue(QStringLiteral("A")));
    EXPECT_EQ(JsonHelper::toJson(0.5f), QJsonValue(0.5));
    EXPECT_EQ(JsonHelper::toJson(QStringLiteral("x")), QJsonValue(QStringLiteral("x")));

    // int64 beyond 2^53 is written exactly.
    const qint64 big = (qint64(1) << 53) + 1;
    QJsonObject object;
    object.insert(QStringLiteral("v"), JsonHelper::toJson(big));
    EXPECT_EQ(QJsonDocument(object).toJson(QJsonDocument::Compact), QByteArray("{\"v\":9007199254740993}"));
    // ... and read back through a double.
    const QJsonObject parsed = QJsonDocument::fromJson("{\"v\":9007199254740993}").object();
    // 2^53 + 1 has no exact double and rounds to 2^53, so the value read is one less than the
    // value written.
    EXPECT_EQ(readJson<qint64>(parsed.value(QStringLiteral("v"))), qint64(1) << 53);
}

TEST(JsonHelper, uint32RoundTripsThroughItsSignedForm)
{
    const QJsonValue written = JsonHelper::toJson(quint32(0xFFFFFFFFu));
    EXPECT_EQ(readJson<quint32>(written), 0xFFFFFFFFu);
    // The same value written by someone else as a positive number is out of
    // the signed 32-bit range and reads as 0.
    EXPECT_EQ(readJson<quint32>(QJsonValue(4294967295.0)), 0u);
    // The same two cases again with numbers parsed from JSON text, not built in memory.
    const QJsonObject parsed = QJsonDocument::fromJson("{\"v\":4294967295,\"w\":-1}").object();
    EXPECT_EQ(readJson<quint32>(parsed.value(QStringLiteral("v"))), 0u);
    EXPECT_EQ(readJson<quint32>(parsed.value(QStringLiteral("w"))), 0xFFFFFFFFu);
}

TEST(JsonHelper, smallIntegersTakeOnlyWholeNumbersInTheSigned32BitRange)
{
    struct Case
    {
        QJsonValue json;
        quint8 u8;
        qint8 i8;
        quint16 u16;
        qint32 i32;
    };
    // A number is first checked as a signed 32-bit integer, then cut to the low bits of the
    // target. 300 - 256 gives 44, and 200 read as qint8 gives 200 - 256 = -56. 70000 is 0x11170,
    // which leaves 0x70 in 8 bits and 4464 in 16. 2147483648 is one above the range and reads as 0
    // for all four types, while -2147483648 is in range and its low 16 bits happen to be zero.
    const Case cases[] = {
        {QJsonValue(300), 44, 44, 300, 300},
        {QJsonValue(200), 200, -56, 200, 200},
        {QJsonValue(-1), 255, -1, 65535, -1},
        {QJsonValue(1.5), 0, 0, 0, 0},
        {QJsonValue(QStringLiteral("7")), 0, 0, 0, 0},
        {QJsonValue(QJsonValue::Null), 0, 0, 0, 0},
        {QJsonValue(QJsonValue::Undefined), 0, 0, 0, 0},
        {QJsonValue(true), 0, 0, 0, 0},
        {QJsonValue(2147483648.0), 0, 0, 0, 0},
        {QJsonValue(-2147483648.0), 0, 0, 0, std::numeric_limits<qint32>::min()},
        {QJsonValue(70000), 0x70, 0x70, 70000 - 65536, 70000},
    };
    for (const Case& c : cases) {
        // QJsonDocument takes an array or an object at its top level, so the value is wrapped in
        // an array to print it.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.json}).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(readJson<quint8>(c.json), c.u8);
        EXPECT_EQ(readJson<qint8>(c.json), c.i8);
        EXPECT_EQ(readJson<quint16>(c.json), c.u16);
        EXPECT_EQ(readJson<qint32>(c.json), c.i32);
    }
}

TEST(JsonHelper, wideNumbersGoThroughADouble)
{
    // The fraction is dropped toward zero; rounding would give -3.
    EXPECT_EQ(readJson<qint64>(QJsonValue(-2.9)), -2);
    EXPECT_EQ(readJson<qint64>(QJsonValue(QStringLiteral("5"))), 0);
    // A number beyond the range stops at the largest qint64 and does not wrap.
    EXPECT_EQ(readJson<qint64>(QJsonValue(1e30)), std::numeric_limits<qint64>::max());
    // A negative number wraps to its unsigned bits, which lets the -1 written for the largest
    // quint64 read back as that value.
    EXPECT_EQ(readJson<quint64>(QJsonValue(qint64(-1))), 0xFFFFFFFFFFFFFFFFull);
    // 1e19 is above the largest qint64 but fits a quint64, so it must not be limited to the signed
    // range.
    EXPECT_EQ(readJson<quint64>(QJsonValue(1e19)), 10000000000000000000ull);
    EXPECT_FLOAT_EQ(readJson<float>(QJsonValue(0.1)), 0.1f);
    EXPECT_DOUBLE_EQ(readJson<double>(QJsonValue(2.25)), 2.25);
    EXPECT_DOUBLE_EQ(readJson<double>(QJsonValue(true)), 0.0);
    EXPECT_DOUBLE_EQ(readJson<double>(QJsonValue(3)), 3.0);
}

TEST(JsonHelper, boolCharAndText)
{
    EXPECT_TRUE(readJson<bool>(QJsonValue(true)));
    EXPECT_FALSE(readJson<bool>(QJsonValue(1)));
    EXPECT_FALSE(readJson<bool>(QJsonValue(QStringLiteral("true"))));
    EXPECT_EQ(readJson<char>(QJsonValue(QStringLiteral("Az"))), 'A');
    // A character up to 0xFF fits in one byte and is kept; U+20AC below does not fit and reads as
    // 0. The number 65 is not taken as a character code.
    EXPECT_EQ(readJson<char>(QJsonValue(QString(QChar(0xE9)))), char(0xE9));
    EXPECT_EQ(readJson<char>(QJsonValue(QString(QChar(0x20AC)))), 0);
    EXPECT_EQ(readJson<char>(QJsonValue(QString())), 0);
    EXPECT_EQ(readJson<char>(QJsonValue(65)), 0);
    EXPECT_EQ(readJson<QString>(QJsonValue(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_EQ(readJson<QString>(QJsonValue(3)), QString());
}

TEST(JsonHelper, objectInsertSkipsNullOnly)
{
    QJsonObject object{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    // The key keeps its old 1, so a null neither overwrites nor removes an entry.
    JsonHelper::toJson(object, QStringLiteral("a"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(object.value(QStringLiteral("a")), QJsonValue(1));
    // An undefined value goes to QJsonObject::insert, which cannot hold it
    // and removes the key.
    JsonHelper::toJson(object, QStringLiteral("b"), QJsonValue(QJsonValue::Undefined));
    EXPECT_FALSE(object.contains(QStringLiteral("b")));
    JsonHelper::toJson(object, QStringLiteral("c"), QJsonValue(1));
    EXPECT_EQ(object.value(QStringLiteral("c")), QJsonValue(1));
}

TEST(StringHelper, textForms)
{
    // Floating-point text has six decimals, which hides that 0.1f is slightly more than 0.1.
    EXPECT_EQ(StringHelper::toString(0.1f), QStringLiteral("0.100000"));
    EXPECT_EQ(StringHelper::toString(1.5), QStringLiteral("1.500000"));
    EXPECT_EQ(StringHelper::toString(true), QStringLiteral("true"));
    EXPECT_EQ(StringHelper::toString(false), QStringLiteral("false"));
    EXPECT_EQ(StringHelper::toString(qint8(-5)), QStringLiteral("-5"));
    // The 8-bit integer types print as numbers, while char below prints as a character.
    EXPECT_EQ(StringHelper::toString(quint8(200)), QStringLiteral("200"));
    // Unlike the JSON form, the text keeps large unsigned values positive.
    EXPECT_EQ(StringHelper::toString(quint32(4294967295u)), QStringLiteral("4294967295"));
    EXPECT_EQ(StringHelper::toString(quint64(18446744073709551615ull)), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(StringHelper::toString(qint64(-1234567)), QStringLiteral("-1234567"));
    EXPECT_EQ(StringHelper::toString('x'), QStringLiteral("x"));
    EXPECT_EQ(StringHelper::toString(QStringLiteral("as is")), QStringLiteral("as is"));
}
