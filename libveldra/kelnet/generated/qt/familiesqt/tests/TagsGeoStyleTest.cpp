/*
 * Covers three small families, tags, geo and style, that declare no messages and are checked
 * through their records alone. Overlong texts show where the binary form cuts each field while
 * memory and JSON keep the full text. The tag also holds an optional value and an audit record
 * that belongs to another family, so its size depends on presence and on that family's version.
 */
#include "FamilyChecks.h"

#include <entitywire/Audit.h>
#include <geowire/GeoFamily.h>
#include <geowire/Position.h>
#include <stylewire/Palette.h>
#include <stylewire/StyleFamily.h>
#include <tagwire/Tag.h>
#include <tagwire/TagsFamily.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;

TEST(TagsFamily, IdentityAndRecord)
{
    EXPECT_EQ(tag::TagsFamily::Id, 35);
    EXPECT_EQ(tag::TagsFamily::Version, 0);
    EXPECT_EQ(tag::TagsFamily::Hash, 0x9519);
    tag::TagsFamily family;
    checkFamily(family, 35, 0, 0x9519, "TagsFamily", {});

    // Fills each text with longText so that the size shows the limits of the fields.
    tag::Tag full;
    full.setId(longText());
    full.setKey(longText());
    full.editValue().setValue(longText());
    full.setColor(longText());
    full.setAudit(ent::Audit(longText(), 1, longText(), 2));
    // Id, key, value and colour take one byte each when empty and the audit takes 18. When full,
    // the colour is 1 length byte plus 9 characters, and the value needs 2 bytes ahead of its 255
    // characters.
    checkRecords(35, 0,
                 {{record(tag::Tag()), 4 + 18,
                   "Tag:\n- Id = - Key = - Value = - Color = - Audit = Audit:\n- CreatedBy = - CreatedDate = 0"
                   "- LastUpdatedBy = - LastUpdatedDate = 0"},
                  {record(full), 37 + 65 + 2 + 255 + 10 + 146}});

    // The audit keeps the entities family's own gate.
    const WireVersions oldEntities(28, 1);
    // With family 28 at version 1 the audit's 18 bytes vanish, while the tag's own four fields are
    // still written.
    EXPECT_EQ(tag::Tag().toBinary(&oldEntities), hex("00 00 00 00"));
}

TEST(TagsFamily, ValueAndColour)
{
    tag::Tag tag;
    // Ten characters, one more than the wire form takes. The setter keeps them all, and the cut
    // happens in toBinary.
    tag.setColor(QString("#11223344A"));
    EXPECT_EQ(tag.color().value(), "#11223344A");
    // The three zeros are the empty id, the empty key and the absent value, then comes the length
    // 09. The 4 bytes plus 9 characters make up the 13 compared.
    EXPECT_EQ(tag.toBinary(nullptr).left(13), hex("00 00 00 09") + QByteArray("#11223344"));
    // An absent optional is left out of the JSON object, not written as null.
    EXPECT_FALSE(tag.toJson().toObject().contains("value"));

    tag.editValue().setValue(QString("v"));
    // A missing key leaves the optional value as it was; only the explicit null below clears it.
    // Plain fields differ, as a missing altitude further down reads as 0.
    tag.fromJson(QJsonObject{{"key", "k"}});
    ASSERT_TRUE(tag.value().isPresent());
    tag.fromJson(QJsonObject{{"value", QJsonValue::Null}});
    EXPECT_FALSE(tag.value().isPresent());
}

TEST(GeoFamily, IdentityAndRecord)
{
    EXPECT_EQ(geo::GeoFamily::Id, 34);
    EXPECT_EQ(geo::GeoFamily::Version, 0);
    EXPECT_EQ(geo::GeoFamily::Hash, 0xFFC8);
    geo::GeoFamily family;
    checkFamily(family, 34, 0, 0xFFC8, "GeoFamily", {});
    checkRecords(34, 0,
                 {{record(geo::Position()), 20,
                   "Position:\n- Latitude = 0.000000- Longitude = 0.000000- Altitude = 0.000000"}});

    const geo::Position position(46.5, 6.25, 400.0f);
    const QByteArray bytes = position.toBinary(nullptr);
    geo::Position back;
    // 8 + 8 + 4 = 20 bytes are needed, so 19 must be refused.
    EXPECT_FALSE(back.fromBinary(bytes.left(19), nullptr));
    ASSERT_TRUE(back.fromBinary(bytes, nullptr));
    EXPECT_EQ(back, position);

    // The altitude was 400 from the read above, so the 0 shows that a missing key overwrites the
    // old value.
    back.fromJson(QJsonObject{{"latitude", 1.0}, {"longitude", 2.0}});
    EXPECT_EQ(back.altitude(), 0.0f);
    EXPECT_EQ(back.longitude(), 2.0);
}

TEST(StyleFamily, IdentityAndRecord)
{
    EXPECT_EQ(sty::StyleFamily::Id, 37);
    EXPECT_EQ(sty::StyleFamily::Version, 0);
    EXPECT_EQ(sty::StyleFamily::Hash, 0x0759);
    sty::StyleFamily family;
    checkFamily(family, 37, 0, 0x0759, "StyleFamily", {});

    const QString text = longText();
    // Five colours at one length byte each when empty, and at 1 + 9 bytes each when cut to the
    // limit.
    checkRecords(37, 0,
                 {{record(sty::Palette()), 5,
                   "Palette:\n- Primary = - Secondary = - Tertiary = - Neutral = - NeutralVariant = "},
                  {record(sty::Palette(text, text, text, text, text)), 5 * 10}});

    sty::Palette palette;
    // Colour texts are not checked for format, and JSON returns all 12 characters although the
    // wire form stops at 9.
    palette.setNeutralVariant(QString("not a colour"));
    EXPECT_EQ(palette.toJson().toObject().value("neutral_variant").toString(), "not a colour");
}
