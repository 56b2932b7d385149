/*
 * Pins the bootloader family: message ids, fixed-size records, exact payloads, and reading from
 * bytes and from JSON. Blocks come from blockOf, whose counting pattern makes a shifted or missing
 * byte visible, and arrays of a chosen length come from numbers. The byte arrays have a fixed size
 * and no length prefix, so a short payload is an error, whereas a short JSON array is filled up
 * with zeros. The last test covers a peer whose version differs.
 */
#include "DeviceChecks.h"

#include <bootwire/BlockData.h>
#include <bootwire/BlockNumber.h>
#include <bootwire/BootloaderFamily.h>
#include <bootwire/FirmwareHash.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;
using namespace devicetest;

namespace {

// Builds a block with data bytes 0xA0, 0xA1 and so on up to 0xBF, so that each position has its
// own value. Only the block number varies between calls.
bld::BlockData blockOf(quint32 number)
{
    bld::BlockData block;
    block.setBlock(number);
    for (int i = 0; i < 32; ++i)
        block.editData()[i] = quint8(0xA0 + i);
    return block;
}

// Gives 1 to count, so the element at index i is i + 1. Counts below and above the size of the
// target array exercise filling up and cutting off.
QJsonArray numbers(int count)
{
    QJsonArray array;
    for (int i = 1; i <= count; ++i)
        array.append(i);
    return array;
}

} // namespace

TEST(BootloaderFamily, IdentityAndMessages)
{
    EXPECT_EQ(bld::BootloaderFamily::Id, 254);
    EXPECT_EQ(bld::BootloaderFamily::Version, 2);
    EXPECT_EQ(bld::BootloaderFamily::Hash, 0xF14F);
    EXPECT_EQ(bld::BootloaderFamily::RequestFirmwareHashId, 1);
    EXPECT_EQ(bld::BootloaderFamily::StartFirmwareUpgradeId, 2);
    EXPECT_EQ(bld::BootloaderFamily::BootId, 3);
    EXPECT_EQ(bld::BootloaderFamily::FirmwareHashId, 4);
    EXPECT_EQ(bld::BootloaderFamily::RequestBlockId, 5);
    EXPECT_EQ(bld::BootloaderFamily::BlockId, 6);

    bld::BootloaderFamily family;
    // Messages 2 and 5 share the record type BlockNumber, so the id alone tells a start request
    // from a block request.
    checkFamily(family, 254, 2, 0xF14F, "BootloaderFamily",
                {{1, "RequestFirmwareHash", {}},
                 {2, "StartFirmwareUpgrade", "bld::BlockNumber"},
                 {3, "Boot", {}},
                 {4, "FirmwareHash", "bld::FirmwareHash"},
                 {5, "RequestBlock", "bld::BlockNumber"},
                 {6, "Block", "bld::BlockData"}});
    EXPECT_EQ(family.messageName(7), "Unknown(0x07)");
}

TEST(BootloaderFamily, RecordSizesAndTexts)
{
    // A byte array prints one element per line, so 20 zeros have 19 line breaks between them.
    QString zeros20 = "0";
    for (int i = 1; i < 20; ++i)
        zeros20 += "\n0";
    // The 20 hash bytes stand alone, and a block is 4 bytes of number plus 32 of data. Default and
    // filled blocks have the same size.
    checkRecords(254, 2,
                 {{record(bld::FirmwareHash()), 20, "FirmwareHash:\n- Hash = " + zeros20},
                  {record(bld::BlockNumber()), 4, "BlockNumber:\n- Block = 0"},
                  {record(bld::BlockData()), 36},
                  {record(blockOf(9)), 36}});
    EXPECT_TRUE(bld::BlockData().toString().startsWith("BlockData:\n- Block = 0- Data = 0\n0\n"));
}

TEST(BootloaderFamily, PayloadsOfEachMessage)
{
    bld::BootloaderFamily family;
    EXPECT_EQ(payloadOf(family, 1, [&] { family.sendRequestFirmwareHash(); }), QByteArray());
    // The digits are all different so that the byte order shows: the lowest byte, 04, goes first.
    EXPECT_EQ(payloadOf(family, 2, [&] { family.sendStartFirmwareUpgrade(bld::BlockNumber(0x01020304)); }),
              hex("04 03 02 01"));
    EXPECT_EQ(payloadOf(family, 3, [&] { family.sendBoot(); }), QByteArray());
    bld::FirmwareHash hash;
    // Marks both ends of the hash, with 18 zeros expected between them, which also fixes the total
    // of 20.
    hash.editHash()[0] = 0x11;
    hash.editHash()[19] = 0x99;
    EXPECT_EQ(payloadOf(family, 4, [&] { family.sendFirmwareHash(hash); }),
              hex("11") + QByteArray(18, '\0') + hex("99"));
    EXPECT_EQ(payloadOf(family, 5, [&] { family.sendRequestBlock(bld::BlockNumber(7)); }), hex("07 00 00 00"));
    const QByteArray block = payloadOf(family, 6, [&] { family.sendBlock(blockOf(7)); });
    EXPECT_EQ(block.size(), 36);
    EXPECT_EQ(block.left(5), hex("07 00 00 00 A0"));
    // Index 35 is the 4 number bytes plus data index 31, whose value is 0xA0 + 31 = 0xBF.
    EXPECT_EQ(quint8(block.at(35)), 0xA0 + 31);
}

TEST(BootloaderFamily, BlockOf36BytesDecodesAnd35Fails)
{
    bld::BootloaderFamily family;
    QSignalSpy blocks(&family, &bld::BootloaderFamily::blockReceived);
    const QByteArray bytes = blockOf(3).toBinary(nullptr);
    // Makes sure that the 35 bytes delivered below are exactly one too few.
    ASSERT_EQ(bytes.size(), 36);

    veldratest::LogCapture log;
    deliver(family, 6, bytes.left(35));
    // A block that is one byte short is dropped as a whole and not passed on half filled.
    EXPECT_EQ(blocks.count(), 0);
    EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 6"));

    // The same family object takes the full block afterwards, so the failed read leaves nothing
    // behind that disturbs the next one.
    deliver(family, 6, bytes);
    ASSERT_EQ(blocks.count(), 1);
    EXPECT_EQ(blocks.at(0).at(0).value<bld::BlockData>(), blockOf(3));
}

TEST(BootloaderFamily, HashAndDataFromJson)
{
    // One JSON value for the hash and the number of bytes it should fill.
    struct Case
    {
        const char* what;
        QJsonValue hash;
        int ones; // leading bytes 1, 2, 3, ... before the zeros
    };
    // 5 numbers fill indexes 0 to 4 and the rest becomes 0. Of 25 numbers the first 20 are kept.
    // Null and text count as an empty array.
    for (const Case& c : {Case{"5 numbers", numbers(5), 5}, Case{"25 numbers", numbers(25), 20},
                          Case{"null", QJsonValue(), 0}, Case{"not an array", QJsonValue("abc"), 0}}) {
        SCOPED_TRACE(c.what);
        bld::FirmwareHash hash;
        // The last byte is preset so that a value left over from before the read would be noticed,
        // above all in the cases that supply fewer than 20 numbers.
        hash.editHash()[19] = 0xFF;
        hash.fromJson(QJsonObject{{"hash", c.hash}});
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(hash.hash()[i], i < c.ones ? i + 1 : 0) << i;
    }
    bld::FirmwareHash absent;
    absent.editHash()[0] = 1;
    // An object without the key clears the hash just as null does.
    absent.fromJson(QJsonObject());
    EXPECT_EQ(absent, bld::FirmwareHash());

    bld::BlockData block;
    block.fromJson(QJsonObject{{"block", 12}, {"data", numbers(40)}});
    EXPECT_EQ(block.block(), 12u);
    // Of the 40 numbers only 32 fit, so index 31 holds 32 and the others are dropped.
    EXPECT_EQ(block.data()[31], 32);
    const QJsonObject json = blockOf(5).toJson().toObject();
    EXPECT_EQ(json.value("data").toArray().size(), 32);
    EXPECT_EQ(json.value("data").toArray().at(0).toInt(), 0xA0);
    bld::BlockData back;
    back.fromJson(json);
    // Writing to JSON and reading back gives an equal block, number and data included.
    EXPECT_EQ(back, blockOf(5));
}

TEST(BootloaderFamily, BlocksDifferingInTheLastByte)
{
    bld::BlockData other = blockOf(1);
    // Flips the lowest bit of the final byte, 0xBF to 0xBE, so a comparison that stops early would
    // call the blocks equal.
    other.editData()[31] ^= 1;
    EXPECT_NE(other, blockOf(1));
    // Checked next to the line above because == and != can be separate operators.
    EXPECT_FALSE(other == blockOf(1));
}

TEST(BootloaderFamily, NewerPeerMovesNothing)
{
    kelnetqt::FamiliesVersion versions;
    // The family is at version 2, so 3 closes the gate for its records.
    versions.setVersion(254, 3);
    bld::BootloaderFamily family;
    family.setVersions(&versions);
    EXPECT_TRUE(payloadOf(family, 2, [&] { family.sendStartFirmwareUpgrade(bld::BlockNumber(9)); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 4, [&] { family.sendFirmwareHash(bld::FirmwareHash()); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 6, [&] { family.sendBlock(blockOf(2)); }).isEmpty());

    QSignalSpy blocks(&family, &bld::BootloaderFamily::blockReceived);
    // An empty payload would be too short for a block at a matching version. Here nothing is read,
    // so the delivery succeeds and the signal carries a default block.
    deliver(family, 6, QByteArray());
    ASSERT_EQ(blocks.count(), 1);
    EXPECT_EQ(blocks.at(0).at(0).value<bld::BlockData>(), bld::BlockData());
}
