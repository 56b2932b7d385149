#include "TestSupport.h"

#include <kelbaseqt/String.h>

#include <gtest/gtest.h>

using namespace kelnetqt;
using kelbasetest::hex;

namespace {

const QString nonBmp = QString::fromUcs4(U"\U0001F600"); // 4 bytes in UTF-8: f0 9f 98 80

} // namespace

TEST(String, cutToTheBoundOnlyInItsBinaryForm)
{
    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    String<36> text(forty);
    const QByteArray bytes = text.toBinary();
    EXPECT_EQ(bytes.size(), 1 + 36);
    EXPECT_EQ(quint8(bytes.at(0)), 36);
    EXPECT_EQ(bytes.mid(1), forty.left(36).toUtf8());
    EXPECT_EQ(text.value(), forty);
    EXPECT_EQ(text.size(), 40u);

    String<36> back;
    EXPECT_TRUE(back.fromBinary(bytes));
    EXPECT_EQ(back.value(), forty.left(36));
}

TEST(String, cutsOnlyBetweenCharacters)
{
    struct Case
    {
        QString text;
        quint32 bound;
        QByteArray expected; // count byte and payload
    };
    const Case cases[] = {
        // é takes two bytes and would pass the bound: dropped whole.
        {QStringLiteral("abcd\u00e9"), 5, hex("0461626364")},
        {QStringLiteral("abc\u00e9"), 5, hex("05616263c3a9")},
        // A character outside the BMP goes whole or not at all.
        {QStringLiteral("a") + nonBmp, 5, hex("0561f09f9880")},
        {QStringLiteral("ab") + nonBmp, 5, hex("026162")},
        {nonBmp + QStringLiteral("z"), 3, hex("00")},
        // Three-byte character at the edge.
        {QStringLiteral("\u20ac\u20ac"), 5, hex("03e282ac")},
        // An unpaired surrogate becomes "?", a single byte.
        {QString(QChar(0xD800)) + QStringLiteral("x"), 10, hex("023f78")},
        {QStringLiteral("x") + QString(QChar(0xDC00)), 10, hex("02783f")},
        {QString(QChar(0xD83D)), 1, hex("013f")},
        // An unpaired high surrogate before a whole pair: "?" then the pair.
        {QString(QChar(0xD800)) + nonBmp, 10, hex("053ff09f9880")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toHex().toStdString());
        StringBase text(c.bound, c.text);
        EXPECT_EQ(text.toBinary().toHex(), c.expected.toHex());
    }
}

TEST(String, countWidthFollowsTheBound)
{
    EXPECT_EQ(String<1024>().toBinary().toHex(), QByteArray("0000"));
    EXPECT_EQ(String<255>().toBinary().toHex(), QByteArray("00"));
    EXPECT_EQ(String<256>(QStringLiteral("A")).toBinary().toHex(), QByteArray("010041"));
    EXPECT_EQ(String<65535>().toBinary().toHex(), QByteArray("0000"));
    EXPECT_EQ(String<65536>(QStringLiteral("A")).toBinary().toHex(), QByteArray("0100000041"));
}

TEST(String, readingDecodesUtf8AndReportsShortData)
{
    String<64> text(QStringLiteral("old"));
    EXPECT_TRUE(text.fromBinary(hex("03c3a978")));
    EXPECT_EQ(text.value(), QStringLiteral("\u00e9x"));

    // Invalid UTF-8 becomes the replacement character.
    EXPECT_TRUE(text.fromBinary(hex("01ff")));
    EXPECT_EQ(text.value(), QString(QChar(QChar::ReplacementCharacter)));

    // A count larger than the bound is clamped; the rest is left over.
    String<2> small;
    EXPECT_TRUE(small.fromBinary(hex("05616263")));
    EXPECT_EQ(small.value(), QStringLiteral("ab"));

    // The data ends inside the text: missing bytes read as zero.
    EXPECT_FALSE(text.fromBinary(hex("046162")));
    EXPECT_EQ(text.value(), QString::fromUtf8(QByteArray("ab\0\0", 4)));
}

TEST(String, assignmentAndComparisonUseTheTextOnly)
{
    String<4> shortBound(QStringLiteral("abcdef"));
    String<64> longBound(QStringLiteral("x"));
    StringBase& base = longBound;
    base = shortBound;
    EXPECT_EQ(longBound.value(), QStringLiteral("abcdef"));
    EXPECT_EQ(longBound.maxSize(), 64u);
    EXPECT_TRUE(static_cast<const StringBase&>(longBound) == shortBound);
    EXPECT_TRUE(longBound == QStringLiteral("abcdef"));
    EXPECT_TRUE(QStringLiteral("abcdef") == longBound);
    EXPECT_TRUE(longBound != QStringLiteral("abc"));

    String<8> copy(longBound.value());
    copy = QStringLiteral("long text over the bound");
    EXPECT_EQ(copy.value(), QStringLiteral("long text over the bound"));
    EXPECT_EQ(copy.maxSize(), 8u);
    EXPECT_EQ(QString(copy), copy.value());
}

TEST(String, jsonAndText)
{
    const String<3> text(QStringLiteral("not cut"));
    EXPECT_EQ(text.toJson(), QJsonValue(QStringLiteral("not cut")));
    EXPECT_EQ(text.toString(), QStringLiteral("not cut"));

    String<3> read(QStringLiteral("old"));
    EXPECT_TRUE(read.fromJson(QJsonValue(QStringLiteral("longer than three"))));
    EXPECT_EQ(read.value(), QStringLiteral("longer than three"));
    EXPECT_TRUE(read.fromJson(QJsonValue(12)));
    EXPECT_EQ(read.value(), QString());
}
