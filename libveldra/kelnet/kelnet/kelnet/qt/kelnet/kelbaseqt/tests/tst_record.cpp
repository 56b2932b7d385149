// A record written the way generated records use the helpers: every field
// goes through BinaryHelper / JsonHelper / StringHelper, whatever its type.

#include "TestSupport.h"

#include <kelbaseqt/Array.h>
#include <kelbaseqt/Optional.h>
#include <kelbaseqt/SerializationVersion.h>
#include <kelbaseqt/String.h>
#include <kelbaseqt/Vector.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace kelnetqt;
using kelbasetest::hex;

namespace {

// A record whose second field exists only from version 1 on, so the version table decides how many
// bytes it takes: two at version 0, four at version 1.
class Point : public Serializable
{
public:
    using Serializable::fromBinary;
    using Serializable::toBinary;
    static constexpr int FamilyId = 7;
    static constexpr int FamilyVersion = 1;

    qint16 x = 0;
    qint16 y = 0;

    bool operator==(const Point& o) const { return x == o.x && y == o.y; }

    void toBinary(QDataStream& s, const SerializationVersion* versions) const override
    {
        // Without a table the record uses its own FamilyVersion, so a null pointer gives the full
        // layout with both fields.
        const int v = versions ? versions->version(FamilyId, FamilyVersion) : FamilyVersion;
        // Each field has its own version range. Version 0 passes only this test, version 1 passes
        // both, and a negative version or 2 passes neither, so nothing is written.
        if (v >= 0 && v <= 1)
            BinaryHelper::toBinary(s, x, versions);
        if (v >= 1 && v <= 1)
            BinaryHelper::toBinary(s, y, versions);
    }
    bool fromBinary(QDataStream& s, const SerializationVersion* versions) override
    {
        // The ranges and their order must mirror toBinary, because the stream carries no field
        // tags. A field outside its range is not read and keeps the value it had.
        const int v = versions ? versions->version(FamilyId, FamilyVersion) : FamilyVersion;
        if (v >= 0 && v <= 1)
            BinaryHelper::fromBinary(s, x, versions);
        if (v >= 1 && v <= 1)
            BinaryHelper::fromBinary(s, y, versions);
        // The stream is checked only after the reads, so a false result can leave the fields
        // already changed.
        return check(s);
    }
    QJsonValue toJson() const override
    {
        QJsonObject o;
        JsonHelper::toJson(o, QStringLiteral("x"), JsonHelper::toJson(x));
        JsonHelper::toJson(o, QStringLiteral("y"), JsonHelper::toJson(y));
        return o;
    }
    bool fromJson(const QJsonValue& value) override
    {
        // A value that is not an object turns into an empty one here, so wrong input looks like
        // missing members and the method still returns true.
        const QJsonObject o = value.toObject();
        JsonHelper::fromJson(o, QStringLiteral("x"), x);
        JsonHelper::fromJson(o, QStringLiteral("y"), y);
        return true;
    }
    QString toString() const override
    {
        return QStringLiteral("Point:\n- X = %1- Y = %2").arg(StringHelper::toString(x), StringHelper::toString(y));
    }
};

// Combines a bounded string, a list of records, optionals of a plain value and of a record, a
// fixed array and an integer, all handled by the same helper calls.
class Track : public Serializable
{
public:
    using Serializable::fromBinary;
    using Serializable::toBinary;

    // The bound limits the binary form only; longer text stays whole in memory and in JSON.
    String<8> name;
    Vector<Point, 4> points;
    Optional<float> speed;
    Optional<Point> origin;
    // The length is part of the type, so the binary form has no count: false, true is just 00 01.
    Array<bool, 2> flags;
    quint32 count = 0;

    void toBinary(QDataStream& s, const SerializationVersion* versions) const override
    {
        // The call order is the wire layout, and fromBinary must repeat it exactly. The table is
        // handed to every helper so that the Points inside points and origin follow it too.
        BinaryHelper::toBinary(s, name, versions);
        BinaryHelper::toBinary(s, points, versions);
        BinaryHelper::toBinary(s, speed, versions);
        BinaryHelper::toBinary(s, origin, versions);
        BinaryHelper::toBinary(s, flags, versions);
        BinaryHelper::toBinary(s, count, versions);
    }
    bool fromBinary(QDataStream& s, const SerializationVersion* versions) override
    {
        BinaryHelper::fromBinary(s, name, versions);
        BinaryHelper::fromBinary(s, points, versions);
        BinaryHelper::fromBinary(s, speed, versions);
        BinaryHelper::fromBinary(s, origin, versions);
        BinaryHelper::fromBinary(s, flags, versions);
        BinaryHelper::fromBinary(s, count, versions);
        return check(s);
    }
    QJsonValue toJson() const override
    {
        QJsonObject o;
        JsonHelper::toJson(o, QStringLiteral("name"), JsonHelper::toJson(name));
        JsonHelper::toJson(o, QStringLiteral("points"), JsonHelper::toJson(points));
        JsonHelper::toJson(o, QStringLiteral("speed"), JsonHelper::toJson(speed));
        JsonHelper::toJson(o, QStringLiteral("origin"), JsonHelper::toJson(origin));
        JsonHelper::toJson(o, QStringLiteral("flags"), JsonHelper::toJson(flags));
        // The value goes through a signed 32-bit form, so 0xFFFFFFFF appears in JSON as -1, and
        // fromJson turns it back into the same bits.
        JsonHelper::toJson(o, QStringLiteral("count"), JsonHelper::toJson(count));
        return o;
    }
    bool fromJson(const QJsonValue& value) override
    {
        const QJsonObject o = value.toObject();
        JsonHelper::fromJson(o, QStringLiteral("name"), name);
        JsonHelper::fromJson(o, QStringLiteral("points"), points);
        // An optional is untouched when its key is missing, so loading into a used Track can leave
        // an old speed or origin behind; start from a fresh one for an exact copy.
        JsonHelper::fromJson(o, QStringLiteral("speed"), speed);
        JsonHelper::fromJson(o, QStringLiteral("origin"), origin);
        JsonHelper::fromJson(o, QStringLiteral("flags"), flags);
        JsonHelper::fromJson(o, QStringLiteral("count"), count);
        return true;
    }
};

// Answers every lookup with one number, whatever the family or the version passed in, so a test
// can force a layout.
class FixedVersions : public SerializationVersion
{
public:
    explicit FixedVersions(int v)
        : m_v(v)
    {
    }
    int version(int, int) const override { return m_v; }

private:
    int m_v;
};

// Leaves origin absent and flags[0] at its default, so the expected bytes and JSON below cover
// both an absent optional and an untouched element.
Track sampleTrack()
{
    Track t;
    t.name = QStringLiteral("north");
    Point p;
    p.x = 1;
    p.y = -1;
    t.points.append(p);
    t.speed.setValue(2.0f);
    t.flags[1] = true;
    t.count = 0xFFFFFFFFu;
    return t;
}

} // namespace

TEST(Record, everyFieldKindThroughTheSameHelpers)
{
    const Track t = sampleTrack();
    const QByteArray bytes = t.toBinary();
    // Piece by piece: count 5 and "north"; one point with x 1 and y -1, low byte first; presence
    // byte 01 and 2.0f; 00 for the absent origin; two flags; count.
    EXPECT_EQ(bytes.toHex(), QByteArray("056e6f727468" "01" "0100ffff" "0100000040" "00" "0001" "ffffffff"));

    Track back;
    EXPECT_TRUE(back.fromBinary(bytes));
    EXPECT_EQ(back.name, t.name);
    EXPECT_EQ(back.points, t.points);
    EXPECT_EQ(back.speed, t.speed);
    EXPECT_FALSE(back.origin.isPresent());
    EXPECT_EQ(back.flags, t.flags);
    EXPECT_EQ(back.count, t.count);

    // The versions pointer reaches nested records: at version 0 a Point
    // carries only x.
    const FixedVersions v0(0);
    Point p;
    p.x = 3;
    p.y = 4;
    EXPECT_EQ(p.toBinary(&v0).toHex(), QByteArray("0300"));
    // One count byte, then two points of two bytes each, as y is left out. The extra parentheses
    // keep the commas in the template arguments and braces from splitting the macro argument.
    EXPECT_EQ((Vector<Point, 4>{p, p}.toBinary(&v0).toHex()), QByteArray("0203000300"));
    const FixedVersions v2(2);
    // Version 2 lies past the range of both fields, so the record writes no bytes at all.
    EXPECT_TRUE(p.toBinary(&v2).isEmpty());
}

TEST(Record, absentOptionalLeavesItsKeyOut)
{
    const Track t = sampleTrack();
    const QJsonObject o = t.toJson().toObject();
    EXPECT_FALSE(o.contains(QStringLiteral("origin")));
    EXPECT_EQ(o.value(QStringLiteral("speed")), QJsonValue(2.0));
    EXPECT_EQ(o.value(QStringLiteral("count")), QJsonValue(-1));
    // QJsonObject keeps its keys sorted, so count comes first although name is the first field
    // written. The whole number 2.0 prints as 2.
    EXPECT_EQ(QJsonDocument(o).toJson(QJsonDocument::Compact),
              QByteArray("{\"count\":-1,\"flags\":[false,true],\"name\":\"north\","
                         "\"points\":[{\"x\":1,\"y\":-1}],\"speed\":2}"));

    Track back;
    back.fromJson(o);
    EXPECT_EQ(back.count, 0xFFFFFFFFu);
    // Comparing the binary forms covers all fields at once, including the origin that had no key
    // in the JSON.
    EXPECT_EQ(back.toBinary(), t.toBinary());
}

TEST(Record, jsonMemberRules)
{
    Track t = sampleTrack();
    // A missing optional key keeps the field; the other missing members read
    // as undefined (empty, zero).
    t.fromJson(QJsonObject{});
    EXPECT_TRUE(t.speed.isPresent());
    EXPECT_EQ(t.name.value(), QString());
    EXPECT_TRUE(t.points.isEmpty());
    EXPECT_EQ(t.count, 0u);
    EXPECT_EQ(t.flags, (Array<bool, 2>()));

    // A null member makes an optional absent and resets any other field.
    Track u = sampleTrack();
    // Makes origin present beforehand, so the object given below is read into an optional that
    // already holds a value.
    u.origin.setValue(Point());
    u.fromJson(QJsonObject{{QStringLiteral("speed"), QJsonValue::Null},
                           {QStringLiteral("origin"), QJsonObject{{QStringLiteral("x"), 5}}},
                           {QStringLiteral("name"), QJsonValue::Null}});
    EXPECT_FALSE(u.speed.isPresent());
    EXPECT_TRUE(u.origin.isPresent());
    EXPECT_EQ(u.origin.value().x, 5);
    EXPECT_EQ(u.name.value(), QString());
    // Resetting the text does not touch the bound.
    EXPECT_EQ(u.name.maxSize(), 8u);
}

TEST(Serializable, byteArrayFormsIgnoreSurplusAndReportShortData)
{
    Point p;
    // A Point needs four bytes; the trailing ffff is left unread and does not count as an error.
    EXPECT_TRUE(p.fromBinary(hex("01000200ffff")));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    // Two bytes fill x only. The read of y fails and stores zero, replacing the 2 from the call
    // before.
    EXPECT_FALSE(p.fromBinary(hex("0500")));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 0);

    Serializable base;
    // A plain Serializable has no fields: it writes nothing and reads nothing, so even a stray
    // byte counts as success.
    EXPECT_TRUE(base.toBinary().isEmpty());
    EXPECT_TRUE(base.fromBinary(hex("ff")));
    EXPECT_TRUE(base.toJson().isNull());
    EXPECT_EQ(base.toString(), QStringLiteral("Serializable"));
}

TEST(Serializable, orderingIsByTheBinaryForm)
{
    struct Case
    {
        QString left;
        QString right;
    };
    // Strings of bound 255: one count byte, then UTF-8.
    const Case smallerFirst[] = {
        {QStringLiteral("ab"), QStringLiteral("abc")},    // count byte differs first
        {QStringLiteral("\u007f"), QStringLiteral("\u0080")}, // 7f < c2: unsigned bytes
        {QStringLiteral("b"), QStringLiteral("c")},
    };
    for (const Case& c : smallerFirst) {
        const String<255> l(c.left);
        const String<255> r(c.right);
        EXPECT_TRUE(l < r) << c.left.toStdString();
        EXPECT_FALSE(l > r);
        EXPECT_TRUE(r > l);
        EXPECT_FALSE(r < l);
    }
    const String<255> same(QStringLiteral("same"));
    // Equal values must be unordered in both directions, as std::map requires of its keys.
    EXPECT_FALSE(same < same);
    EXPECT_FALSE(same > same);

    // A proper prefix is the smaller value: an absent optional (00) against
    // a present one (01 ...), and a shorter array of bytes.
    EXPECT_EQ(Serializable::compareBinary(hex("0102"), hex("010203")), -1);
    // The first differing byte decides before length does: 80 is 128 and beats 7f, which is 127.
    // Compared as signed chars, the result would flip.
    EXPECT_EQ(Serializable::compareBinary(hex("80"), hex("7fff")), 1);
    EXPECT_EQ(Serializable::compareBinary(QByteArray(), QByteArray()), 0);

    // Records serve as map keys; the ordering ignores any version table.
    Point a;
    a.x = 1;
    a.y = 0x100; // bytes 0100 0001
    Point b;
    b.x = 2; // bytes 0200 0000
    // The first byte, 01 against 02, settles it, so the larger y in a plays no part. As the low
    // byte comes first, this order is not numeric: x = 256 (00 01) sorts before x = 1 (01 00).
    EXPECT_TRUE(a < b);
    std::map<Vector<quint8, 8>, int> byVector;
    // The larger number is inserted first and must still come out in front, so the check below
    // depends on the ordering of the keys.
    byVector[Vector<quint8, 8>{2}] = 2;
    byVector[Vector<quint8, 8>{1, 9}] = 1;
    // Count byte first: {2} (01 02) sorts before {1, 9} (02 01 09).
    EXPECT_EQ(byVector.begin()->second, 2);
}
