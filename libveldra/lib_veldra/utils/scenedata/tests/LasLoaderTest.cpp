/*
 * Checks that LasLoader writes point lists as LAS files, reads them back, and refuses input it
 * cannot hold or place, using files in a temporary directory. Points go through encode to bytes on
 * disk, where tests inspect or patch fields at fixed offsets, and then back through decode. The
 * fixture's decodeBothWays reads a file both as a list and block by block and demands the same
 * outcome, so a patched file passed through decodeBytes exercises both readings. Outcomes are
 * judged by the task object as well as by the returned values, so a task is made anew for a fresh
 * operation. The numeric offsets assume a 375-byte header, with records following it directly
 * unless a test moves them.
 */
#include <scenedata/LasLoader.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <veldratest/FullDevice.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <functional>
#include <limits>

using korv::ColoredDataPoint;
using korv::LasHeader;
using korv::LasLoader;
using korv::TaskInfo;
using korv::TaskInfoPtr;
using korv::Time;

namespace {

// The factory gives written points and expected values the same unit, so recorded times can be
// compared with ==.
Time seconds(double s)
{
    return Time(s, korv::sec, true);
}

// Reads a little-endian value whatever the host's byte order and the offset's alignment. There is
// no bounds check, so callers first assert the size of the bytes, and T must match the width of
// the stored field.
template <typename T>
T fieldAt(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// Overwrites sizeof(T) bytes in place, so T is spelled out at the calls: a literal 0 would
// otherwise be written as an int. data() detaches a shared QByteArray, so patching a copy leaves
// the original as it was.
template <typename T>
void setField(QByteArray& bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

// A file that cannot be opened gives the same empty result as an empty file. Tests that need to
// know a file is absent ask QFile::exists instead.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, and
// the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The defaults let a test name just the values it is about: red, intensity 0 and a recording time
// of 0 seconds.
ColoredDataPoint point(float x, float y, float z, const QColor& color = Qt::red, float intensity = 0,
                       const Time& time = seconds(0))
{
    return ColoredDataPoint(QVector3D(x, y, z), color, intensity, time);
}

// Gives each test its own temporary directory and the helpers that move points and bytes through
// files in it. The helpers reuse fixed names, so a second call of the same helper may overwrite
// the file of the first.
class LasFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    /// Writes the points and answers the file's bytes.
    QByteArray encoded(const QList<ColoredDataPoint>& points, int format)
    {
        // The name depends on the format alone, so encoding again with the same format replaces
        // the file. Some tests rely on the file staying behind, such as f3.las after encoding in
        // format 3.
        const QString file = path(QString("f%1.las").arg(format));
        auto info = TaskInfoPtr::create();
        EXPECT_TRUE(LasLoader::encode(file, points, format, info));
        EXPECT_TRUE(info->isSuccess());
        return readAll(file);
    }

    // Encodes and decodes with separate tasks, so the success checked at the end is that of the
    // reading. The returned list is the one both ways of reading agreed on.
    QList<ColoredDataPoint> roundTrip(const QList<ColoredDataPoint>& points, int format)
    {
        const QString file = path("round.las");
        EXPECT_TRUE(LasLoader::encode(file, points, format, TaskInfoPtr::create()));
        auto info = TaskInfoPtr::create();
        const auto read = decodeBothWays(file, info);
        EXPECT_TRUE(info->isSuccess()) << info->message().toStdString();
        return read;
    }

    /// The points of the file as the list answers them; the reading that
    /// hands them a block at a time hands the same points, the same outcome
    /// and the same text.
    static QList<ColoredDataPoint> decodeBothWays(const QString& file, const TaskInfoPtr& info)
    {
        const QList<ColoredDataPoint> read = LasLoader::decode(file, info);
        // A task of its own keeps the second reading's result and text apart from the first's, so
        // that the two can be compared below.
        auto blockInfo = TaskInfoPtr::create();
        QList<ColoredDataPoint> handed;
        quint64 announced = 0;
        const bool whole =
            LasLoader::decode(file, blockInfo, [&](const ColoredDataPoint* points, std::size_t count, quint64 total) {
                // The callback is not to be called with an empty block; a file without points may
                // simply hand nothing.
                EXPECT_GT(count, 0u);
                announced = total;
                // The block is copied during the call, so nothing here depends on the pointer
                // staying valid after the callback returns.
                handed.append(QList<ColoredDataPoint>(points, points + count));
            });
        EXPECT_EQ(whole, blockInfo->isSuccess());
        EXPECT_EQ(blockInfo->result(), info->result());
        EXPECT_EQ(blockInfo->message(), info->message());
        // After a failure only the outcome and the text have to agree. Blocks may have been handed
        // over before the failure showed, so their points are not compared.
        if (whole) {
            EXPECT_EQ(handed.size(), read.size());
            // The announced total is known only once a block has arrived, hence the way out for an
            // empty reading.
            EXPECT_TRUE(handed.isEmpty() || announced == quint64(read.size()));
            // EXPECT does not stop the test when the sizes differ, so the shorter list bounds the
            // loop and keeps the indexing valid.
            for (qsizetype i = 0; i < std::min(handed.size(), read.size()); ++i) {
                EXPECT_EQ(handed[i].v(), read[i].v()) << i;
                EXPECT_EQ(handed[i].color(), read[i].color()) << i;
                EXPECT_EQ(handed[i].intensity(), read[i].intensity()) << i;
                EXPECT_EQ(handed[i].timeRecorded(), read[i].timeRecorded()) << i;
            }
        }
        return read;
    }

    /// Decodes the bytes from a file and answers the points and the task.
    QList<ColoredDataPoint> decodeBytes(const QByteArray& bytes, TaskInfoPtr& info)
    {
        // The file is rewritten and the caller's task replaced on each call, so one TaskInfoPtr
        // can serve a series of decodings without carrying over an earlier result.
        const QString file = path("in.las");
        writeAll(file, bytes);
        info = TaskInfoPtr::create();
        return decodeBothWays(file, info);
    }

    // Removed together with its files when the fixture goes, which happens after each test.
    QTemporaryDir dir;
};

} // namespace

TEST_F(LasFiles, EmptyListGivesAHeaderOnlyFile)
{
    const QByteArray b = encoded({}, 3);
    // An assertion rather than an expectation, because the field reads below do not check their
    // bounds.
    ASSERT_EQ(b.size(), 375);
    EXPECT_EQ(b.left(4), "LASF");
    EXPECT_EQ(fieldAt<quint16>(b, 4), 0); // file source id
    EXPECT_EQ(fieldAt<quint16>(b, 6), 0); // global encoding
    EXPECT_EQ(b.mid(8, 16), QByteArray(16, '\0')); // project id
    EXPECT_EQ(quint8(b[24]), 1);
    EXPECT_EQ(quint8(b[25]), 4);
    EXPECT_EQ(b.mid(26, 32), QByteArray("OS0") + QByteArray(29, '\0'));
    EXPECT_EQ(b.mid(58, 32), QByteArray(32, '\0')); // generating software
    EXPECT_EQ(fieldAt<quint16>(b, 90), 1);
    EXPECT_EQ(fieldAt<quint16>(b, 92), 1970);
    EXPECT_EQ(fieldAt<quint16>(b, 94), 375);
    EXPECT_EQ(fieldAt<quint32>(b, 96), 375u);
    EXPECT_EQ(fieldAt<quint32>(b, 100), 0u); // variable-length records
    EXPECT_EQ(quint8(b[104]), 3);
    // Format 3 takes 34 bytes: 20 common bytes, 8 for the time and 6 for the colour.
    EXPECT_EQ(fieldAt<quint16>(b, 105), 34);
    EXPECT_EQ(fieldAt<quint32>(b, 107), 0u);
    // Five 4-byte counts per return fill bytes 111 to 130, right up to the scale factors at 131.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fieldAt<quint32>(b, 111 + 4 * i), 0u);
    // Scales and offsets are three doubles in a row, 8 bytes apart, while the bounds alternate
    // maximum and minimum for each axis, so an axis is 16 bytes from the next.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fieldAt<double>(b, 131 + 8 * i), 0.001);
        EXPECT_EQ(fieldAt<double>(b, 155 + 8 * i), 0.0);
        // Without points the maximum is the lowest double and the minimum the highest. Such
        // inverted bounds enclose nothing, and the first real coordinate would replace both.
        EXPECT_EQ(fieldAt<double>(b, 179 + 16 * i), std::numeric_limits<double>::lowest());
        EXPECT_EQ(fieldAt<double>(b, 187 + 16 * i), std::numeric_limits<double>::max());
    }
    EXPECT_EQ(fieldAt<quint64>(b, 227), 0u); // waveform
    EXPECT_EQ(fieldAt<quint64>(b, 235), 0u); // extended VLR start
    EXPECT_EQ(fieldAt<quint32>(b, 243), 0u); // extended VLR count
    EXPECT_EQ(fieldAt<quint64>(b, LasHeader::OffsetToNumberOfPointsRecord), 0u);
    // The last 120 bytes are the fifteen 64-bit counts per return, from 255 to the header's end at
    // 375.
    EXPECT_EQ(b.mid(255), QByteArray(120, '\0'));

    auto info = TaskInfoPtr::create();
    // Reads the file that encoded() left under the name for format 3.
    EXPECT_TRUE(LasLoader::decode(path("f3.las"), info).isEmpty());
    EXPECT_TRUE(info->isSuccess());

    // With no points, an offset to the point data past the end reads nothing.
    QByteArray far = b;
    setField<quint32>(far, 96, 0xFFFFFFF0u);
    TaskInfoPtr farInfo;
    EXPECT_TRUE(decodeBytes(far, farInfo).isEmpty());
    EXPECT_TRUE(farInfo->isSuccess());
}

TEST_F(LasFiles, HeaderCountsBoundsAndRecords)
{
    const QByteArray b = encoded({point(1, -2, 3), point(-4, 5, 0.5f)}, 1);
    // A format 1 record is 28 bytes: 20 common bytes and an 8-byte time.
    ASSERT_EQ(b.size(), 375 + 2 * 28);
    EXPECT_EQ(quint8(b[104]), 1);
    EXPECT_EQ(fieldAt<quint16>(b, 105), 28);
    EXPECT_EQ(fieldAt<quint32>(b, 107), 2u);
    // Both points are counted under the first return, here in the legacy table and at 255 in the
    // wide one.
    EXPECT_EQ(fieldAt<quint32>(b, 111), 2u);
    EXPECT_EQ(fieldAt<quint64>(b, 247), 2u);
    EXPECT_EQ(fieldAt<quint64>(b, 255), 2u);
    // The two points have x values 1 and -4, so the maximum comes from one point and the minimum
    // from the other. The same holds for y and z, which shows that each axis is tracked by itself.
    EXPECT_EQ(fieldAt<double>(b, 179), 1.0);  // max x
    EXPECT_EQ(fieldAt<double>(b, 187), -4.0); // min x
    EXPECT_EQ(fieldAt<double>(b, 195), 5.0);
    EXPECT_EQ(fieldAt<double>(b, 203), -2.0);
    EXPECT_EQ(fieldAt<double>(b, 211), 3.0);
    EXPECT_EQ(fieldAt<double>(b, 219), 0.5);
    // The second record: x, y, z in millimetres, flags and ids zero.
    EXPECT_EQ(fieldAt<qint32>(b, 375 + 28), -4000);
    EXPECT_EQ(fieldAt<qint32>(b, 375 + 32), 5000);
    EXPECT_EQ(fieldAt<qint32>(b, 375 + 36), 500);
    // Byte 42 is 14 bytes into the second record, after three 4-byte coordinates and the 2-byte
    // intensity. The six bytes end where the time begins, at byte 20 of the record.
    EXPECT_EQ(b.mid(375 + 42, 6), QByteArray(6, '\0'));

    // A single point shows the record size of the coloured formats: 26 bytes without a time, 34
    // with one.
    for (int format : {2, 3}) {
        const QByteArray c = encoded({point(1, 1, 1)}, format);
        EXPECT_EQ(c.size(), 375 + (format == 2 ? 26 : 34));
        EXPECT_EQ(quint8(c[104]), format);
    }
}

// Positions are stored in whole millimetres, the nearest: a coordinate reads
// back within half a millimetre, on either side of zero, and a file read and
// written again stores the same values.
TEST_F(LasFiles, PositionsRoundToTheNearestMillimetre)
{
    struct Case
    {
        float coordinate;
        qint32 stored;
    };
    // Several values catch truncation: 4.990f is a little below 4.99 and would become 4989, and
    // 1.2345f is a little above 1234.5 millimetres and so rounds up to 1235. The last one comes
    // close to the largest qint32, 2147483647, and must still fit without an offset.
    const Case cases[] = {
        {0.005f, 5},      {4.990f, 4990},   {-0.005f, -5},    {-4.990f, -4990}, {1.2345f, 1235},
        {-0.0004f, 0},    {0.0004f, 0},     {-0.0006f, -1},   {0.0006f, 1},     {2.0f, 2000},
        {-1999.999f, -1999999},              {1999.5f, 1999500}, {2147483.5f, 2147483500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coordinate);
        // y carries the negated coordinate, so each case checks that rounding is symmetric around
        // zero.
        const QList<ColoredDataPoint> points = {point(c.coordinate, -c.coordinate, 0)};
        const QByteArray b = encoded(points, 1);
        EXPECT_EQ(fieldAt<qint32>(b, 375), c.stored);
        EXPECT_EQ(fieldAt<qint32>(b, 379), -c.stored);
        const auto read = roundTrip(points, 1);
        ASSERT_EQ(read.size(), 1);
        // Half a millimetre is the storage error. The second term allows for positions being
        // floats: at 2147483.5 neighbouring floats are 0.25 apart, and the term adds about 0.21.
        EXPECT_LE(std::abs(double(read[0].v().x()) - double(c.coordinate)), 0.0005 + std::abs(c.coordinate) * 1e-7);
        // Read and written again, the file holds the same value.
        EXPECT_EQ(fieldAt<qint32>(encoded(read, 1), 375), c.stored);
    }

    // The header's bounds are those of the stored values.
    const QByteArray b = encoded({point(1.2345f, -0.0004f, 2.0f)}, 1);
    // EXPECT_EQ compares doubles exactly, so the expected value is the product of stored value and
    // scale rather than a literal 1.235, which might differ in the last bit.
    EXPECT_EQ(fieldAt<double>(b, 179), 1235 * 0.001);
    EXPECT_EQ(fieldAt<double>(b, 187), 1235 * 0.001);
    // The y of -0.0004 is stored as 0, and the bound follows the stored value, not the one passed
    // in.
    EXPECT_EQ(fieldAt<double>(b, 195), 0.0);
    EXPECT_EQ(fieldAt<double>(b, 211), 2.0);
}

TEST_F(LasFiles, FarCoordinatesAreStoredAroundAnOffset)
{
    // A UTM position: northings beyond ±2147 km get an offset, the rest fits around 0.
    const QList<ColoredDataPoint> points = {point(500000.0f, 5000000.0f, 100.25f, Qt::red, 5, seconds(1)),
                                            point(500010.5f, 4999990.0f, -3.5f, Qt::red, 6, seconds(2))};
    for (int format : {1, 3}) {
        const QByteArray b = encoded(points, format);
        EXPECT_EQ(fieldAt<double>(b, 155), 0.0);
        // The offset is the middle of the y range, (4999990 + 5000000) / 2, which leaves 5 m on
        // either side, stored as 5000 and -5000. The x values reach about 500 million millimetres,
        // which fits a qint32, so that axis keeps offset 0.
        EXPECT_EQ(fieldAt<double>(b, 163), 4999995.0);
        EXPECT_EQ(fieldAt<double>(b, 171), 0.0);
        EXPECT_EQ(fieldAt<qint32>(b, 375), 500000000);
        EXPECT_EQ(fieldAt<qint32>(b, 379), 5000);
        EXPECT_EQ(fieldAt<qint32>(b, 383), 100250);
        EXPECT_EQ(fieldAt<qint32>(b, 375 + (format == 1 ? 28 : 34) + 4), -5000);
        // Bounds hold every stored point, computed as readers compute positions.
        EXPECT_EQ(fieldAt<double>(b, 179), 500010500 * 0.001);
        EXPECT_EQ(fieldAt<double>(b, 187), 500000000 * 0.001);
        EXPECT_EQ(fieldAt<double>(b, 195), 5000 * 0.001 + 4999995.0);
        EXPECT_EQ(fieldAt<double>(b, 203), -5000 * 0.001 + 4999995.0);
        EXPECT_EQ(fieldAt<double>(b, 211), 100250 * 0.001);
        EXPECT_EQ(fieldAt<double>(b, 219), -3500 * 0.001);

        const auto read = roundTrip(points, format);
        ASSERT_EQ(read.size(), 2);
        // Exact equality is possible because these coordinates are representable floats and whole
        // millimetres, so storing them loses nothing.
        EXPECT_EQ(read[0].v(), points[0].v());
        EXPECT_EQ(read[1].v(), points[1].v());
    }

    // A coordinate that is not a number is stored at the offset, inside the bounds.
    const QByteArray nan = encoded({point(std::numeric_limits<float>::quiet_NaN(), 3e6f, 1), point(1, 3e6f + 2, 2)}, 1);
    EXPECT_EQ(fieldAt<double>(nan, 155), 0.0);
    EXPECT_EQ(fieldAt<qint32>(nan, 375), 0);
    // The x axis holds 1 and a value that is not a number, stored as 0. The bounds therefore run
    // from 0 to 1, taking in the replaced value too.
    EXPECT_EQ(fieldAt<double>(nan, 179), 1.0);
    EXPECT_EQ(fieldAt<double>(nan, 187), 0.0);
    // 3000 km is beyond the range around 0, so y gets the middle of 3000000 and 3000002 as its
    // offset.
    EXPECT_EQ(fieldAt<double>(nan, 163), 3000001.0);
}

TEST_F(LasFiles, RangesNoOffsetCanHoldFailAndKeepTheOldFile)
{
    // The known content shows whether a refused encoding touched the file it was to replace.
    const QString existing = path("old.las");
    writeAll(existing, "precious");
    const float inf = std::numeric_limits<float>::infinity();
    // A qint32 spans 2^32 steps, about 4295 km at one millimetre each. 4400 km exceeds that
    // wherever the offset lies, and an infinite coordinate fits no range at all.
    const QList<QList<ColoredDataPoint>> cases = {
        {point(-2200000.0f, 0, 0), point(2200000.0f, 0, 0)}, // 4400 km on x
        {point(0, 0, -3e9f), point(0, 0, 3e9f)},
        {point(0, inf, 0)},
        {point(0, 0, -inf)},
    };
    for (const auto& points : cases) {
        auto info = TaskInfoPtr::create();
        EXPECT_FALSE(LasLoader::encode(existing, points, 1, info));
        EXPECT_EQ(info->result(), korv::Tasks::Failure);
        EXPECT_EQ(info->message(), "Point coordinates span more than a LAS file can hold");
        EXPECT_EQ(readAll(existing), "precious");
    }
    // A refusal without a task still answers false, and it must not leave a new file behind.
    EXPECT_FALSE(LasLoader::encode(path("new.las"), cases[0], 3, nullptr));
    EXPECT_FALSE(QFile::exists(path("new.las")));
    // 4200 km fits around the middle.
    EXPECT_TRUE(LasLoader::encode(existing, {point(-2100000.0f, 0, 0), point(2100000.0f, 0, 0)}, 1, nullptr));
}

TEST_F(LasFiles, WideCountOfLas14IsReadWhenTheLegacyCountIsZero)
{
    QByteArray b = encoded({point(1, 2, 3), point(4, 5, 6), point(7, 8, 9)}, 3);
    // Clearing the legacy total leaves the 64-bit count at 247, still 3, as the one to use.
    setField<quint32>(b, 107, 0);
    setField<quint32>(b, 111, 0);
    TaskInfoPtr info;
    auto read = decodeBytes(b, info);
    ASSERT_TRUE(info->isSuccess());
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[2].v(), QVector3D(7, 8, 9));

    // More points announced than the file holds is a truncated file.
    setField<quint64>(b, 247, 4);
    EXPECT_TRUE(decodeBytes(b, info).isEmpty());
    EXPECT_TRUE(info->message().contains("is truncated"));
    // This count times the 34-byte record length wraps around in 64 bits, so a size check based on
    // the plain product could let the file through.
    setField<quint64>(b, 247, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_TRUE(decodeBytes(b, info).isEmpty());
    EXPECT_EQ(info->result(), korv::Tasks::Failure);

    // The legacy count holds when it is set, and headers before 1.4 have no wide count.
    setField<quint64>(b, 247, 3);
    // The two counts now disagree, 2 against 3, and the legacy one decides.
    setField<quint32>(b, 107, 2);
    EXPECT_EQ(decodeBytes(b, info).size(), 2);
    setField<quint32>(b, 107, 0);
    // Byte 25 is the minor version. With 3 in it the wide count is ignored and the legacy count is
    // 0, so the file is a valid one without points rather than a failure.
    b[25] = 3;
    EXPECT_TRUE(decodeBytes(b, info).isEmpty());
    EXPECT_TRUE(info->isSuccess());
}

TEST_F(LasFiles, ColoursOfFormatsTwoAndThree)
{
    for (int format : {2, 3}) {
        const QByteArray b = encoded({point(0, 0, 0, Qt::magenta)}, format);
        // The colour follows the 20 common bytes in format 2, and in format 3 also the 8-byte
        // time.
        const int rgb = 375 + (format == 2 ? 20 : 28);
        EXPECT_EQ(fieldAt<quint16>(b, rgb), 65535);
        EXPECT_EQ(fieldAt<quint16>(b, rgb + 2), 0);
        EXPECT_EQ(fieldAt<quint16>(b, rgb + 4), 65535);
        // The components 1, 32768 and 65534 would not survive a detour through 8 bits, so they
        // show that the full 16 bits are kept.
        const auto read = roundTrip({point(0, 0, 0, Qt::magenta), point(0, 0, 0, QColor::fromRgba64(1, 32768, 65534))},
                                    format);
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(read[0].color(), QColor(Qt::magenta));
        EXPECT_EQ(read[0].color().alpha(), 255);
        // A record has room for three components only, so alpha comes back as fully opaque.
        EXPECT_EQ(read[1].color().rgba64(), QRgba64::fromRgba64(1, 32768, 65534, 65535));
    }
}

TEST_F(LasFiles, FormatOneColourRampAndIntensity)
{
    struct Case {
        float intensity;
        int hue;
    };
    // The hue falls from 240 by one degree for each full 110 units of intensity: 219 gives one
    // step and hue 239, 220 gives two and 238, and 26399 gives 239 steps and hue 1. From 26400 on
    // it stays at 0.
    const Case cases[] = {{0, 240}, {110, 239}, {219, 239}, {220, 238}, {26399, 1}, {26400, 0}, {30000, 0}, {65535, 0}};
    QList<ColoredDataPoint> points;
    for (const Case& c : cases)
        points.append(point(0, 0, 0, Qt::green, c.intensity));
    // Format 1 stores no colour, so the green passed in is lost and the colour read back comes
    // from the intensity.
    const auto read = roundTrip(points, 1);
    ASSERT_EQ(read.size(), points.size());
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].color().hsvHue(), cases[i].hue) << cases[i].intensity;
        EXPECT_EQ(read[i].color().hsvSaturation(), 255);
        EXPECT_EQ(read[i].color().value(), 255);
        EXPECT_EQ(read[i].intensity(), cases[i].intensity);
    }
    EXPECT_EQ(read[0].color(), QColor::fromHsv(240, 255, 255));
    // Intensities keep their low 16 bits, truncated toward zero.
    const QByteArray b = encoded({point(0, 0, 0, Qt::red, 7.9f), point(0, 0, 0, Qt::red, 65537.0f)}, 1);
    // 7.9 loses its fraction, and 65537 is 65536 + 1, of which the low 16 bits keep 1.
    EXPECT_EQ(fieldAt<quint16>(b, 375 + 12), 7);
    EXPECT_EQ(fieldAt<quint16>(b, 375 + 28 + 12), 1);
}

TEST_F(LasFiles, RecordingTimes)
{
    // The second time is given in milliseconds and must come back equal to 1.5 seconds, so the
    // unit is converted on the way to the file.
    const QList<ColoredDataPoint> points = {point(0, 0, 0, Qt::red, 1, seconds(12.25)),
                                            point(0, 0, 0, Qt::red, 1, Time(1500.0, korv::msec, true))};
    for (int format : {1, 3}) {
        const auto read = roundTrip(points, format);
        ASSERT_EQ(read.size(), 2);
        EXPECT_TRUE(read[0].timeRecorded() == seconds(12.25));
        EXPECT_TRUE(read[0].timeRecorded().isValid());
        EXPECT_TRUE(read[1].timeRecorded() == seconds(1.5));
    }
    // Format 2 has no field for the time, so its points come back with a default Time.
    const auto read = roundTrip(points, 2);
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0].timeRecorded() == Time());
}

TEST_F(LasFiles, HeaderOffsetsAndRecordLengthOfOtherWriters)
{
    // A format 1 file with offsets and 4 extra bytes per record, as other writers make them.
    QByteArray b(375 + 2 * 32, '\0');
    quint64 at = 0;
    LasHeader h;
    h.pointDataRecordFormat = 1;
    h.pointDataRecordLength = 32;
    h.legacyNumberOfPointRecords = 2;
    // The scale is changed for x only; y and z keep the default of 0.001, so a reader applying one
    // scale to all axes would be noticed.
    h.xScaleFactor = 0.01;
    h.xOffset = 1000.0;
    h.yOffset = -20.0;
    h.zOffset = 0.5;
    ASSERT_TRUE(h.write(b, at));
    for (int i = 0; i < 2; ++i) {
        korv::LasPointV1 p;
        p.x = 150 + i;
        p.y = 2000;
        p.z = -1000;
        p.intensity = quint16(10 + i);
        p.gpsTime = 3.5 + i;
        quint64 offset = 375 + 32 * i;
        ASSERT_TRUE(p.write(b, offset));
        // Fills the extra bytes with something other than zero. A reader stepping by 28 instead of
        // 32 would take them for the second point's x.
        setField<quint32>(b, 375 + 32 * i + 28, 0xDEADBEEF);
    }
    TaskInfoPtr info;
    const auto read = decodeBytes(b, info);
    ASSERT_TRUE(info->isSuccess());
    ASSERT_EQ(read.size(), 2);
    // Each axis is stored value times scale plus offset: x is 150 * 0.01 + 1000, y is 2000 * 0.001
    // - 20 and z is -1000 * 0.001 + 0.5.
    EXPECT_EQ(read[0].v(), QVector3D(1001.5f, -18.0f, -0.5f));
    EXPECT_EQ(read[1].v(), QVector3D(1001.51f, -18.0f, -0.5f));
    EXPECT_EQ(read[1].intensity(), 11.0f);
    EXPECT_TRUE(read[1].timeRecorded() == seconds(4.5));

    // A record length below the format's size steps by the format's size.
    setField<quint16>(b, 105, 0);
    setField<quint32>(b, 107, 1);
    const auto shortLength = decodeBytes(b, info);
    ASSERT_TRUE(info->isSuccess());
    ASSERT_EQ(shortLength.size(), 1);
    EXPECT_EQ(shortLength[0].intensity(), 10.0f);
}

TEST_F(LasFiles, OlderVersionsWithTheShortHeaderRead)
{
    // LAS 1.2: a 227-byte header, so the file may be shorter than a 1.4 header.
    QByteArray b(375, '\0');
    quint64 at = 0;
    LasHeader h;
    h.versionMinor = 2;
    h.headerSize = 227;
    h.offsetToPointData = 227;
    h.pointDataRecordFormat = 2;
    h.pointDataRecordLength = 26;
    h.legacyNumberOfPointRecords = 2;
    ASSERT_TRUE(h.write(b, at));
    b.truncate(227);
    // The file ends at 279 bytes, short of 375. resize leaves the new bytes uninitialised, and the
    // two records written below cover them completely.
    b.resize(227 + 2 * 26);
    for (int i = 0; i < 2; ++i) {
        korv::LasPointV2 p;
        p.x = 1000 * (i + 1);
        p.red = 65535;
        quint64 offset = 227 + 26 * i;
        ASSERT_TRUE(p.write(b, offset));
    }
    TaskInfoPtr info;
    const auto read = decodeBytes(b, info);
    ASSERT_TRUE(info->isSuccess()) << info->message().toStdString();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].v(), QVector3D(2, 0, 0));
    EXPECT_EQ(read[1].color(), QColor(Qt::red));
}

TEST_F(LasFiles, UnsupportedFormatsFail)
{
    const QString existing = path("keep.las");
    writeAll(existing, "precious");
    for (int format : {0, 4, -1}) {
        auto info = TaskInfoPtr::create();
        EXPECT_FALSE(LasLoader::encode(existing, {point(1, 2, 3)}, format, info));
        EXPECT_EQ(info->result(), korv::Tasks::Failure);
        EXPECT_EQ(info->message(), "Point record format not supported");
        EXPECT_EQ(readAll(existing), "precious");
    }
    // The format is checked even when there are no points to write, and before a file is created.
    EXPECT_FALSE(LasLoader::encode(path("new.las"), {}, 4, TaskInfoPtr::create()));
    EXPECT_FALSE(QFile::exists(path("new.las")));

    // A file whose records are of format 0 or 6.
    for (int format : {0, 6}) {
        // Starts from a valid file and patches only the format byte at 104, so the refusal can be
        // put down to the format alone.
        QByteArray b = encoded({point(1, 2, 3)}, 1);
        b[104] = char(format);
        TaskInfoPtr info;
        EXPECT_TRUE(decodeBytes(b, info).isEmpty());
        EXPECT_EQ(info->result(), korv::Tasks::Failure);
        EXPECT_EQ(info->message(), "Point record format not supported");
    }
}

TEST_F(LasFiles, MissingFileFailsToOpen)
{
    // The directory "none" does not exist, so the path can be neither read nor created.
    const QString missing = path("none/missing.las");
    auto info = TaskInfoPtr::create();
    EXPECT_TRUE(LasLoader::decode(missing, info).isEmpty());
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
    EXPECT_EQ(info->message(), "Could not open file " + missing);

    info = TaskInfoPtr::create();
    EXPECT_FALSE(LasLoader::encode(missing, {point(1, 1, 1)}, 1, info));
    // A failed write adds the system's reason to the text; a failed read names just the file.
    EXPECT_EQ(info->message(), "Could not open file " + missing + ": " + qt_error_string(ENOENT));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(LasFiles, ProgressSteps)
{
    // One point more than 65536, so that a second progress step is due.
    const QList<ColoredDataPoint> points(65537, point(1, 2, 3));
    auto info = TaskInfoPtr::create();
    // The spy has to be attached before encoding starts, or the first signals would be missed.
    QSignalSpy written(info.data(), &TaskInfo::progressChanged);
    ASSERT_TRUE(LasLoader::encode(path("p.las"), points, 2, info));
    ASSERT_EQ(written.count(), 3);
    // Writing reports at points 0 and 65536, counting the point just written, which gives 1 and
    // 65537. The closing report repeats the total.
    const QList<QPair<quint64, quint64>> expectedWrite = {{1, 65537}, {65537, 65537}, {65537, 65537}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(written.at(i).at(0).toULongLong(), expectedWrite[i].first);
        EXPECT_EQ(written.at(i).at(1).toULongLong(), expectedWrite[i].second);
    }

    auto readInfo = TaskInfoPtr::create();
    QSignalSpy read(readInfo.data(), &TaskInfo::progressChanged);
    EXPECT_EQ(LasLoader::decode(path("p.las"), readInfo).size(), 65537);
    ASSERT_EQ(read.count(), 3);
    // Reading reports the points finished so far, so it starts at 0 and reaches 65536 before the
    // closing 65537.
    const QList<QPair<quint64, quint64>> expectedRead = {{0, 65537}, {65536, 65537}, {65537, 65537}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.at(i).at(0).toULongLong(), expectedRead[i].first);
        EXPECT_EQ(read.at(i).at(1).toULongLong(), expectedRead[i].second);
    }
    EXPECT_TRUE(readInfo->isSuccess());
}

TEST_F(LasFiles, WorksWithoutATask)
{
    ASSERT_TRUE(LasLoader::encode(path("t.las"), {point(1, 2, 3)}, 3, nullptr));
    EXPECT_EQ(LasLoader::decode(path("t.las"), nullptr).size(), 1);
}

TEST_F(LasFiles, TruncatedAndCorruptFilesNeverReadPastTheirEnd)
{
    const QByteArray valid = encoded({point(1, 2, 3), point(4, 5, 6), point(7, 8, 9)}, 3);
    // Every truncation: headers cut short fail, files missing point records fail.
    for (int length = 0; length < valid.size(); ++length) {
        TaskInfoPtr info;
        const auto read = decodeBytes(valid.left(length), info);
        EXPECT_TRUE(read.isEmpty()) << length;
        EXPECT_EQ(info->result(), korv::Tasks::Failure) << length;
    }
    TaskInfoPtr info;
    // 100 bytes end inside the header, while the 400 below hold all of it and 25 of the 102 bytes
    // of points, so the two failures have different texts.
    decodeBytes(valid.left(100), info);
    EXPECT_EQ(info->message(), "Could not read LAS file header");
    decodeBytes(valid.left(400), info);
    EXPECT_TRUE(info->message().contains("is truncated"));

    struct Corruption {
        const char* what;
        int offset;
        quint32 value;
        int width;
    };
    // The offsets are those of the point count (107), the start of the point data (96) and the
    // record length (105). The width says how many bytes to patch, since the length has only two.
    const Corruption corruptions[] = {
        {"huge count", 107, 0xFFFFFFFFu, 4},
        {"offset past the end", 96, 0xFFFFFFF0u, 4},
        {"offset inside the header", 96, 3, 4},
        {"huge record length", 105, 0xFFFF, 2},
        {"zero record length", 105, 0, 2},
    };
    for (const Corruption& c : corruptions) {
        QByteArray bytes = valid;
        if (c.width == 4)
            setField<quint32>(bytes, c.offset, c.value);
        else
            setField<quint16>(bytes, c.offset, quint16(c.value));
        const auto read = decodeBytes(bytes, info);
        // Either refused, or read within the bytes there are.
        if (info->isSuccess())
            EXPECT_LE(read.size(), 3) << c.what;
        else
            EXPECT_TRUE(read.isEmpty()) << c.what;
        EXPECT_TRUE(info->isFinished()) << c.what;
    }
    // The loop above accepts a refusal or a bounded reading. For the huge count only a refusal
    // will do, as the file holds three points and not 4294967295.
    QByteArray huge = valid;
    setField<quint32>(huge, 107, 0xFFFFFFFFu);
    decodeBytes(huge, info);
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
}

TEST_F(LasFiles, HeadersThatCannotPlaceTheirPointsAreRefused)
{
    // The smallest file of each: a header announcing one format 1 point, and
    // the bytes of that point after it.
    const auto fileWith = [](const std::function<void(LasHeader&)>& change) {
        LasHeader h;
        h.pointDataRecordFormat = 1;
        h.pointDataRecordLength = 28;
        h.legacyNumberOfPointRecords = 1;
        change(h);
        QByteArray bytes(LasHeader::HeaderSize + 28, '\0');
        quint64 at = 0;
        h.write(bytes, at);
        return bytes;
    };
    // Being constexpr, these constants can be used in the lambdas below without a capture.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QString inside = "places its points inside its header";
    const QString notANumber = "has a scale factor or offset that is not a number";
    struct Case
    {
        const char* what;
        std::function<void(LasHeader&)> change;
        QString failure; // empty: read
    };
    // The cases sit on both sides of each limit: points may start at 375 but not at 374, and with
    // a short header at 227 but not at 226. An unusable number is refused on any axis tried, in
    // scale and offset alike.
    const Case cases[] = {
        {"points right after the header", [](LasHeader&) {}, {}},
        {"points at offset 0", [](LasHeader& h) { h.offsetToPointData = 0; }, inside},
        {"points one byte before the header's end", [](LasHeader& h) { h.offsetToPointData = 374; }, inside},
        {"points inside the shortest header",
         [](LasHeader& h) {
             // A header size of 0 does not lower the limit: the points still may not start before
             // byte 227, where the shortest header ends.
             h.headerSize = 0;
             h.offsetToPointData = 226;
         },
         inside},
        {"a short header's points after it",
         [](LasHeader& h) {
             h.headerSize = 227;
             h.offsetToPointData = 227;
         },
         {}},
        {"x scale NaN", [](LasHeader& h) { h.xScaleFactor = nan; }, notANumber},
        {"y scale infinite", [](LasHeader& h) { h.yScaleFactor = inf; }, notANumber},
        {"z scale negative infinite", [](LasHeader& h) { h.zScaleFactor = -inf; }, notANumber},
        {"x offset NaN", [](LasHeader& h) { h.xOffset = nan; }, notANumber},
        {"z offset infinite", [](LasHeader& h) { h.zOffset = inf; }, notANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskInfoPtr info;
        const auto read = decodeBytes(fileWith(c.change), info);
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(info->isSuccess()) << info->message().toStdString();
            EXPECT_EQ(read.size(), 1);
        } else {
            EXPECT_EQ(info->result(), korv::Tasks::Failure);
            // The text names the file that decodeBytes wrote, so this check depends on that
            // helper's file name.
            EXPECT_EQ(info->message(), "LAS file " + path("in.las") + " " + c.failure);
            EXPECT_TRUE(read.isEmpty());
        }
    }

    // With no points the offset is never used.
    TaskInfoPtr info;
    // The same offset 0 is refused above when a point is announced, so the check has to depend on
    // the count.
    EXPECT_TRUE(decodeBytes(fileWith([](LasHeader& h) {
                                h.legacyNumberOfPointRecords = 0;
                                h.offsetToPointData = 0;
                            }),
                            info)
                    .isEmpty());
    EXPECT_TRUE(info->isSuccess());
}

TEST_F(LasFiles, RandomlyDamagedHeadersNeverReadPastTheEnd)
{
    const QByteArray valid = encoded({point(1, 2, 3), point(4, 5, 6)}, 1);
    // The fixed seed makes every run damage the same bytes, so a failing round can be repeated.
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = valid;
        for (int k = 0; k < 4; ++k)
            bytes[random.bounded(LasHeader::HeaderSize)] = char(random.bounded(256));
        // The upper limit of bounded() is exclusive, so the + 1 lets a file also keep its full
        // length. Lengths of 0 and cuts inside the header occur as well.
        bytes.truncate(random.bounded(bytes.size() + 1));
        TaskInfoPtr info;
        const auto read = decodeBytes(bytes, info);
        EXPECT_TRUE(info->isFinished());
        // No more points than the bytes after the header can hold.
        EXPECT_LE(read.size(), std::max(0, int(bytes.size()) - 3) / 20) << round;
    }
}

TEST(LasRecords, ReadAndWriteStopAtTheEndOfTheBytes)
{
    // A format 1 record needs 28 bytes, so neither writing nor reading may start, and the offset
    // must stay where it was.
    QByteArray small(20, '\0');
    quint64 offset = 0;
    korv::LasPointV1 p1;
    EXPECT_FALSE(p1.write(small, offset));
    EXPECT_FALSE(p1.read(small, offset));
    EXPECT_EQ(offset, 0u);
    korv::LasPointV3 p3;
    offset = 10;
    // The record ends exactly at the last byte, 10 + 34 = 44, which must still count as fitting.
    QByteArray exact(10 + 34, '\0');
    EXPECT_TRUE(p3.write(exact, offset));
    EXPECT_EQ(offset, 44u);
    // The offset lies one past the end. Computing the remaining bytes as size minus offset in
    // unsigned numbers would wrap to a huge value here.
    offset = 45;
    EXPECT_FALSE(korv::LasPointV2().read(exact, offset));

    // A header cut short keeps the fields it got and defaults for the rest.
    QByteArray headerBytes(375, '\0');
    LasHeader written;
    written.fileSourceId = 7;
    written.legacyNumberOfPointRecords = 42;
    offset = 0;
    ASSERT_TRUE(written.write(headerBytes, offset));
    EXPECT_EQ(offset, 375u);
    offset = 0;
    LasHeader h;
    // 120 bytes include the legacy count at 107 to 110 but end before the x scale at 131, so the
    // count is read while the scale keeps its default.
    EXPECT_FALSE(h.read(headerBytes.left(120), offset));
    EXPECT_EQ(h.fileSourceId, 7);
    EXPECT_EQ(h.legacyNumberOfPointRecords, 42u);
    EXPECT_EQ(h.xScaleFactor, 0.001);
    EXPECT_LE(offset, 120u);
    offset = 0;
    const LasHeader decoded = LasLoader::decodeHeader(headerBytes, offset);
    EXPECT_EQ(offset, 375u);
    EXPECT_EQ(decoded.legacyNumberOfPointRecords, 42u);
    // One byte less than the header needs.
    QByteArray tooShort(374, '\0');
    offset = 0;
    EXPECT_FALSE(written.write(tooShort, offset));
}

TEST_F(LasFiles, FailedWritesFailAndKeepTheOldFile)
{
    // A device that is always full.
    auto info = TaskInfoPtr::create();
    // Skipped on systems without such a device; the size limit further down tests a failing write
    // by other means.
    if (veldratest::hasFullDevice()) {
        EXPECT_FALSE(LasLoader::encode("/dev/full", {point(1, 2, 3)}, 1, info));
        EXPECT_EQ(info->result(), korv::Tasks::Failure);
        EXPECT_EQ(info->message(), "Could not write file /dev/full: " + qt_error_string(ENOSPC));
        info = TaskInfoPtr::create();
        // A header alone is small enough to wait in a buffer, so the failure may show only when
        // the data is flushed, and it still has to be reported.
        EXPECT_FALSE(LasLoader::encode("/dev/full", {}, 1, info));
        EXPECT_EQ(info->result(), korv::Tasks::Failure);
    }

    // A regular file on a disk that fills up part-way.
    const QString existing = path("old.las");
    // Encoding leaves f1.las in the directory too, so with old.las there are two files, the number
    // checked at the end.
    const QByteArray old = encoded({point(1, 1, 1)}, 1);
    writeAll(existing, old);
    // 10000 records of 28 bytes far exceed the 4096-byte limit set below, so the writing fails
    // after it has begun.
    const QList<ColoredDataPoint> many(10000, point(1, 2, 3));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that encode can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    info = TaskInfoPtr::create();
    // The result is kept and checked after the limit and the handler are back, because both apply
    // to the whole process and would affect anything else it writes.
    const bool written = LasLoader::encode(existing, many, 1, info);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
    EXPECT_EQ(readAll(existing), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}
