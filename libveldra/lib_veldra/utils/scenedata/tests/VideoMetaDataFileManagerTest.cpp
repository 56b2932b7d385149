/*
 * Checks that thermal frame records survive being written to a file and read back, and pins the
 * file's layout and limits. Each record is 12 bytes, little-endian: a 64-bit microsecond time,
 * then a 16-bit minimum and a 16-bit maximum. Round trips use write and read together, while the
 * layout and bad-input cases replace one side with the fixture's raw byte helpers. Each fixture
 * test gets a fresh temporary folder, so file names can repeat between tests.
 */
#include <scenedata/VideoMetaDataFileManager.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/FullDevice.h>
#include <veldratest/HostileFiles.h>

using korv::ThermalFrameInfo;
using korv::Time;
using korv::VideoMetaDataFileManager;
using Frames = korv::TimeVector<ThermalFrameInfo>;

namespace {

Time micros(double us)
{
    return Time(us, korv::usec, true);
}

class ThermalFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Gives an empty array both for an empty file and for one that cannot be opened.
    QByteArray readBytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

} // namespace

TEST(ThermalFrameInfo, DefaultsAndEquality)
{
    const ThermalFrameInfo d;
    EXPECT_EQ(d.min(), 0);
    EXPECT_EQ(d.max(), 65535);
    EXPECT_FALSE(d.timeStamp().isValid());
    const ThermalFrameInfo a(Time(1.0, korv::sec, true), 3, 4);
    // Equality holds across units: 1 s equals 1,000,000 µs.
    EXPECT_TRUE(a == ThermalFrameInfo(micros(1e6), 3, 4));
    EXPECT_FALSE(a == ThermalFrameInfo(micros(1e6), 3, 5));
    EXPECT_FALSE(a == ThermalFrameInfo(Time(1.0, korv::sec, false), 3, 4));
}

TEST_F(ThermalFiles, RecordBytes)
{
    Frames frames;
    frames.append(ThermalFrameInfo(Time(1.0, korv::sec, true), 300, 4000));
    frames.append(ThermalFrameInfo(micros(1.5), 0, 65535));
    ASSERT_TRUE(VideoMetaDataFileManager::write(path("m.bin"), frames));
    // The first time is 1 s = 1,000,000 µs = 0x0f4240, stored low byte first as 40 42 0f; 300 is
    // 0x012c and 4000 is 0x0fa0.
    EXPECT_EQ(readBytes(path("m.bin")).toHex(' '),
              QByteArray("40 42 0f 00 00 00 00 00 2c 01 a0 0f 01 00 00 00 00 00 00 00 00 00 ff ff"));

    const Frames read = VideoMetaDataFileManager::read(path("m.bin"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read.at(0) == frames.at(0));
    EXPECT_TRUE(read.at(1).timeStamp() == micros(1.0)); // fractions of a microsecond are dropped
    EXPECT_EQ(read.at(1).timeStamp().unit(), korv::usec);
    EXPECT_EQ(read.at(1).max(), 65535);
}

TEST_F(ThermalFiles, RoundTripKeepsOrderTimesAndValues)
{
    Frames frames;
    // Times stay whole and far below 2^53, so a double holds them exactly. The values reach 6993
    // and go down to 64536, so neither cast wraps.
    for (int i = 0; i < 1000; ++i)
        frames.append(ThermalFrameInfo(micros(1e12 + 33333.0 * i), quint16(i * 7), quint16(65535 - i)));
    ASSERT_TRUE(VideoMetaDataFileManager::write(path("m.bin"), frames));
    EXPECT_EQ(readBytes(path("m.bin")).size(), 12 * 1000);
    const Frames read = VideoMetaDataFileManager::read(path("m.bin"));
    ASSERT_EQ(read.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(read.at(i) == frames.at(i)) << i;
}

TEST_F(ThermalFiles, EmptyMissingAndPartialFiles)
{
    writeBytes(path("empty.bin"), QByteArray());
    EXPECT_TRUE(VideoMetaDataFileManager::read(path("empty.bin")).isEmpty());
    EXPECT_TRUE(VideoMetaDataFileManager::read(path("missing.bin")).isEmpty());
    // 25 bytes are two whole records and one spare byte, which is ignored.
    writeBytes(path("partial.bin"), QByteArray(25, '\x01'));
    EXPECT_EQ(VideoMetaDataFileManager::read(path("partial.bin")).size(), 2);
    // The time field is unsigned.
    writeBytes(path("big.bin"), QByteArray::fromHex("ffffffffffffffff0000ffff"));
    const Frames big = VideoMetaDataFileManager::read(path("big.bin"));
    ASSERT_EQ(big.size(), 1);
    // As a double this literal rounds to 2^64; a signed reading of the same bytes would give -1.
    EXPECT_EQ(big.at(0).timeStamp().value(), 18446744073709551615.0);
}

// What is not a regular file, or is larger than a metadata file ever is,
// reads as nothing, at once, and says why.
TEST_F(ThermalFiles, OnlyRegularFilesUnderTheCapAreRead)
{
    QStringList refused;
    for (const veldratest::Hostile kind : veldratest::AllHostile) {
        refused << path(QLatin1String(veldratest::hostileName(kind)));
        ASSERT_TRUE(veldratest::makeHostile(refused.last(), kind));
    }
    refused << path("large.bin");
    ASSERT_TRUE(veldratest::makeFileOfSize(refused.last(), VideoMetaDataFileManager::MaxFileSize + 12));
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        EXPECT_TRUE(VideoMetaDataFileManager::read(name, &error).isEmpty());
        // The message must contain the path as it was passed in.
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
    }
}

TEST_F(ThermalFiles, FailedWritesAnswerFalseAndChangeNothing)
{
    Frames frames;
    frames.append(ThermalFrameInfo(micros(5), 1, 2));
    EXPECT_FALSE(VideoMetaDataFileManager::write(path("no/such/folder/m.bin"), frames));
    // A failed write must not leave parent folders behind.
    EXPECT_FALSE(QDir(path("no")).exists());
    if (veldratest::hasFullDevice()) {
        // On Linux this device opens normally but fails writes for lack of space, so the error
        // appears only after a successful open.
        EXPECT_FALSE(VideoMetaDataFileManager::write("/dev/full", frames));
    }

    // Times the file cannot hold are refused before anything is written.
    writeBytes(path("keep.bin"), "old");
    // The valid frame comes first, so a writer that checked times while writing would already have
    // replaced the old content.
    Frames negative = frames;
    negative.append(ThermalFrameInfo(micros(-2), 1, 2));
    EXPECT_FALSE(VideoMetaDataFileManager::write(path("keep.bin"), negative));
    Frames huge;
    // 1e300 s is 1e306 µs: still finite as a double, but far above the 64-bit limit of about
    // 1.8e19.
    huge.append(ThermalFrameInfo(Time(1e300, korv::sec, true), 1, 2));
    EXPECT_FALSE(VideoMetaDataFileManager::write(path("keep.bin"), huge));
    EXPECT_EQ(readBytes(path("keep.bin")), "old");

    // An empty series writes an empty file.
    EXPECT_TRUE(VideoMetaDataFileManager::write(path("keep.bin"), Frames()));
    EXPECT_EQ(readBytes(path("keep.bin")).size(), 0);
}
