/*
 * Feeds short trajectory texts to the loader and checks the samples that come out. The helper
 * writes the text to a temporary file and decodes it, with a zero time offset, identity rotations
 * and no predicate unless a test says otherwise. The tests go through the stages of decoding:
 * splitting lines into fields, shifting times, rotating into the world frame, and letting a
 * predicate change or refuse a sample.
 */
#include "SceneTestFiles.h"

#include <scenedata/TrajectoryLoader.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using korv::Time;
using korv::TimeVector;
using korv::TrajectoryLoader;
using korv::TrajectoryPoint;

using scenetest::seconds;

namespace {

// The directory and its file are deleted on return, so the samples must not depend on the file
// once decoding has ended.
TimeVector<TrajectoryPoint> read(const QByteArray& content, const Time& offset = seconds(0.0),
                                 const QQuaternion& camera = QQuaternion(),
                                 const QQuaternion& points = QQuaternion(),
                                 const TrajectoryLoader::Predicate& predicate = {})
{
    QTemporaryDir dir;
    return TrajectoryLoader::decode(scenetest::writeFile(dir, "trajectory.txt", content), camera, points, offset,
                                    predicate);
}

// Compares per axis with a tolerance, since rotated floats carry rounding errors.
void expectNear(const QVector3D& actual, const QVector3D& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-5f) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-5f) << "y";
    EXPECT_NEAR(actual.z(), expected.z(), 1e-5f) << "z";
}

} // namespace

// The offset is added to each time: 1.5 + 2 = 3.5 s. An optional ninth field becomes the index,
// and without it the index is the invalid one.
TEST(TrajectoryLoader, ReadsSamplesAfterTheHeaderLine)
{
    const TimeVector<TrajectoryPoint> samples =
        read("# t x y z qx qy qz qw\n1.5 1 2 3 0 0 0 1\n1.75 1 2 3 0 0 0 1 7\n", seconds(2.0));
    ASSERT_EQ(samples.size(), 2);
    const TrajectoryPoint first = samples.at(0);
    EXPECT_TRUE(first.timeStamp() == seconds(3.5));
    EXPECT_EQ(first.v(), QVector3D(1, 2, 3));
    EXPECT_TRUE(first.q().isIdentity());
    EXPECT_EQ(first.index(), TrajectoryPoint::InvalidIndex);
    EXPECT_TRUE(samples.at(1).timeStamp() == seconds(3.75));
    EXPECT_EQ(samples.at(1).index(), 7.0f);
}

// Fields are separated by single spaces and at least eight are needed. Tabs do not separate, so
// the tabbed line counts as one field and gives no sample. Fields past the ninth are ignored.
TEST(TrajectoryLoader, LineContents)
{
    const struct
    {
        const char* line;
        int samples;
        float index;
    } cases[] = {
        {"1 2 3 4 0 0 0 1", 1, -1.0f},
        {"1 2 3 4 0 0 0 1 ", 1, 0.0f}, // an empty ninth field reads as 0
        {"1 2 3 4 0 0 0 1 5 6 7", 1, 5.0f},
        {"1 2 3 4 0 0 0", 0, 0.0f},
        {"1\t2\t3\t4\t0\t0\t0\t1", 0, 0.0f},
        {"", 0, 0.0f},
    };
    for (const auto& c : cases) {
        const TimeVector<TrajectoryPoint> samples = read(QByteArray("header\n") + c.line + "\n");
        ASSERT_EQ(samples.size(), c.samples) << c.line;
        // Rows that expect no sample have nothing to index; their index column is only a filler.
        if (c.samples) {
            EXPECT_EQ(samples.at(0).index(), c.index) << c.line;
        }
    }
}

// The comparisons are exact, so even a rounding error from normalising or rotating by the identity
// would show. The file lists the scalar part last, whereas the QQuaternion constructor takes it
// first.
TEST(TrajectoryLoader, IdentityRotationsKeepSamplesBitForBit)
{
    const TimeVector<TrajectoryPoint> samples = read("header\n0 -375.185608 2 3 0.1 0.2 0.3 0.927361849\n");
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(samples.at(0).v(), QVector3D(-375.185608f, 2, 3));
    EXPECT_EQ(samples.at(0).q(), QQuaternion(0.927361849f, 0.1f, 0.2f, 0.3f));
}

// Unreadable fields do not reject the line. The time is 0 + 4 s, and the orientation is the null
// quaternion, not the identity.
TEST(TrajectoryLoader, FieldsThatAreNotNumbersReadAsZero)
{
    const TimeVector<TrajectoryPoint> samples = read("header\na b c d e f g h\n", seconds(4.0));
    ASSERT_EQ(samples.size(), 1);
    EXPECT_TRUE(samples.at(0).timeStamp() == seconds(4.0));
    EXPECT_EQ(samples.at(0).v(), QVector3D());
    EXPECT_TRUE(samples.at(0).q().isNull());
}

// The first line is dropped even when it is a well-formed sample. The remaining samples stay in
// file order, here 3 s before 2 s, without sorting.
TEST(TrajectoryLoader, FirstLineIsAlwaysSkippedAndOrderIsKept)
{
    const TimeVector<TrajectoryPoint> samples = read("1 0 0 0 0 0 0 1\n3 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n");
    ASSERT_EQ(samples.size(), 2);
    EXPECT_TRUE(samples.at(0).timeStamp() == seconds(3.0));
    EXPECT_TRUE(samples.at(1).timeStamp() == seconds(2.0));
}

// An invalid offset makes the time invalid but leaves its value readable. An offset in another
// unit is converted first: 250000 µs is 0.25 s, giving 1.75 s.
TEST(TrajectoryLoader, TimesAreValidOnlyWithAValidOffset)
{
    const TimeVector<TrajectoryPoint> samples = read("header\n1.5 0 0 0 0 0 0 1\n", Time());
    ASSERT_EQ(samples.size(), 1);
    EXPECT_FALSE(samples.at(0).timeStamp().isValid());
    EXPECT_DOUBLE_EQ(samples.at(0).timeStamp().value(korv::sec), 1.5);

    const TimeVector<TrajectoryPoint> shifted =
        read("header\n1.5 0 0 0 0 0 0 1\n", Time(250000.0, korv::usec, true));
    EXPECT_TRUE(shifted.at(0).timeStamp() == seconds(1.75));
}

TEST(TrajectoryLoader, TurnsPositionAndOrientationIntoTheWorldFrame)
{
    // P = a quarter turn about z, C = a quarter turn about x, q = an eighth turn about y.
    const QQuaternion p = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), 90.0f);
    const QQuaternion c = QQuaternion::fromAxisAndAngle(QVector3D(1, 0, 0), 90.0f);
    const QQuaternion q = QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 45.0f);
    // Nine significant digits are enough for a float to survive the trip through text unchanged.
    const QByteArray line = QByteArray("header\n0 1 2 3 ") + QByteArray::number(q.x(), 'g', 9) + " "
        + QByteArray::number(q.y(), 'g', 9) + " " + QByteArray::number(q.z(), 'g', 9) + " "
        + QByteArray::number(q.scalar(), 'g', 9) + "\n";
    const TimeVector<TrajectoryPoint> samples = read(line, seconds(0.0), c, p);
    ASSERT_EQ(samples.size(), 1);
    const TrajectoryPoint s = samples.at(0);
    // Only P acts on the position: a quarter turn about z takes (x, y) to (-y, x), so (1, 2, 3)
    // becomes (-2, 1, 3).
    expectNear(s.v(), QVector3D(-2, 1, 3));
    // The orientation maps a world vector as: back into the source frame (P⁻¹),
    // through the camera rotation C, the sample's q, then out into the world (P).
    for (const QVector3D& v : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}) {
        // Comparing rotated axes avoids comparing quaternions, where q and -q stand for the same
        // rotation. Agreement on all three axes fixes the whole rotation.
        const QVector3D expected = p.rotatedVector(q.rotatedVector(c.rotatedVector(p.inverted().rotatedVector(v))));
        expectNear(s.q().rotatedVector(v), expected);
    }
}

// The predicate receives the sample by reference, so what it assigns is what gets stored, and
// returning false leaves the sample out.
TEST(TrajectoryLoader, PredicateMayAdjustOrReject)
{
    const TimeVector<TrajectoryPoint> samples =
        read("header\n1 0 0 0 0 0 0 1\n2 5 0 0 0 0 0 1\n", seconds(0.0), QQuaternion(), QQuaternion(),
             [](TrajectoryPoint& s) {
                 if (s.v().x() > 1.0f)
                     return false;
                 s = TrajectoryPoint(s.timeStamp(), QVector3D(9, 9, 9), s.q(), 3.0f);
                 return true;
             });
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(samples.at(0).v(), QVector3D(9, 9, 9));
    EXPECT_EQ(samples.at(0).index(), 3.0f);
}

// The directory exists but the file does not; the loader answers with no samples.
TEST(TrajectoryLoader, MissingFileGivesAnEmptySeries)
{
    QTemporaryDir dir;
    EXPECT_TRUE(TrajectoryLoader::decode(dir.filePath("absent.txt"), QQuaternion(), QQuaternion(), seconds(0.0), {})
                    .isEmpty());
}
