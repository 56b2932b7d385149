/*
 * Checks a JSON scanner that takes its text in pieces, against Qt's parser and against shapes
 * counted by hand. The tests send their text through scanned(), which feeds it piece by piece and
 * then finishes it, so the same text can be cut at different places and must give the same result.
 * They cover which texts are accepted, the nesting limit, the byte range and shape of each
 * top-level member, and the number of objects under each path of keys.
 */
#include <ingest/JsonScanner_p.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using korv::detail::JsonScanner;
using korv::detail::JsonShape;

namespace {

/// Scans `text` fed in pieces of `piece` bytes.
JsonScanner scanned(const QByteArray& text, qsizetype piece)
{
    JsonScanner scanner;
    // The last piece is cut to what is left: 10 bytes in pieces of 4 go in as 4, 4 and 2. The
    // piece size has to be above zero, or a text that is not empty would loop forever.
    for (qsizetype at = 0; at < text.size(); at += piece)
        scanner.feed(text.constData() + at, qMin(piece, text.size() - at));
    // Text such as "{" turns out wrong only when the input ends, so the verdict is read after this
    // call.
    scanner.finish();
    return scanner;
}

// Whatever Qt's parser reads, the scanner accepts, and the other way round;
// fed whole or a byte at a time.
TEST(JsonScanner, AgreesWithQtsParser)
{
    // The groups are for the reader: the expected verdict comes from Qt at run time. The text with
    // a zero byte is built with its length, since a plain C string would end before that byte.
    const QByteArray texts[] = {
        "{}", "[]", " { } ", "\xEF\xBB\xBF{}", "1", "-0", "0.5e-3", "-12E+4", "\"\"", "true", "null",
        R"({"a":[1,{"b":"c"},[]],"d":{"e":null,"f":false}})",
        R"({"t":"esc \" \\ \/ \b \f \n \r \t \u00e9 \uD83D\uDE00"})",
        "{\"u\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}",
        // Qt's leniences.
        "[1.]", "[.5]", "[-.5]", "[1.e5]", "[\"\x01\"]", "[\"\\x\"]", "[\"\\'\"]", "[\"\\ud800\"]",
        // Wrong ones.
        "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "[01]", "[1e]",
        "[+1]", "[tru]", "[nul]", "{} x", "[1 2]", "{\"a\":1}}", "[\"\\u12G4\"]", "[.]", "[-]", "[.e5]",
        "[1e+]", "[1E]", "[1e400]", "[00]", "[-01]", "[\"\\u12\"]", QByteArray("[1]\0", 4),
        "[\"\xC0\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\"\xE2\x82\"]", "\xEF\xBB{}",
        "[\"open", "[1,[2,[3]]", "{\"k\":\"v\"",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        // Qt reads a lone scalar as no document: wrap it to ask about the value.
        const bool scalar = !text.trimmed().startsWith('{') && !text.trimmed().startsWith('[')
                         && !text.startsWith("\xEF\xBB\xBF");
        // The text 1 is asked about as [1]. Text with a byte order mark is left as it is, because
        // the mark would no longer stand at the start.
        if (scalar)
            QJsonDocument::fromJson('[' + text + ']', &error);
        // Wrapping turns empty text into [], which Qt accepts, so blank text is ruled out
        // separately.
        const bool valid = error.error == QJsonParseError::NoError && !text.trimmed().isEmpty();
        // One more than the size puts the whole text into one piece and keeps the piece size above
        // zero for the empty text.
        EXPECT_EQ(!scanned(text, text.size() + 1).failed(), valid);
        // Single bytes split every escape, number, keyword and UTF-8 sequence in the middle.
        EXPECT_EQ(!scanned(text, 1).failed(), valid);
    }
}

TEST(JsonScanner, TooDeepATextFails)
{
    const int depth = JsonScanner::MaxDepth;
    EXPECT_FALSE(scanned(QByteArray(depth, '[') + QByteArray(depth, ']'), 4096).failed());
    const JsonScanner deeper = scanned(QByteArray(depth + 1, '[') + QByteArray(depth + 1, ']'), 4096);
    EXPECT_TRUE(deeper.failed());
    // Offsets count from zero: the brackets at 0 to depth - 1 are allowed, and the one at depth is
    // the first too many.
    EXPECT_EQ(deeper.errorOffset(), depth);
    EXPECT_EQ(deeper.error(), QStringLiteral("too deeply nested"));
}

// Each member's value is found where it lies, and its items counted.
TEST(JsonScanner, FindsEachMembersValueAndShape)
{
    // The key "descriptor" comes twice and "format" is written with an escape, to test repeated
    // and decoded keys.
    const QByteArray text =
        R"( {"descriptor": {"uuid":"u","paths":["a","b"]}, "flight":[1,{"x":true}], "n":-1.5e2, "s":"t\"x",)"
        R"( "\u0066ormat":"ekvo", "descriptor":null} )";
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), text.size()}) {
        SCOPED_TRACE(piece);
        const JsonScanner scanner = scanned(text, piece);
        ASSERT_FALSE(scanner.failed()) << scanner.error().toStdString();
        ASSERT_TRUE(scanner.isObject());
        // Both "descriptor" members are kept, which makes six.
        ASSERT_EQ(scanner.members().size(), 6u);
        const QJsonObject whole = QJsonDocument::fromJson(text).object();
        for (const JsonScanner::Member& member : scanner.members()) {
            const QByteArray value = text.mid(member.begin, member.end - member.begin);
            // Qt's object holds the last of two equal keys, so the first "descriptor" is told
            // apart by its address and compared with its own literal.
            EXPECT_EQ(QJsonDocument::fromJson('[' + value + ']').array().at(0),
                      member.key == "descriptor" && &member == &scanner.members().front()
                          ? QJsonValue(QJsonDocument::fromJson(R"({"uuid":"u","paths":["a","b"]})").object())
                          : whole.value(member.key))
                << member.key.toStdString();
        }
        EXPECT_EQ(scanner.member("format")->key, "format");
        EXPECT_EQ(text.mid(scanner.member("descriptor")->begin, 4), "null") << "the last one counts";

        const JsonShape descriptor = scanner.members().front().shape;
        EXPECT_EQ(descriptor.objects, 1);
        EXPECT_EQ(descriptor.arrays, 1);
        EXPECT_EQ(descriptor.values, 5); // the object, "u", the list, "a", "b"
        EXPECT_EQ(descriptor.members, 2);
        EXPECT_EQ(descriptor.texts, 5); // three values and two keys
        // The values "u", "a" and "b" give one byte each and the keys uuid and paths 4 and 5, so
        // 12 in all, of which 9 are keys.
        EXPECT_EQ(descriptor.textBytes, 1 + 1 + 1 + 4 + 5);
        EXPECT_EQ(descriptor.keyBytes, 4 + 5);
        const JsonShape flight = scanner.member("flight")->shape;
        EXPECT_EQ(flight.objects, 1);
        EXPECT_EQ(flight.arrays, 1);
        // The list, the 1, the object and the true.
        EXPECT_EQ(flight.values, 4);
        EXPECT_EQ(flight.members, 1);
        // The empty path is the place of the member's own value. The object inside the "flight"
        // list has it too, as a list adds nothing to the path.
        EXPECT_EQ(descriptor.objectsAt, (QHash<QByteArray, qint64>{{"", 1}}));
        EXPECT_EQ(flight.objectsAt, (QHash<QByteArray, qint64>{{"", 1}}));
    }
}

// Objects are counted by the keys that lead to them, lists passed through.
TEST(JsonScanner, CountsObjectsByWhereTheyStand)
{
    const QByteArray text = R"({"flight":{"pois":[{"id":"a","snapshots":[{"picture":{"annotations":[{},{},{}]}},{}]},)"
                            R"({"id":"b","snapshots":[[{"odd":{}}]]}],"maps":[{"point_clouds":[{},{}]}],"v":{}}})";
    const JsonScanner scanner = scanned(text, 5);
    ASSERT_FALSE(scanner.failed()) << scanner.error().toStdString();
    const QHash<QByteArray, qint64> expected{
        {"", 1},
        {"pois", 2},
        {"pois/snapshots", 3},
        {"pois/snapshots/picture", 1},
        {"pois/snapshots/picture/annotations", 3},
        {"pois/snapshots/odd", 1},
        {"maps", 1},
        {"maps/point_clouds", 2},
        {"v", 1},
    };
    // Paths start below "flight". The 3 at pois/snapshots are two objects from the first poi and
    // one from the second, found through a doubled list.
    EXPECT_EQ(scanner.member("flight")->shape.objectsAt, expected);

    // Past so many places, the others count together.
    QByteArray many = R"({"m":{)";
    for (int i = 0; i < JsonScanner::MaxPlaces + 10; ++i)
        many += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":{}";
    many += "}}";
    const JsonScanner crowded = scanned(many, many.size());
    ASSERT_FALSE(crowded.failed()) << crowded.error().toStdString();
    const QHash<QByteArray, qint64>& places = crowded.member("m")->shape.objectsAt;
    EXPECT_EQ(places.size(), JsonScanner::MaxPlaces + 1);
    // The outer object and the MaxPlaces + 10 inner ones make MaxPlaces + 11 objects, each at a
    // place of its own; MaxPlaces of them are counted by name, which leaves 11 for "*".
    EXPECT_EQ(places.value("*"), 11);
}

} // namespace
