/*
 * Checks the records and messages of family 21 at version 0, above all a 160 by 120 frame of
 * 16-bit pixels behind a 24-byte header. A patterned frame is encoded, then cut, extended, edited
 * as JSON or read under another version, and the result is compared with the pattern or with
 * zeros. Several checks depend on the pattern containing no zero, since zero is what an unread
 * pixel holds.
 */
#include "RobotStateChecks.h"

#include <thermalwire/FrameInfos.h>
#include <thermalwire/ThermalFamily.h>
#include <thermalwire/ThermalFrame160x120.h>
#include <thermalwire/ThermalInfos.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace familytest;
using namespace robotstatetest;

namespace {

constexpr int Width = 160;
constexpr int Height = 120;
constexpr int HeaderBytes = 24;
// 24 + 2 * 160 * 120 = 38424 bytes. The header is two frame infos of 12 bytes each.
constexpr int FrameBytes = HeaderBytes + 2 * Width * Height;

// Row by row: x must stay below 160, or the result falls into the next row. element(0, 1) is 160,
// directly after element(159, 0).
int element(int x, int y)
{
    return y * Width + x;
}

// A frame whose every pixel differs from its neighbours (on the heap: a frame
// is a value of 38 kB).
std::unique_ptr<thm::ThermalFrame160x120> frame()
{
    auto value = std::make_unique<thm::ThermalFrame160x120>();
    // The two infos differ in both fields, so mixing them up would show in a comparison.
    value->setFrameInfos(thm::FrameInfos(4711, 1700000000000000ull));
    value->setCameraFrameInfos(thm::FrameInfos(99, 1700000000000123ull));
    // The cast wraps at 65536: pixel 9362 is 65535 and pixel 9363 is 6. Because 7 is odd, no value
    // repeats within the 19200 pixels, and none of them is 0.
    for (int i = 0; i < Width * Height; ++i)
        value->editPixels()[size_t(i)] = quint16(i * 7 + 1);
    return value;
}

} // namespace

TEST(ThermalFamily, IdentityAndMessages)
{
    thm::ThermalFamily family;
    checkFamily(family, 21, 0, 0xFF95, "ThermalFamily",
                {{1, "ThermalFrame160x120", "thm::ThermalFrame160x120"}, {2, "ThermalInfos", "thm::ThermalInfos"}});
    EXPECT_EQ(thm::ThermalFamily::Hash, 0xFF95);
    EXPECT_EQ(ownMethods(family), 2 + 1 + 3 * 2);
    EXPECT_EQ(family.messageName(3), "Unknown(0x03)");
    veldratest::LogCapture log;
    deliver(family, 3, QByteArray());
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 3 for family 21"}));
}

TEST(ThermalFamily, Records)
{
    // The status has its top bit set and must print as 2147483649, which a signed field would show
    // as a negative number. The temporary behind *frame() lives until this whole statement ends.
    checkRecords(21, 0,
                 {{record(thm::FrameInfos(7, 8)), 12, "FrameInfos:\n- FrameId = 7- Timestamp = 8"},
                  {record(thm::ThermalInfos(1700000000000000ull, 3, 0x80000001u, 38.25f, 1234)), 22,
                   "ThermalInfos:\n- Timestamp = 1700000000000000- Error = 3- Status = 2147483649"
                   "- HousingTemp = 38.250000- FrameCounter = 1234"},
                  {record(*frame()), FrameBytes}});
    const QString text = thm::ThermalFrame160x120().toString();
    EXPECT_TRUE(text.startsWith("ThermalFrame160x120:\n- FrameInfos = FrameInfos:\n- FrameId = 0- Timestamp = 0"
                                "- CameraFrameInfos = FrameInfos:\n"));
    EXPECT_TRUE(text.contains("- Timestamp = 0- Pixels = 0\n0\n"));
    EXPECT_TRUE(text.endsWith("\n0"));
    // Three line breaks follow the record names, one for the frame and two for its infos. The
    // pixels add 19199 because they are separated by breaks, not ended by them.
    EXPECT_EQ(text.count(QLatin1Char(0x0a)), 3 + Width * Height - 1);
}

TEST(ThermalFamily, PixelIndexing)
{
    auto value = std::make_unique<thm::ThermalFrame160x120>();
    // The three pixels are the end of the first row, the start of the second and the last of the
    // frame, where a swap of x and y or a wrong row length would show.
    value->editPixels()[size_t(element(159, 0))] = 0x0102;
    value->editPixels()[size_t(element(0, 1))] = 0x0304;
    value->editPixels()[size_t(element(159, 119))] = 0x0506;
    EXPECT_EQ(element(159, 0), 159);
    EXPECT_EQ(element(0, 1), 160);
    EXPECT_EQ(element(159, 119), 19199);

    // Line by line on the wire, little-endian, after the two frame infos.
    const QByteArray bytes = value->toBinary(nullptr);
    // Starts at byte 24 + 318 = 342 and spans pixels 159, 160 and 161, so the rows follow each
    // other without padding.
    EXPECT_EQ(bytes.mid(HeaderBytes + 2 * 159, 6), hex("02 01 04 03 00 00"));
    EXPECT_EQ(bytes.right(2), hex("06 05"));
    // JSON holds one flat array in the same order, not an array per row.
    const QJsonArray json = value->toJson().toObject().value("pixels").toArray();
    EXPECT_EQ(json.size(), Width * Height);
    EXPECT_EQ(json.at(159), QJsonValue(0x0102));
    EXPECT_EQ(json.at(160), QJsonValue(0x0304));
    EXPECT_EQ(json.at(19199), QJsonValue(0x0506));
}

TEST(ThermalFamily, FrameFromJson)
{
    QJsonArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(1000 + i);
    QJsonObject json = frame()->toJson().toObject();
    json.insert("pixels", hundred);
    // Starts from a full frame, so pixels left over from before would be noticed: the 100 given
    // values are taken and the other 19100 must become 0.
    auto read = std::make_unique<thm::ThermalFrame160x120>(*frame());
    EXPECT_TRUE(read->fromJson(json));
    for (int i = 0; i < Width * Height; ++i)
        if (read->pixels()[size_t(i)] != (i < 100 ? 1000 + i : 0)) {
            ADD_FAILURE() << "pixel " << i << " is " << read->pixels()[size_t(i)];
            // Stops at the first mismatch, since one cause could otherwise report thousands of
            // pixels.
            break;
        }
    EXPECT_EQ(read->frameInfos(), thm::FrameInfos(4711, 1700000000000000ull));

    // A missing key clears the pixels too, including the hundred read just before.
    json.remove("pixels");
    EXPECT_TRUE(read->fromJson(json));
    EXPECT_EQ(read->pixels(), (kelnetqt::Array<quint16, 19200>()));
}

TEST(ThermalFamily, FrameMessageLengths)
{
    const QByteArray bytes = frame()->toBinary(nullptr);
    thm::ThermalFamily family;
    QSignalSpy frames(&family, &thm::ThermalFamily::thermalFrame160x120Received);
    {
        veldratest::LogCapture log;
        // One byte short is enough to reject the whole message, and no signal is emitted.
        deliver(family, 1, bytes.chopped(1));
        EXPECT_EQ(log.texts(), QStringList({"Failed to deserialize message: 1"}));
        EXPECT_EQ(frames.count(), 0);
    }
    // Surplus bytes after a complete frame are ignored.
    deliver(family, 1, bytes + hex("AA BB CC"));
    ASSERT_EQ(frames.count(), 1);
    EXPECT_TRUE(lastRecord<thm::ThermalFrame160x120>(frames) == *frame());

    // Family 21 at 1: nothing written, and reading leaves a zero frame.
    kelnetqt::FamiliesVersion table;
    table.setVersion(21, 1);
    family.setVersions(&table);
    EXPECT_TRUE(frame()->toBinary(&table).isEmpty());
    const QList<QByteArray> sent = sentContents(family, [&family] { family.sendThermalFrame160x120(*frame()); });
    // The message still goes out, but with an empty content.
    EXPECT_EQ(sent, QList<QByteArray>({{}}));
    // The same full payload now counts as surplus: no field is read from it, yet the frame is
    // still announced, with default values.
    deliver(family, 1, bytes);
    ASSERT_EQ(frames.count(), 2);
    EXPECT_TRUE(lastRecord<thm::ThermalFrame160x120>(frames) == thm::ThermalFrame160x120());
}

TEST(ThermalFamily, TruncatedFrameKeepsWholePixelsOnly)
{
    // The pixels read as one block: a frame cut anywhere keeps every pixel
    // read whole, zeros for the rest (a pixel cut in half included), and
    // reports failure.
    const QByteArray bytes = frame()->toBinary(nullptr);
    // The lengths cover a cut inside the header, right after it, and in the middle of a pixel. 24
    // + 201 = 225 bytes hold 100 whole pixels and half of another; both lengths near the end leave
    // 19199 whole.
    for (int length : {0, 12, 23, HeaderBytes, HeaderBytes + 1, HeaderBytes + 2 * 100 + 1, FrameBytes - 2,
                       FrameBytes - 1}) {
        SCOPED_TRACE(length);
        auto read = std::make_unique<thm::ThermalFrame160x120>();
        EXPECT_FALSE(read->fromBinary(bytes.left(length), nullptr));
        // Integer division drops the half pixel: (225 - 24) / 2 is 100.
        const int whole = length < HeaderBytes ? 0 : (length - HeaderBytes) / 2;
        int wrong = -1;
        for (int i = 0; i < Width * Height && wrong < 0; ++i)
            if (read->pixels()[size_t(i)] != (i < whole ? quint16(i * 7 + 1) : 0))
                wrong = i;
        EXPECT_EQ(wrong, -1) << "first wrong pixel";
        // The first info fills bytes 0 to 11, so it is complete from length 12 on, even where the
        // second is missing.
        if (length >= 12) {
            EXPECT_EQ(read->frameInfos(), frame()->frameInfos());
        }
    }
}
