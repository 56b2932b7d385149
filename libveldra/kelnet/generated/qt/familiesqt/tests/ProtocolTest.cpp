/*
 * Pins the protocol family: message ids, record sizes, exact bytes, and the flags that travel as a
 * single byte. The two list records are built once empty and once overfilled, which shows that the
 * binary form is capped while the JSON form is not. Small hand-written byte strings then fix field
 * order and byte order, and the last test covers the conversions of the flags to text, JSON and
 * bit numbers.
 */
#include "FamilyChecks.h"

#include <protocolwire/CompatibilityFlags.h>
#include <protocolwire/FamiliesCompatibility.h>
#include <protocolwire/FamiliesVersions.h>
#include <protocolwire/FamilyCompatibility.h>
#include <protocolwire/FamilyVersion.h>
#include <protocolwire/ProtocolFamily.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;

TEST(ProtocolFamily, IdentityAndMessages)
{
    EXPECT_EQ(ptc::ProtocolFamily::Id, 250);
    EXPECT_EQ(ptc::ProtocolFamily::Version, 2);
    EXPECT_EQ(ptc::ProtocolFamily::Hash, 0x6C67);
    EXPECT_EQ(ptc::ProtocolFamily::GetFamiliesVersionsId, 1);
    EXPECT_EQ(ptc::ProtocolFamily::FamiliesVersionsId, 2);
    EXPECT_EQ(ptc::ProtocolFamily::FamiliesCompatibilityId, 3);
    ptc::ProtocolFamily family;
    checkFamily(family, 250, 2, 0x6C67, "ProtocolFamily",
                {{1, "GetFamiliesVersions", {}},
                 {2, "FamiliesVersions", "ptc::FamiliesVersions"},
                 {3, "FamiliesCompatibility", "ptc::FamiliesCompatibility"}});
}

TEST(ProtocolFamily, RecordSizesAndTexts)
{
    ptc::FamiliesVersions versions;
    ptc::FamiliesCompatibility compatibilities;
    // 70 entries are more than the 64 the wire form carries, and the in-memory lists accept them
    // all. The surplus is dropped only when the bytes are written.
    for (int i = 0; i < 70; ++i) {
        versions.editFamilies().append(ptc::FamilyVersion(quint8(i), 1, 2));
        compatibilities.editFamilies().append(ptc::FamilyCompatibility(quint8(i), ptc::CompatibilityFlags()));
    }
    // An empty FamiliesVersions takes 2 bytes, the end point and the entry count.
    // FamiliesCompatibility has a partner byte as well, hence 3. With 64 entries counted, the
    // sizes become 2 + 320 = 322 and 3 + 128 = 131.
    checkRecords(250, 2,
                 {{record(ptc::FamilyVersion()), 5, "FamilyVersion:\n- Family = 0- Version = 0- Hash = 0"},
                  {record(ptc::FamiliesVersions()), 2, "FamiliesVersions:\n- EndPoint = 0- Families = "},
                  {record(ptc::FamilyCompatibility()), 2,
                   "FamilyCompatibility:\n- Family = 0- Flags = CompatibilityFlags = 0x0"},
                  {record(ptc::FamiliesCompatibility()), 3,
                   "FamiliesCompatibility:\n- EndPoint = 0- Partner = 0- Families = "},
                  // Both lists at their capacity of 64.
                  {record(versions), 2 + 64 * 5},
                  {record(compatibilities), 3 + 64 * 2}});
    // JSON keeps the entries that the binary form cuts off, so the two forms of one overfilled
    // record do not hold the same data.
    EXPECT_EQ(versions.toJson().toObject().value("families").toArray().size(), 70);
}

TEST(ProtocolFamily, WireBytes)
{
    const ptc::FamiliesVersions versions(4, {ptc::FamilyVersion(250, 2, 0x6C67)});
    // End point 04, count 01, then the entry: family FA (250), version 02 00, hash 67 6C. The
    // two-byte fields are little-endian, so 0x6C67 starts with 67.
    EXPECT_EQ(versions.toBinary(nullptr), hex("04 01 FA 02 00 67 6C"));

    ptc::CompatibilityFlags flags;
    flags.setHashDiffers(true);
    const ptc::FamilyCompatibility compatibility(5, flags);
    // Family 5 comes first, then the flags byte. HashDiffers is bit 1, which gives 02.
    EXPECT_EQ(compatibility.toBinary(nullptr), hex("05 02"));
    // End point 04, partner 02 and count 01 precede the two bytes of the entry.
    EXPECT_EQ(ptc::FamiliesCompatibility(4, 2, {compatibility}).toBinary(nullptr), hex("04 02 01 05 02"));
}

TEST(ProtocolFamily, WireTable)
{
    ptc::CompatibilityFlags flags;
    flags.setHashDiffers(true);
    const ptc::FamilyCompatibility compatibility(5, flags);
    checkWire({{record(ptc::FamiliesVersions(4, {ptc::FamilyVersion(250, 2, 0x6C67)})), "04 01 FA 02 00 67 6C"},
               {record(compatibility), "05 02"},
               {record(ptc::FamiliesCompatibility(4, 2, {compatibility})), "04 02 01 05 02"},
               // A peer on a newer protocol family exchanges empty bodies.
               {record(ptc::FamiliesVersions()), "", versionsOf(ptc::ProtocolFamily::Id, 99)}});
    // The number in each row is a bit position, not a mask: Unused at 2 means mask 0x04.
    checkBitfield<ptc::CompatibilityFlags>(
        {{"VersionDiffers", "version_differs", 0}, {"HashDiffers", "hash_differs", 1}, {"Unused", "unused", 2}});
}

TEST(ProtocolFamily, CompatibilityFlags)
{
    ptc::CompatibilityFlags flags;
    flags.setVersionDiffers(true);
    EXPECT_EQ(flags.flags(), 0x01);
    flags.setHashDiffers(true);
    flags.setUnused(true);
    // Bits 0, 1 and 2 add up to 7. The setters touch only their own bit, so VersionDiffers from
    // above is still set.
    EXPECT_EQ(flags.toString(), "CompatibilityFlags = 0x7");
    EXPECT_EQ(flags.toJson().toObject(),
              QJsonObject({{"version_differs", true}, {"hash_differs", true}, {"unused", true}}));
    // The result is the position of the bit, so HashDiffers gives 1 although its mask is 0x02.
    EXPECT_EQ(ptc::CompatibilityFlags::fromString("VersionDiffers"), 0);
    EXPECT_EQ(ptc::CompatibilityFlags::fromString("HashDiffers"), 1);
    EXPECT_EQ(ptc::CompatibilityFlags::fromString("Unused"), 2);
    veldratest::LogCapture log;
    // Names match by exact case, and the JSON spelling is not accepted. The fallback 0 is also the
    // valid answer for VersionDiffers, so the logged warning is the only sign of a failed lookup.
    EXPECT_EQ(ptc::CompatibilityFlags::fromString("unused"), 0);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"unused\" for bitfield CompatibilityFlags"}));
}
