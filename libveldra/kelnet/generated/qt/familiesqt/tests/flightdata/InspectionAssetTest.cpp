/*
 * Checks the inspection family, number 31, and the asset family, number 30, both at version 0,
 * together with their records. Each family is compared with a message table, then fed unknown
 * numbers and a payload cut inside the tags. The record tests compare bytes with hand-written hex
 * and follow optional files through JSON, where absent, present but empty, and filled must stay
 * distinct. An asset also embeds a record of the mapping family, so its bytes depend on the
 * version of a second family.
 */
#include "FlightDataChecks.h"
#include "FilledRecords.h"

#include <assetwire/Asset.h>
#include <assetwire/AssetFamily.h>
#include <assetwire/AssetFiles.h>
#include <inspectionwire/Inspection.h>
#include <inspectionwire/InspectionFamily.h>
#include <inspectionwire/InspectionFiles.h>
#include <mappingwire/RelocalizationData.h>

#include <kelnetqt/FamiliesVersion.h>

#include <QJsonArray>

using namespace familytest;
using namespace flightdatatest;

namespace {

// A row is number, name and payload type. GetCurrentInspection, number 10, has an empty type and
// so gets its own payload-less check in the test.
const QList<MessageRow> inspectionMessages = {
    {1, "Inspection", "insp::Inspection"},
    {2, "GetInspection", "ent::Id"},
    {3, "SetInspection", "insp::Inspection"},
    {4, "DeleteInspection", "ent::Id"},
    {5, "InspectionList", "ent::IdList"},
    {6, "GetInspectionList", "ent::GetIdList"},
    {7, "InspectionListForAsset", "ent::IdList"},
    {8, "GetInspectionListForAsset", "ent::GetIdList"},
    {9, "SetCurrentInspection", "ent::Id"},
    {10, "GetCurrentInspection", ""},
    {11, "CurrentInspection", "insp::Inspection"},
};

// All eight messages carry a payload, so this family has no payload-less check.
const QList<MessageRow> assetMessages = {
    {1, "Asset", "ast::Asset"},
    {2, "GetAsset", "ent::Id"},
    {3, "SetAsset", "ast::Asset"},
    {4, "DeleteAsset", "ent::Id"},
    {5, "AssetList", "ent::IdList"},
    {6, "GetAssetList", "ent::GetIdList"},
    {7, "AssetListForOrganization", "ent::IdList"},
    {8, "GetAssetListForOrganization", "ent::GetIdList"},
};

// The ids are "0", "1" and so on, so a cut list can be compared with a shorter one: tagsOf(65)
// sent over the wire must equal tagsOf(64). The list itself accepts more than its capacity of 64.
kelnetqt::Vector<tag::Tag, 64> tagsOf(int count)
{
    kelnetqt::Vector<tag::Tag, 64> tags;
    for (int i = 0; i < count; ++i) {
        tag::Tag tag;
        tag.setId(QString::number(i));
        tags.append(tag);
    }
    return tags;
}

// The bytes from the start of the tags on, of a record whose audit and path
// flag close it.
int tagsStart(const QByteArray& bytes, const kelnetqt::Vector<tag::Tag, 64>& tags)
{
    // Starts at 1 for the byte that counts the tags, so the offset returned is that of the count,
    // not of the first tag. The 18 is the size of an unfilled audit and the 1 the flag of an
    // absent path; a record with either filled in would need other numbers.
    int size = 1;
    for (const tag::Tag& tag : tags)
        size += tag.toBinary().size();
    return bytes.size() - 1 - 18 - size;
}

} // namespace

TEST(InspectionFamily, IdentityAndMessages)
{
    EXPECT_EQ(insp::InspectionFamily::Id, 31);
    EXPECT_EQ(insp::InspectionFamily::Version, 0);
    EXPECT_EQ(insp::InspectionFamily::Hash, 0xFF98);
    EXPECT_EQ(insp::InspectionFamily::SetCurrentInspectionId, 9);
    EXPECT_EQ(insp::InspectionFamily::GetCurrentInspectionId, 10);
    EXPECT_EQ(insp::InspectionFamily::CurrentInspectionId, 11);

    insp::InspectionFamily family;
    checkFamily(family, 31, 0, 0xFF98, "InspectionFamily", inspectionMessages);
    // The same pattern as in the other families, four methods for each message and one more: 4 *
    // 11 + 1 = 45.
    EXPECT_EQ(ownMethodCount(family), 45);
    EXPECT_EQ(family.messageName(10), "GetCurrentInspection");
    EXPECT_EQ(family.messageName(12), "Unknown(0x0c)");
    EXPECT_EQ(family.messageName(255), "Unknown(0xff)");
    checkUnsupported(family, {0, 12, 255});
    checkPayloadLess(family, 10, &insp::InspectionFamily::getCurrentInspectionReceived);

    insp::Inspection inspection;
    inspection.setTags(tagsOf(2));
    const QByteArray bytes = inspection.toBinary();
    // Keeps the count, which says 2, and two bytes of the first tag, so the data ends inside the
    // list.
    checkTruncated(family, 11, bytes.left(tagsStart(bytes, inspection.tags()) + 3),
                   &insp::InspectionFamily::currentInspectionReceived);
}

TEST(InspectionRecords, FilesTagsAndJson)
{
    // The 25 bytes are six single zero bytes, the 18 of the audit and the flag of the path.
    checkRecords(31, 0, {{record(insp::Inspection()), 25}, {record(insp::InspectionFiles()), 2}});

    insp::Inspection inspection;
    inspection.editFiles().setPresent(true);
    // Making the files present turns their flag to 01 and adds two more flags, one for each absent
    // path. The zero after them is the tag count.
    EXPECT_EQ(inspection.toBinary(), hex("00 00 00 00 01 00 00 00") + ent::Audit().toBinary() + hex("00"));
    // Present but empty files appear in JSON as an empty object, while absent files have no key at
    // all, so JSON keeps the two apart.
    EXPECT_EQ(jsonOf(inspection)["files"], QJsonObject());
    EXPECT_FALSE(jsonOf(insp::Inspection()).contains("files"));
    EXPECT_EQ(insp::Inspection().toBinary(), hex("00 00 00 00 00 00") + ent::Audit().toBinary() + hex("00"));

    inspection.setTags(tagsOf(65));
    EXPECT_EQ(decoded<insp::Inspection>(inspection.toBinary()).tags(), tagsOf(64));
    EXPECT_EQ(jsonOf(inspection)["tags"].toArray().size(), 65);

    // Files from JSON: a missing path is absent, a missing key keeps, null clears.
    const insp::Inspection thumbed = fromJsonText<insp::Inspection>(R"({"files": {"thumbnail": "t.png"}})");
    // ASSERT guards the lines below, which call value() and need the files to be present.
    ASSERT_TRUE(thumbed.files().isPresent());
    EXPECT_EQ(QString(thumbed.files().value().thumbnail().value()), "t.png");
    EXPECT_FALSE(thumbed.files().value().reportPath().isPresent());
    insp::Inspection kept = thumbed;
    EXPECT_TRUE(kept.fromJson(QJsonObject()));
    EXPECT_EQ(kept.files(), thumbed.files());
    EXPECT_TRUE(kept.fromJson(QJsonDocument::fromJson(R"({"files": null})").object()));
    EXPECT_FALSE(kept.files().isPresent());
    EXPECT_EQ(thumbed.files().value().toString(), "InspectionFiles:\n- ReportPath = - Thumbnail = t.png");
}

TEST(InspectionRecords, OtherVersionCarriesNothing)
{
    insp::InspectionFamily family;
    kelnetqt::FamiliesVersion versions;
    // Version 1 is above the 0 that the inspection knows, so the record writes nothing. ent::Id is
    // unaffected and sends 01 69, the size and the letter "i".
    versions.setVersion(31, 1);
    family.setVersions(&versions);
    SentMessages sent(family);
    insp::Inspection inspection;
    inspection.setName(QString("tank 4"));
    family.sendInspection(inspection);
    family.sendGetInspection(ent::Id(QString("i")));
    ASSERT_EQ(sent.messages.size(), 2);
    EXPECT_TRUE(sent.messages[0].content().isEmpty());
    EXPECT_EQ(sent.messages[1].content(), hex("01 69"));

    QSignalSpy received(&family, &insp::InspectionFamily::inspectionReceived);
    // 01 41 would be the beginning of an inspection with the id "A". At this version the bytes are
    // not read, yet the signal is raised and carries a default record.
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(31, 1), hex("01 41")), kelnetqt::Header());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<insp::Inspection>(), insp::Inspection());
}

TEST(AssetFamily, IdentityAndMessages)
{
    EXPECT_EQ(ast::AssetFamily::Id, 30);
    EXPECT_EQ(ast::AssetFamily::Version, 0);
    EXPECT_EQ(ast::AssetFamily::Hash, 0xFFBA);
    EXPECT_EQ(ast::AssetFamily::AssetId, 1);
    EXPECT_EQ(ast::AssetFamily::GetAssetListForOrganizationId, 8);

    ast::AssetFamily family;
    checkFamily(family, 30, 0, 0xFFBA, "AssetFamily", assetMessages);
    // Eight messages with four methods each, and one more, make 33.
    EXPECT_EQ(ownMethodCount(family), 8 + 1 + 3 * 8);
    EXPECT_EQ(family.messageName(8), "GetAssetListForOrganization");
    EXPECT_EQ(family.messageName(9), "Unknown(0x09)");
    EXPECT_EQ(family.messageName(200), "Unknown(0xc8)");
    checkUnsupported(family, {0, 9, 200});

    ast::Asset asset;
    asset.setTags(tagsOf(1));
    const QByteArray bytes = asset.toBinary();
    // Keeps the tag count and one byte of the single tag.
    checkTruncated(family, 1, bytes.left(tagsStart(bytes, asset.tags()) + 2), &ast::AssetFamily::assetReceived);
}

TEST(AssetRecords, FilesTagsAndRelocalization)
{
    // One byte more than an inspection, for the flag of the relocalization: seven single bytes, 18
    // for the audit and one for the path.
    checkRecords(30, 0, {{record(ast::Asset()), 26}, {record(ast::AssetFiles()), 1}});

    ast::Asset asset;
    asset.editFiles().setPresent(true);
    // After the flag 01 come the absent path inside the files, the absent relocalization and the
    // empty tag list.
    EXPECT_EQ(asset.toBinary(), hex("00 00 00 00 01 00 00 00") + ent::Audit().toBinary() + hex("00"));
    EXPECT_EQ(jsonOf(asset)["files"], QJsonObject());

    asset.setTags(tagsOf(65));
    asset.setName(longText(70));
    const ast::Asset wire = decoded<ast::Asset>(asset.toBinary());
    EXPECT_EQ(wire.tags(), tagsOf(64));
    EXPECT_EQ(QString(wire.name()), longText(64));

    // The relocalization follows the mapping family's version: at version 1 a
    // present one travels as its presence byte alone.
    map::RelocalizationData data;
    data.editPositions().append(map::RelocalizationPosition(math::Vector3(1, 2, 3), QString("chunk")));
    ast::Asset located;
    located.setRelocalization(kelnetqt::Optional<map::RelocalizationData>(data));
    const QByteArray audit = ent::Audit().toBinary();
    EXPECT_EQ(located.toBinary(), hex("00 00 00 00 00 01") + data.toBinary() + hex("00") + audit + hex("00"));
    const WireVersions mappingOne(36, 1);
    // The first five zeros are the same as before, then 01 for the relocalization. Its data is
    // left out, so the next 00 is already the tag count.
    const QByteArray bytes = located.toBinary(&mappingOne);
    EXPECT_EQ(bytes, hex("00 00 00 00 00 01 00") + audit + hex("00"));
    bool ok = false;
    // The reader gets the same versions as the writer. At the default version it would take the
    // tag count and the audit for relocalization data.
    const ast::Asset read = decoded<ast::Asset>(bytes, &mappingOne, &ok);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(read.relocalization().isPresent());
    // The optional is still present after the trip, but the position in it is gone, so it equals a
    // default record.
    EXPECT_EQ(read.relocalization().value(), map::RelocalizationData());
    // A nested record brings its own heading and line break into the text, while an absent
    // optional and an empty list both leave nothing after the equals sign.
    EXPECT_EQ(read.toString(), "Asset:\n- Id = - Name = - Description = - OrganizationId = - Files = "
                               "- Relocalization = RelocalizationData:\n- Positions = - Tags = - Audit = "
                                   + ent::Audit().toString() + "- Path = ");

    // Optionals from JSON: missing keeps, null clears.
    ast::Asset described;
    described.setDescription(kelnetqt::Optional<kelnetqt::String<4096>>(QString("north")));
    ast::Asset kept = described;
    EXPECT_TRUE(kept.fromJson(QJsonObject()));
    EXPECT_EQ(kept.description(), described.description());
    EXPECT_TRUE(kept.fromJson(QJsonDocument::fromJson(R"({"description": null})").object()));
    EXPECT_FALSE(kept.description().isPresent());
    ast::Asset relocated;
    // JSON carries the relocalization in full, so the copy gets back the position that the version
    // 1 bytes lose.
    EXPECT_TRUE(relocated.fromJson(located.toJson()));
    EXPECT_EQ(relocated, located);
}

TEST(InspectionRecords, FilledRecordsReadBack)
{
    checkFilled(31, 0, filledInspection());
}

TEST(AssetRecords, FilledRecordsReadBack)
{
    checkFilled(30, 0, filledAsset());
}
