/*
 * Feeds small and large PCD texts to the point cloud reader and checks the points, the colours and
 * the outcome reported through the task. Most tests go through one helper that writes the bytes to
 * a temporary file, decodes it and returns the points together with the task, so both can be
 * judged after the file is gone. Two levels of error are kept apart throughout: a line that is not
 * a point is skipped and the read still succeeds, while a missing file, a file without point data,
 * an overlong line or an impossible point count fails the task and yields no points.
 */
#include "SceneTestFiles.h"

#include <scenedata/LineLimit.h>
#include <scenedata/PcdLoader.h>
#include <tasks/TaskInfo.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using korv::ColoredDataPoint;
using korv::PcdLoader;
using korv::TaskInfo;

namespace {

// Ends right after the DATA line, so a test appends its point lines directly. It announces one
// point, and tests may append more, because a count lower than the real one is accepted.
const QByteArray Header = "# .PCD v0.7 - Point Cloud Data file format\n"
                          "VERSION 0.7\n"
                          "FIELDS x y z rgb\n"
                          "SIZE 4 4 4 4\n"
                          "TYPE F F F F\n"
                          "COUNT 1 1 1 1\n"
                          "WIDTH 1\n"
                          "HEIGHT 1\n"
                          "VIEWPOINT 0 0 0 1 0 0 0\n"
                          "POINTS 1\n"
                          "DATA ascii\n";

struct Read
{
    QList<ColoredDataPoint> points;
    QSharedPointer<TaskInfo> info;
};

// The temporary directory disappears on return, which is fine because decode() has finished by
// then and the points are held in memory. Each call gets a new task, so results do not mix between
// cases.
Read read(const QByteArray& content, const PcdLoader::Predicate& predicate = {},
          const QQuaternion& rotation = QQuaternion())
{
    QTemporaryDir dir;
    Read result;
    result.info.reset(new TaskInfo);
    result.points = PcdLoader::decode(scenetest::writeFile(dir, "cloud.pcd", content), result.info, predicate,
                                      rotation);
    return result;
}

} // namespace

TEST(PcdLoader, ReadsPointsAfterTheHeaderWithTheirPackedColours)
{
    const Read r = read(Header + "1 2 3 0\n4 5 6 2.34180515e-38\n");
    ASSERT_EQ(r.points.size(), 2);
    EXPECT_EQ(r.points[0].v(), QVector3D(1, 2, 3));
    EXPECT_EQ(r.points[0].color(), QColor(0, 0, 0, 255));
    EXPECT_EQ(r.points[1].v(), QVector3D(4, 5, 6));
    // The number's bit pattern as a 32-bit float is 0x00FF0000, which read as red, green and blue
    // is pure red.
    EXPECT_EQ(r.points[1].color(), QColor(255, 0, 0, 255));
    for (const ColoredDataPoint& p : r.points) {
        // A line carries neither intensity nor time, so both have to come out as zero.
        EXPECT_EQ(p.intensity(), 0.0f);
        EXPECT_TRUE(p.timeRecorded() == korv::Time(0.0, korv::sec, true));
    }
    EXPECT_EQ(r.info->result(), korv::Tasks::Success);
}

TEST(PcdLoader, ColourIsTheFloatBitPatternWhateverItsTopByte)
{
    // 0x0000FF is a subnormal float, 0x80FF8000 is negative: only the low 24 bits count.
    const Read r = read("1 0 0 3.57331108e-43\n"
                        "2 0 0 -2.34639693e-38\n"
                        "3 0 0 1.83263214e-40\n");
    ASSERT_EQ(r.points.size(), 3);
    // 3.57331108e-43 is 255 times the smallest subnormal float, hence the bits 0x000000FF and
    // blue. A reader that flushed subnormals to zero would give black.
    EXPECT_EQ(r.points[0].color(), QColor(0, 0, 255));
    EXPECT_EQ(r.points[1].color(), QColor(255, 128, 0));
    EXPECT_EQ(r.points[2].color(), QColor(1, 0xFE, 0xDD));
}

TEST(PcdLoader, ColourFollowsTheTypeOfTheFourthField)
{
    // PCL writes a field "rgb" of type U as a decimal integer; the back end
    // writes type F and the float form. The top byte never counts.
    const auto headerOfType = [](const QByteArray& types) {
        // There is no POINTS line here, so the check of the announced count plays no part in these
        // cases.
        return "FIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE " + types + "\nCOUNT 1 1 1 1\nDATA ascii\n";
    };
    // As integers, 16711680 is 0xFF0000, 1193046 is 0x123456 and 4278190335 is 0xFF0000FF, whose
    // top byte is dropped to leave blue. 4294967296 needs 33 bits and gives no point. For the
    // signed type, -16711936 has the bits 0xFF00FF00, which is green. With fewer than four types
    // the float form applies, and a fifth type has no influence.
    const struct
    {
        QByteArray types;
        QByteArray line;
        QColor color; // invalid: no point
    } cases[] = {
        {"F F F U", "1 2 3 16711680\n", QColor(255, 0, 0)},
        {"F F F U", "1 2 3 1193046\r\n", QColor(0x12, 0x34, 0x56)},
        {"F F F U", "1 2 3 4278190335\n", QColor(0, 0, 255)},
        {"F F F U", "1 2 3 4294967296\n", QColor()},
        {"F F F U", "1 2 3 2.5\n", QColor()},
        {"F F F U", "1 2 3 -1\n", QColor()},
        {"F F F U ", "1 2 3 65280 7\n", QColor(0, 255, 0)},
        {"F F F I", "1 2 3 -16711936\n", QColor(0, 255, 0)},
        {"F F F F", "1 2 3 2.34180515e-38\n", QColor(255, 0, 0)},
        {"F F F", "1 2 3 2.34180515e-38\n", QColor(255, 0, 0)},
        {"F F F F U", "1 2 3 2.34180515e-38 16711680\n", QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.types + " / " + c.line).constData());
        const Read r = read(headerOfType(c.types) + c.line);
        EXPECT_EQ(r.info->result(), korv::Tasks::Success);
        if (!c.color.isValid()) {
            // A colour that does not fit its type costs only that line; the task has already been
            // checked to succeed.
            EXPECT_TRUE(r.points.isEmpty());
            continue;
        }
        ASSERT_EQ(r.points.size(), 1);
        EXPECT_EQ(r.points[0].v(), QVector3D(1, 2, 3));
        EXPECT_EQ(r.points[0].color(), c.color);
    }
    // A TYPE line after the DATA line is not a header line.
    const Read after = read("DATA ascii\nTYPE F F F U\n1 2 3 2.34180515e-38\n");
    ASSERT_EQ(after.points.size(), 1);
    // Had the late TYPE line counted, the float text would not have parsed as an integer and there
    // would be no point.
    EXPECT_EQ(after.points[0].color(), QColor(255, 0, 0));
}

TEST(PcdLoader, NoDataLineAndNoPointFailsTheTask)
{
    // A file counts as point data if it has a DATA line or at least one point line. The case
    // without points sets POINTS to 0, since an announced point with no bytes behind it would fail
    // for another reason. "1 2 3" has only three fields and is therefore no point.
    const struct
    {
        const char* what;
        QByteArray content;
        bool succeeds;
    } cases[] = {
        {"empty file", "", false},
        {"text without a DATA line", "hello\n1 2 3\n", false},
        {"header without a DATA line", Header.left(Header.indexOf("DATA")), false},
        {"header without points", QByteArray(Header).replace("POINTS 1", "POINTS 0"), true},
        {"points without a header", "1 2 3 0\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(c.content);
        EXPECT_TRUE(r.points.isEmpty() || c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(r.info->result(), korv::Tasks::Success);
        } else {
            EXPECT_EQ(r.info->result(), korv::Tasks::Failure);
            EXPECT_TRUE(r.info->message().startsWith("No point cloud data in file "));
            EXPECT_TRUE(r.info->message().endsWith("cloud.pcd"));
        }
    }
    // Point lines the predicate rejects are still point data.
    const Read rejected = read("1 2 3 0\n", [](ColoredDataPoint&) { return false; });
    EXPECT_TRUE(rejected.points.isEmpty());
    EXPECT_EQ(rejected.info->result(), korv::Tasks::Success);
}

TEST(PcdLoader, IdentityRotationKeepsPositionsBitForBit)
{
    const Read r = read("-375.185608 86.2680054 -1.0e-7 0\n");
    ASSERT_EQ(r.points.size(), 1);
    // The comparisons are exact, so even a rounding error in the last bit, introduced by applying
    // a rotation that does nothing, would be noticed.
    EXPECT_EQ(r.points[0].v().x(), -375.185608f);
    EXPECT_EQ(r.points[0].v().y(), 86.2680054f);
    EXPECT_EQ(r.points[0].v().z(), -1.0e-7f);
}

TEST(PcdLoader, ReadsWithoutADataLine)
{
    // Without a DATA line, point lines are read from the start of the file. The fifth field of the
    // last line is ignored.
    EXPECT_EQ(read("1 2 3 0\n4 5 6 0\n7 8 9 0 1\n").points.size(), 3);
}

TEST(PcdLoader, OnlySingleSpacesSeparateFields)
{
    // A double or leading space creates an empty field, which is not a number, so the line is
    // dropped. Tabs and commas do not separate at all. Four valid fields are enough: whatever
    // follows them, including a trailing space or carriage return, does no harm.
    const struct
    {
        QByteArray line;
        int points;
    } cases[] = {
        {"1 2 3 0\n", 1},
        {"1 2  3 0\n", 0},
        {"1\t2\t3\t0\n", 0},
        {"1,2,3,0\n", 0},
        {"1 2 3\n", 0},
        {"1 2 3 0 5 6\n", 1},
        {" 1 2 3 0\n", 0},
        {"1 2 3 x\n", 0},
        {"1 2 3 0 \n", 1},
        {"1 2 3 0\r\n", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(Header + c.line).points.size(), c.points) << c.line.constData();
}

// A coordinate is read exactly as QString::toFloat reads its text, whatever
// path the line takes: edge numbers, numbers float cannot hold, other forms.
TEST(PcdLoader, NumbersReadAsQtReadsThem)
{
    // Besides limits of float such as overflow and underflow, the list has texts that a
    // hand-written parser easily gets wrong: a control character, a no-break space and a
    // full-width digit in UTF-8, and decimals longer than any float needs.
    const char* const numbers[] = {
        "1.5",      "-0",      "+2",       "1.",        ".5",       "1e+2",   "1E-2",   "3.4028234e38",
        "3.5e38",   "1e39",    "-1e39",    "1e-45",     "1e-46",    "1e-50",  "1e-400", "1e400",
        "inf",      "-inf",    "nan",      "INF",       "0x1p3",    "1e",     "e1",     "-",
        "00012.50", "1.5\x01", "1\xc2\xa0", "\xef\xbc\x91", "0.1000000000000000055511151231257827021181583404541015625",
        "16777217", "1.00000005960464477539062500000000000000001",
    };
    for (const char* number : numbers) {
        bool ok = false;
        // The expectation is computed by Qt at run time, so the table holds no results of its own:
        // if Qt accepts the text the line must give one point, otherwise none.
        const float expected = QString::fromUtf8(number).toFloat(&ok);
        // Each text is tried both as a coordinate and as the colour field, since both have to
        // accept the same numbers.
        for (const QByteArray& line : {QByteArray(number) + " 2 3 0\n", "1 2 3 " + QByteArray(number) + "\n"}) {
            const QList<ColoredDataPoint> points = read(Header + line).points;
            ASSERT_EQ(points.size(), ok ? 1 : 0) << line.constData();
            // The value is compared only where the text is the x coordinate. Infinite and NaN
            // results are checked by point count alone, as NaN never equals itself.
            if (ok && std::isfinite(expected) && line.startsWith(number)) {
                EXPECT_EQ(points.first().v().x(), expected) << number;
            }
        }
    }
}

TEST(PcdLoader, RotatesBeforeThePredicateWhichMayAdjustOrReject)
{
    const QQuaternion halfTurn = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), 180.0f);
    QList<QVector3D> seen;
    const Read r = read(Header + "1 0 0 0\n0 1 0 0\n",
                        [&seen](ColoredDataPoint& p) {
                            // The half turn about z maps (1, 0, 0) to (-1, 0, 0) and (0, 1, 0) to
                            // (0, -1, 0), so the predicate has to see the rotated values. It
                            // rejects the second point for its y of -1 and replaces the first, and
                            // the replacement is what must be stored.
                            seen.append(p.v());
                            if (p.v().y() < -0.5f)
                                return false;
                            p = ColoredDataPoint(p.v(), Qt::green, 9.0f, p.timeRecorded());
                            return true;
                        },
                        halfTurn);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NEAR(seen[0].x(), -1.0f, 1e-6f);
    EXPECT_NEAR(seen[0].y(), 0.0f, 1e-6f);
    EXPECT_NEAR(seen[1].y(), -1.0f, 1e-6f);
    ASSERT_EQ(r.points.size(), 1);
    EXPECT_NEAR(r.points[0].v().x(), -1.0f, 1e-6f);
    EXPECT_EQ(r.points[0].color(), QColor(Qt::green));
    EXPECT_EQ(r.points[0].intensity(), 9.0f);
}

TEST(PcdLoader, ReportsProgressInBytesOncePer65536Lines)
{
    QByteArray content;
    QList<qint64> lineEnds;
    for (int i = 0; i < 70000; ++i) {
        content += QByteArray::number(i) + " 0 0 0\n";
        // Holds the byte offset just behind each line, the unit in which progress is reported.
        lineEnds.append(content.size());
    }
    QTemporaryDir dir;
    const QString path = scenetest::writeFile(dir, "big.pcd", content);
    QSharedPointer<TaskInfo> info(new TaskInfo);
    QSignalSpy progress(info.data(), &TaskInfo::progressChanged);
    const QList<ColoredDataPoint> points = PcdLoader::decode(path, info, {}, QQuaternion());
    EXPECT_EQ(points.size(), 70000);
    const quint64 size = quint64(content.size());
    ASSERT_EQ(progress.count(), 3);
    EXPECT_EQ(progress[0][0].toULongLong(), quint64(lineEnds[0]));
    EXPECT_EQ(progress[1][0].toULongLong(), quint64(lineEnds[65536]));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(progress[i][1].toULongLong(), size);
    EXPECT_EQ(progress[2][0].toULongLong(), size);
    EXPECT_EQ(info->state(), korv::Tasks::Finished);
    EXPECT_TRUE(info->isSuccess());
}

// Files of several megabytes: a line as long as a line may be, then lines
// whose ends, "\r\n" among them, fall anywhere in the reads, and a last line
// without its line feed.
TEST(PcdLoader, LinesOfLargeFilesReadWhateverTheirLengthAndEnds)
{
    // The line of x is exactly at the length limit, its line end not counted, and is skipped as no
    // point. Type U makes the fourth field a plain integer, so each line can carry its own index
    // as colour.
    QByteArray content = "TYPE F F F U\r\nDATA ascii\n" + QByteArray(korv::MaxTextLineLength, 'x') + "\r\n";
    const int count = 150000;
    for (int i = 0; i < count; ++i)
        content += QByteArray::number(i) + ".5 " + QByteArray::number(i % 13) + " 3 " + QByteArray::number(i)
            + (i % 3 ? "\r\n" : "\n");
    content += "7 8 9 16711680\r";
    const Read r = read(content);
    ASSERT_EQ(r.points.size(), count + 1);
    for (int i = 0; i < count; ++i) {
        // Assertions end the test at the first wrong point instead of reporting up to 150000 of
        // them.
        ASSERT_EQ(r.points[i].v(), QVector3D(float(i) + 0.5f, float(i % 13), 3.0f)) << i;
        ASSERT_EQ(r.points[i].color(), QColor::fromRgb(QRgb(i & 0xFFFFFF))) << i;
    }
    EXPECT_EQ(r.points.last().v(), QVector3D(7, 8, 9));
    EXPECT_EQ(r.points.last().color(), QColor(255, 0, 0));
    EXPECT_EQ(r.info->result(), korv::Tasks::Success);
}

// A line holds at most 64 KiB besides its line end: one at the bound is read
// (here as a line that is no point), one byte more fails the file with "line
// too long", whether a line end follows or the file ends there.
TEST(PcdLoader, ALineLongerThanTheBoundFailsTheFile)
{
    const struct
    {
        qsizetype length;
        const char* end;
        bool read;
    } cases[] = {
        {korv::MaxTextLineLength, "\n", true},
        {korv::MaxTextLineLength, "\r\n", true},
        {korv::MaxTextLineLength + 1, "\n", false},
        {korv::MaxTextLineLength + 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " bytes, then " << (*c.end ? "a line end" : "the end"));
        // A run of sevens without spaces is a single field, so even at the permitted length it is
        // not a point.
        const QByteArray line = QByteArray(c.length, '7') + c.end;
        // With no line end the file has to stop here, as a following point would only become part
        // of the long line.
        const Read r = read(c.end[0] ? Header + "1 2 3 0\n" + line + "4 5 6 0\n" : Header + "1 2 3 0\n" + line);
        if (c.read) {
            EXPECT_EQ(r.points.size(), 2);
            EXPECT_EQ(r.info->result(), korv::Tasks::Success);
        } else {
            // The valid point in front of the long line is dropped as well: a failed file gives
            // nothing, not the part read so far.
            EXPECT_TRUE(r.points.isEmpty());
            EXPECT_EQ(r.info->result(), korv::Tasks::Failure);
            EXPECT_TRUE(r.info->message().contains(QLatin1String("line too long"))) << r.info->message().toStdString();
        }
    }
}

// The header's POINTS is held against the bytes after its DATA line, where a
// point takes at least eight ("0 0 0 0" and its line end; the last may lack
// its line end): a header that promises more points than fit fails the file
// before a point is read; one that promises as many or fewer is read.
TEST(PcdLoader, AHeaderThatPromisesMorePointsThanTheFileHoldsFails)
{
    // The point lines take 8 + 8 + 7 = 23 bytes, just enough for three points. Four would need at
    // least 31.
    const QByteArray data = "DATA ascii\n0 0 0 0\n0 0 0 0\n0 0 0 0";
    const struct
    {
        const char* points;
        bool read;
    } cases[] = {{"", true}, {"POINTS 3\n", true}, {"POINTS 2\n", true}, {"POINTS 4\n", false},
                 {"POINTS 18446744073709551615\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        const Read r = read("FIELDS x y z rgb\n" + QByteArray(c.points) + data);
        if (c.read) {
            EXPECT_EQ(r.points.size(), 3);
            EXPECT_EQ(r.info->result(), korv::Tasks::Success);
        } else {
            EXPECT_TRUE(r.points.isEmpty());
            EXPECT_EQ(r.info->result(), korv::Tasks::Failure);
            // Skips the seven characters of "POINTS " and trims the line feed, leaving the number
            // that the message has to quote.
            const QString number = QString::fromLatin1(c.points).mid(7).trimmed();
            EXPECT_TRUE(r.info->message().contains(QStringLiteral("announces %1 points").arg(number)))
                << r.info->message().toStdString();
        }
    }
}

TEST(PcdLoader, MissingFileGivesNoPointsAndFailsTheTask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("absent.pcd");
    QSharedPointer<TaskInfo> info(new TaskInfo);
    EXPECT_TRUE(PcdLoader::decode(path, info, {}, QQuaternion()).isEmpty());
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
    // The message names the path exactly as it was passed in.
    EXPECT_EQ(info->message(), QString("Could not open file %1").arg(path));
}
