/*
 * Checks the organization record, whose size varies with its strings and optional parts, and the
 * messages that carry it. A string is written as a length byte and its text, an optional as a flag
 * byte followed by the value only if present; the sizes and offsets expected here are sums of
 * these. The JSON tests tell a missing key from a null one. The last test sends and delivers
 * through one family object whose peer is newer.
 */
#include "DeviceChecks.h"

#include <entitywire/GetIdList.h>
#include <entitywire/Id.h>
#include <entitywire/IdList.h>
#include <orgwire/Organization.h>
#include <orgwire/OrganizationFamily.h>
#include <orgwire/OrganizationFiles.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;
using namespace devicetest;

namespace {

// Sets the optional files, icon and path, and leaves some plain strings empty. The size test
// counts the characters of these texts, so changing one means changing its sum.
org::Organization sample()
{
    org::Organization organization;
    organization.setId(QString("123e4567-e89b-12d3-a456-426614174000"));
    organization.setName(QString("Inspections SA"));
    // Two optionals are nested: the files may be absent, and files that are present may still lack
    // an icon.
    organization.editFiles().setValue(org::OrganizationFiles(kelnetqt::Optional<kelnetqt::String<255>>(
        kelnetqt::String<255>(QString("icons/org.png")))));
    organization.editAudit().setCreatedBy(QString("admin"));
    organization.editAudit().setCreatedDate(1700000000);
    organization.editPath().setValue(QString("/data/org"));
    organization.editPalette().setPrimary(QString("#112233"));
    return organization;
}

} // namespace

TEST(OrganizationFamily, IdentityAndMessages)
{
    EXPECT_EQ(org::OrganizationFamily::Id, 29);
    EXPECT_EQ(org::OrganizationFamily::Version, 0);
    EXPECT_EQ(org::OrganizationFamily::Hash, 0xFFD1);
    EXPECT_EQ(org::OrganizationFamily::OrganizationId, 1);
    EXPECT_EQ(org::OrganizationFamily::GetOrganizationId, 2);
    EXPECT_EQ(org::OrganizationFamily::SetOrganizationId, 3);
    EXPECT_EQ(org::OrganizationFamily::DeleteOrganizationId, 4);
    EXPECT_EQ(org::OrganizationFamily::OrganizationListId, 5);
    EXPECT_EQ(org::OrganizationFamily::GetOrganizationListId, 6);

    org::OrganizationFamily family;
    checkFamily(family, 29, 0, 0xFFD1, "OrganizationFamily",
                {{1, "Organization", "org::Organization"},
                 {2, "GetOrganization", "ent::Id"},
                 {3, "SetOrganization", "org::Organization"},
                 {4, "DeleteOrganization", "ent::Id"},
                 {5, "OrganizationList", "ent::IdList"},
                 {6, "GetOrganizationList", "ent::GetIdList"}});
}

// An empty organization adds up to 27 bytes and the sample to 114. In the sample, "admin" takes 1
// + 5 bytes, and the palette 1 + 7 for its one colour plus a length byte for each of the four
// empty ones.
TEST(OrganizationFamily, RecordSizesAndTexts)
{
    // id, name, files, audit (1 + 8 + 1 + 8), path, palette (5 empty strings).
    checkRecords(29, 0,
                 {{record(org::OrganizationFiles()), 1, "OrganizationFiles:\n- Icon = "},
                  {record(org::Organization()), 1 + 1 + 1 + 18 + 1 + 5},
                  // id 36, name 14, files with a 13-byte icon, audit by "admin", path 9, palette "#112233".
                  {record(sample()), 37 + 15 + (1 + 1 + 14) + (6 + 8 + 1 + 8) + (1 + 10) + (8 + 4)}});
    EXPECT_TRUE(org::Organization().toString().startsWith("Organization:\n- Id = - Name = - Files = - Audit = Audit:\n"));
    EXPECT_TRUE(sample().toString().contains("- Files = OrganizationFiles:\n- Icon = icons/org.png- Audit = "));
}

TEST(OrganizationFamily, FilesWithoutIcon)
{
    org::Organization organization;
    const QByteArray absent = organization.toBinary(nullptr);
    // Bytes 0 and 1 are the lengths of the empty id and name, so the flag of the files is at
    // offset 2.
    EXPECT_EQ(absent.mid(2, 1), hex("00"));

    organization.editFiles().setValue(org::OrganizationFiles());
    const QByteArray bytes = organization.toBinary(nullptr);
    // 01 says that the files are present, 00 that their icon is not. That is one byte more than
    // for absent files, which have no icon flag.
    EXPECT_EQ(bytes.mid(2, 2), hex("01 00"));
    EXPECT_EQ(bytes.size(), absent.size() + 1);
    const QJsonObject json = organization.toJson().toObject();
    EXPECT_EQ(json.value("files").toObject(), QJsonObject());
    // Needed beside the line above, because toObject() also gives an empty object for a missing
    // key.
    EXPECT_TRUE(json.contains("files"));
    EXPECT_FALSE(json.contains("path"));

    org::Organization read;
    ASSERT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read, organization);
    EXPECT_TRUE(read.files().isPresent());
    // Reading keeps both levels apart: files without an icon do not turn into absent files.
    EXPECT_FALSE(read.files().value().icon().isPresent());
}

TEST(OrganizationFamily, OptionalsFromJson)
{
    org::Organization organization = sample();
    // The sample has all of these fields filled, so those found at their defaults below were reset
    // by this call.
    organization.fromJson(QJsonObject{{"name", "Other"}});
    // Missing optionals stay; the others are replaced.
    EXPECT_TRUE(organization.files().isPresent());
    EXPECT_EQ(organization.path().value().value(), "/data/org");
    EXPECT_EQ(organization.id().value(), QString());
    EXPECT_EQ(organization.name().value(), "Other");
    EXPECT_EQ(organization.audit(), ent::Audit());
    EXPECT_EQ(organization.palette(), sty::Palette());

    // An explicit null clears an optional, where a missing key had left it as it was.
    organization.fromJson(QJsonObject{{"files", QJsonValue()}, {"path", QJsonValue()}});
    EXPECT_FALSE(organization.files().isPresent());
    EXPECT_FALSE(organization.path().isPresent());

    const org::Organization full = sample();
    org::Organization back;
    back.fromJson(full.toJson());
    EXPECT_EQ(back, full);
}

TEST(OrganizationFamily, AbsentPathTextIgnoredByEquality)
{
    org::Organization left;
    org::Organization right;
    // editValue() changes the text without marking the path as present, so both paths stay absent
    // and their different texts do not count.
    left.editPath().editValue().setValue(QString("left"));
    right.editPath().editValue().setValue(QString("right"));
    EXPECT_EQ(left, right);
    // Only the right path becomes present; the left one is still absent, so the flags alone
    // already make the two unequal.
    right.editPath().setPresent(true);
    EXPECT_NE(left, right);
}

TEST(OrganizationFamily, StringsCutToTheirCapacity)
{
    org::Organization organization;
    organization.setId(longText());
    organization.setName(longText());
    organization.editPath().setValue(longText());
    organization.editFiles().editValue().editIcon().setValue(longText());
    // editValue() does not set the flag, so without this line the files, icon included, would not
    // be written.
    organization.editFiles().setPresent(true);
    const QByteArray bytes = organization.toBinary(nullptr);
    // 37 + 65 + (1 + 1 + 256) + 18 + (1 + 256) + 5.
    EXPECT_EQ(bytes.size(), 37 + 65 + 258 + 18 + 257 + 5);
    // The length byte tells the length after the cut, not that of the text given. The limits are
    // 36 for the id, 64 for the name and 255, the most a length byte can hold, for path and icon.
    EXPECT_EQ(quint8(bytes.at(0)), 36);
    EXPECT_EQ(quint8(bytes.at(37)), 64);
    // The id takes 1 + 36 bytes and the name 1 + 64. The flags of files and icon follow at 102 and
    // 103, which puts the icon's length at 104.
    EXPECT_EQ(quint8(bytes.at(37 + 65 + 2)), 255);
}

TEST(OrganizationFamily, NewerPeerMovesNothing)
{
    kelnetqt::FamiliesVersion versions;
    // One above the family's own version 0, which is enough to leave out all of the record's
    // fields.
    versions.setVersion(29, 1);
    org::OrganizationFamily family;
    family.setVersions(&versions);
    // The message itself is still sent: payloadOf() fails the test unless there is exactly one, so
    // empty here means a message without content.
    EXPECT_TRUE(payloadOf(family, 1, [&] { family.sendOrganization(sample()); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 3, [&] { family.sendSetOrganization(sample()); }).isEmpty());
    // The entities' payloads follow their own family.
    EXPECT_EQ(payloadOf(family, 2, [&] { family.sendGetOrganization(ent::Id(QString("abc"))); }), hex("03 61 62 63"));

    QSignalSpy organizations(&family, &org::OrganizationFamily::setOrganizationReceived);
    // The reverse direction: with these versions, empty content is read as a default organization
    // and is not reported as a failure.
    deliver(family, 3, QByteArray());
    ASSERT_EQ(organizations.count(), 1);
    EXPECT_EQ(organizations.at(0).at(0).value<org::Organization>(), org::Organization());
}
