// The checksums against references nobody here wrote: the catalogue check
// values, zlib's crc32() and Python's crcmod.

#include <kelutilsqt/Checksum16.h>
#include <kelutilsqt/Checksum32.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace kelnetqt;

namespace {

QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

quint32 zlibCrc(const QByteArray& bytes)
{
    const uLong start = crc32(0L, Z_NULL, 0);
    return quint32(crc32(start, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Adds `bytes` in pieces cut at random points.
template <typename Checksum>
Checksum addInPieces(QRandomGenerator& random, const QByteArray& bytes)
{
    Checksum checksum;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // bounded() excludes its limit, so the + 1 lets a piece take all that is left. With 5
        // bytes left a piece has 0 to 5 bytes; empty pieces also check that adding nothing keeps
        // the register.
        const auto piece = qsizetype(random.bounded(int(bytes.size() - at) + 1));
        checksum.add(bytes.mid(at, piece));
        at += piece;
    }
    return checksum;
}

} // namespace

TEST(Checksum16, catalogueValues)
{
    Checksum16 crc;
    // Nothing added shows the bare initial value, since this CRC has no final inversion.
    EXPECT_EQ(crc.value(), 0xFFFF);
    crc.add(QByteArray());
    EXPECT_EQ(crc.value(), 0xFFFF);
    crc.add("123456789");
    EXPECT_EQ(crc.value(), 0x29B1);

    Checksum16 split;
    split.add("1234");
    split.add("56789");
    EXPECT_EQ(split.value(), 0x29B1);

    Checksum16 copy = split;
    EXPECT_EQ(copy.value(), 0x29B1);
    // A copy carries its own register: adding to it must leave the source unchanged.
    copy.add("x");
    EXPECT_EQ(split.value(), 0x29B1);
    copy.reset();
    EXPECT_EQ(copy.value(), 0xFFFF);
}

TEST(Checksum32, catalogueValues)
{
    Checksum32 crc;
    // The initial register 0xFFFFFFFF, inverted, is 0.
    EXPECT_EQ(crc.value(), 0u);
    crc.add("123456789");
    EXPECT_EQ(crc.value(), 0xCBF43926u);

    Checksum32 split;
    split.add("1234");
    split.add("56789");
    EXPECT_EQ(split.value(), 0xCBF43926u);
    split.reset();
    EXPECT_EQ(split.value(), 0u);

    // Entry 1 by hand: the first bit step gives 0xEDB88320, five plain shifts lead to 0x076DC419,
    // the seventh step shifts and XORs to 0xEE0E612C, and the last shift gives 0x77073096.
    EXPECT_EQ(Checksum32::s_Crc32Lookup[0][1], 0x77073096u);
    EXPECT_EQ(Checksum32::s_Crc32Lookup[0][255], 0x2D02EF8Du);
}

TEST(Checksum32, equalsZlibForEveryLengthAtRandomOffsets)
{
    // A fixed seed, so a failing length and offset come up again on the next run.
    QRandomGenerator random(20240611);
    const QByteArray pool = randomBytes(random, 4096);
    // Every length the sliced loop and its tail can meet, well past one block.
    for (int length = 0; length <= 300; ++length) {
        for (int round = 0; round < 8; ++round) {
            // The + 1 allows a slice that ends exactly at the end of the pool: for length 300 the
            // offsets run from 0 to 3796.
            const int offset = random.bounded(int(pool.size()) - length + 1);
            // A copy made from unaligned memory: the word reads must not
            // depend on alignment.
            const QByteArray slice = QByteArray::fromRawData(pool.constData() + offset, length);
            Checksum32 crc;
            // The slice points straight into the pool, so the chosen offset decides the address
            // the word reads start from.
            crc.add(slice);
            ASSERT_EQ(crc.value(), zlibCrc(slice)) << "length " << length << " offset " << offset;
            EXPECT_EQ(addInPieces<Checksum32>(random, slice).value(), zlibCrc(slice));
        }
    }
}

// Long inputs take the folding path where the processor has it: lengths
// around every multiple of 16 and 64, from every alignment, in pieces too.
TEST(Checksum32, equalsZlibForLongInputs)
{
    QRandomGenerator random(99);
    const QByteArray pool = randomBytes(random, 1 << 20);
    // 255 stays with the tables, 256 can be folded whole, and 257 leaves one byte after folding.
    // The longest length stops 64 short of the pool's end to leave room for the largest offset,
    // 33.
    QList<int> lengths{255, 256, 257, 1000, 4096, 65536 + 7, int(pool.size()) - 64};
    // 13 shares no factor with 16, so these lengths meet every remainder modulo 16, and with it
    // every tail length after folding.
    for (int length = 300; length < 1100; length += 13)
        lengths.append(length);
    for (int length : lengths) {
        for (int offset : {0, 1, 3, 8, 15, 16, 33}) {
            const QByteArray slice = QByteArray::fromRawData(pool.constData() + offset, length);
            Checksum32 crc;
            crc.add(slice);
            ASSERT_EQ(crc.value(), zlibCrc(slice)) << "length " << length << " offset " << offset;
        }
        const QByteArray slice = pool.left(length);
        // Pieces of 256 bytes or more can be folded while shorter ones use the tables, so the
        // register has to pass correctly from one path to the other.
        EXPECT_EQ(addInPieces<Checksum32>(random, slice).value(), zlibCrc(slice)) << "length " << length;
    }
}

TEST(Checksum16, equalsCrcmodOnRandomBuffersSplitAtRandomPoints)
{
    const QString python = QStringLiteral(KELUTILSQT_CRCMOD_PYTHON);
    // Without the reference interpreter the test fails rather than being skipped.
    ASSERT_FALSE(python.isEmpty()) << "no Python with crcmod (python3-crcmod) was found at configure time";

    // One buffer per line in hex; crcmod answers one CRC per line.
    QRandomGenerator random(7);
    QList<QByteArray> buffers{QByteArray(), QByteArray("123456789"), QByteArray(1, '\0')};
    for (int i = 0; i < 200; ++i)
        buffers.append(randomBytes(random, random.bounded(1, 600)));
    // Every length up to 300 from a random offset of one pool.
    const QByteArray pool = randomBytes(random, 4096);
    for (int length = 0; length <= 300; ++length)
        buffers.append(pool.mid(random.bounded(int(pool.size()) - length + 1), length));
    QByteArray input;
    // A "-" stands for an empty buffer, which has no hex digits; the script turns it back into
    // empty bytes.
    for (const QByteArray& buffer : buffers)
        input += (buffer.isEmpty() ? QByteArray("-") : buffer.toHex()) + '\n';

    const char* script =
        "import sys, crcmod.predefined\n"
        "crc = crcmod.predefined.mkCrcFun('crc-ccitt-false')\n"
        "for line in sys.stdin:\n"
        "    line = line.strip()\n"
        "    data = b'' if line == '-' else bytes.fromhex(line)\n"
        "    print('%04x' % crc(data))\n";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    ASSERT_TRUE(process.waitForStarted(10000)) << python.toStdString();
    process.write(input);
    // The script reads until its input ends. Without this it would keep waiting and
    // waitForFinished() would run into its timeout.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Trimming removes the newline after the last answer, which would otherwise split off as an
    // extra empty item.
    const QList<QByteArray> answers = process.readAllStandardOutput().trimmed().split('\n');
    // 3 fixed, 200 random and 301 pool buffers make 504 answers. The check stops the test before
    // answers.at(i) could go out of range.
    ASSERT_EQ(answers.size(), buffers.size());

    for (int i = 0; i < buffers.size(); ++i) {
        const quint16 expected = quint16(answers.at(i).toUInt(nullptr, 16));
        Checksum16 whole;
        whole.add(buffers.at(i));
        EXPECT_EQ(whole.value(), expected) << "buffer " << i;
        // The same reference value must come out however the buffer is cut.
        EXPECT_EQ(addInPieces<Checksum16>(random, buffers.at(i)).value(), expected) << "buffer " << i;
    }
}
