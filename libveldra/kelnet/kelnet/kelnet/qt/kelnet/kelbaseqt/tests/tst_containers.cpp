/*
 * Checks how the container types write, read and compare themselves, using small byte strings
 * written out in hex. The Vector tests cover the bound, which cuts the binary form but not the
 * list or its JSON, and reads whose announced count is too large or whose bytes run out. The Array
 * tests cover a fixed length without a count, and the Optional tests a presence byte followed by
 * the value. Where stale content could hide an error, the target is filled before it is read into.
 */
#include "TestSupport.h"

#include <kelbaseqt/Array.h>
#include <kelbaseqt/Optional.h>
#include <kelbaseqt/String.h>
#include <kelbaseqt/Vector.h>

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace kelnetqt;
using kelbasetest::hex;
using kelbasetest::readAll;

TEST(Vector, writesAtMostItsBoundButKeepsEverythingInJson)
{
    Vector<quint8, 64> values;
    for (int i = 0; i < 70; ++i)
        values.append(quint8(i));
    const QByteArray bytes = values.toBinary();
    // A bound of 64 fits a one-byte count, so index 0 holds the count and index 64 the last
    // element written, number 63.
    ASSERT_EQ(bytes.size(), 1 + 64);
    EXPECT_EQ(quint8(bytes.at(0)), 64);
    EXPECT_EQ(quint8(bytes.at(64)), 63);
    EXPECT_EQ(values.toJson().toArray().size(), 70);

    Vector<quint8, 64> fromJson;
    fromJson.fromJson(values.toJson());
    EXPECT_EQ(fromJson.size(), 70);
    // Equality looks at the lists in memory, so the six elements beyond the bound take part too.
    EXPECT_EQ(fromJson, values);
}

TEST(Vector, clampedCountLeavesTheSurplusForTheNextField)
{
    QByteArray bytes = hex("c8"); // 200 elements announced, bound 64
    for (int i = 0; i < 66; ++i)
        bytes.append(char(i));
    Vector<quint8, 64> values;
    quint8 next = 0;
    quint8 afterNext = 0;
    const auto status = readAll(bytes, [&](QDataStream& s) {
        EXPECT_TRUE(values.fromBinary(s, nullptr));
        BinaryHelper::fromBinary(s, next, nullptr);
        BinaryHelper::fromBinary(s, afterNext, nullptr);
    });
    // The vector uses the bytes 0 to 63. The bytes 64 and 65 must still be there for the two reads
    // after it, and the clamping itself is not an error.
    EXPECT_EQ(status, QDataStream::Ok);
    EXPECT_EQ(values.size(), 64);
    EXPECT_EQ(values.last(), 63);
    EXPECT_EQ(next, 64);
    EXPECT_EQ(afterNext, 65);
}

TEST(Vector, streamEndingInsideTheVectorGivesZerosAndFailure)
{
    // Five old nines show that the list shrinks to the count read and that the zeros replace
    // earlier contents.
    Vector<quint16, 1000> values{9, 9, 9, 9, 9};
    // Count 4 (two bytes), then one and a half elements.
    EXPECT_FALSE(values.fromBinary(hex("0400" "0100" "02")));
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values.at(0), 1);
    EXPECT_EQ(values.at(1), 0);
    EXPECT_EQ(values.at(3), 0);
}

TEST(Vector, ofStringsAndTheirTextAndJson)
{
    Vector<String<4>, 3> names{String<4>(QStringLiteral("alpha")), String<4>(QStringLiteral("b"))};
    // Count 2, then 4 bytes "alph" and 1 byte "b". The first name is cut to its own bound of 4
    // here, while its text below is still whole.
    EXPECT_EQ(names.toBinary().toHex(), QByteArray("02" "04616c7068" "0162"));
    EXPECT_EQ(names.toString(), QStringLiteral("alpha\nb"));
    EXPECT_EQ((Vector<qint32, 3>().toString()), QString());

    Vector<String<4>, 3> read{String<4>(QStringLiteral("stale"))};
    // The null entry leaves a default element and the number 5 reads as the empty text, so both
    // keep their place in the list.
    read.fromJson(QJsonArray{QStringLiteral("x"), QJsonValue(QJsonValue::Null), 5});
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(0).value(), QStringLiteral("x"));
    EXPECT_EQ(read.at(1).value(), QString());
    EXPECT_EQ(read.at(2).value(), QString());
    EXPECT_EQ(read.at(2).maxSize(), 4u);

    read.fromJson(QJsonValue(QStringLiteral("not an array")));
    EXPECT_TRUE(read.isEmpty());
}

TEST(Array, exactlyNElementsWithoutACount)
{
    Array<float, 3> values;
    EXPECT_EQ(values.toBinary().toHex(), QByteArray("000000000000000000000000"));
    values[1] = 1.0f;
    EXPECT_EQ(values.toBinary().toHex(), QByteArray("000000000000803f00000000"));
    EXPECT_EQ(values.toString(), QStringLiteral("0.000000\n1.000000\n0.000000"));

    Array<float, 3> back;
    EXPECT_TRUE(back.fromBinary(values.toBinary()));
    EXPECT_EQ(back, values);
    // Four bytes fill the first element. The second held 1.0 from the read before and must drop to
    // zero.
    EXPECT_FALSE(back.fromBinary(hex("0000803f")));
    EXPECT_EQ(back.at(0), 1.0f);
    EXPECT_EQ(back.at(1), 0.0f);
}

TEST(Array, jsonReadTakesTheEntriesThatExist)
{
    Array<qint16, 4> values(std::array<qint16, 4>{1, 2, 3, 4});
    EXPECT_EQ(values.toJson(), QJsonValue(QJsonArray{1, 2, 3, 4}));
    values.fromJson(QJsonArray{10, QStringLiteral("x")});
    // "x" is an entry of the wrong type and reads as 0, whereas the last two positions have no
    // entry and keep 3 and 4.
    EXPECT_EQ(values.values(), (std::array<qint16, 4>{10, 0, 3, 4}));
    values.fromJson(QJsonArray{7, 7, 7, 7, 7, 7});
    EXPECT_EQ(values.values(), (std::array<qint16, 4>{7, 7, 7, 7}));
    int sum = 0;
    for (qint16 v : values)
        sum += v;
    EXPECT_EQ(sum, 28);
    EXPECT_EQ(values.size(), 4u);
}

TEST(Optional, presenceByteThenValue)
{
    Optional<float> value;
    EXPECT_FALSE(value.isPresent());
    EXPECT_EQ(value.toBinary().toHex(), QByteArray("00"));
    EXPECT_EQ(value.toString(), QString());
    EXPECT_TRUE(value.toJson().isNull());

    value.setValue(1.0f);
    EXPECT_TRUE(value.isPresent());
    EXPECT_EQ(value.toBinary().toHex(), QByteArray("010000803f"));
    EXPECT_EQ(value.toString(), QStringLiteral("1.000000"));
    EXPECT_EQ(value.toJson(), QJsonValue(1.0));

    Optional<float> read;
    // A flag of 2 counts as present just as 1 does.
    EXPECT_TRUE(read.fromBinary(hex("020000803f")));
    EXPECT_TRUE(read.isPresent());
    EXPECT_EQ(read, value);

    // A zero flag reads nothing further.
    Optional<float> absent;
    quint8 next = 0;
    readAll(hex("0007"), [&](QDataStream& s) {
        EXPECT_TRUE(absent.fromBinary(s, nullptr));
        BinaryHelper::fromBinary(s, next, nullptr);
    });
    EXPECT_FALSE(absent.isPresent());
    EXPECT_EQ(next, 7);

    // The flag announces a value, but one byte of the float's four follows.
    EXPECT_FALSE(read.fromBinary(hex("0100")));

    // A zero flag read into a present optional makes it absent.
    Optional<float> held(2.0f);
    EXPECT_TRUE(held.fromBinary(hex("00")));
    EXPECT_FALSE(held.isPresent());
    // The held 2.0 is cleared along with the presence.
    EXPECT_EQ(held.value(), 0.0f);
    EXPECT_EQ(held, Optional<float>());
}

TEST(Optional, jsonReadResetsFirst)
{
    Optional<String<8>> text(String<8>(QStringLiteral("held")));
    text.fromJson(QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(text.isPresent());
    EXPECT_EQ(text.value().value(), QString());

    text.fromJson(QJsonValue(QStringLiteral("new")));
    EXPECT_TRUE(text.isPresent());
    EXPECT_EQ(text.value().value(), QStringLiteral("new"));

    text.fromJson(QJsonValue(QJsonValue::Undefined));
    EXPECT_FALSE(text.isPresent());

    // The optional is absent at this point, so the test sets the presence explicitly after editing
    // the text.
    text.editValue() = QStringLiteral("edited");
    text.setPresent(true);
    EXPECT_EQ(text.toString(), QStringLiteral("edited"));
    text.reset();
    EXPECT_FALSE(text.isPresent());
    EXPECT_EQ(text, Optional<String<8>>());
}
