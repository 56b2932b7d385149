// What the application models read of the robot besides its series: the
// yaw, pitch and roll of an orientation, poses in the frame of the map
// reference, and the radiation window queries.

#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <QQuaternion>

using namespace korv;

namespace {

Time s(double value) { return Time(value, sec, true); }

double degrees(const Angle& angle) { return angle.value(deg); }

// Builds the orientation that toYawPitchRoll takes apart, from angles in degrees. In a quaternion
// product the rightmost factor acts first on a vector, so roll, pitch and yaw about the fixed axes
// come out as yaw, then pitch about the new y, then roll about the new x. Swapping factors would
// break the cases that combine angles.
QQuaternion fromYawPitchRoll(float yaw, float pitch, float roll)
{
    return QQuaternion::fromAxisAndAngle(0, 0, 1, yaw) * QQuaternion::fromAxisAndAngle(0, 1, 0, pitch)
        * QQuaternion::fromAxisAndAngle(1, 0, 0, roll);
}

struct AnglesCase
{
    const char* name;
    QQuaternion orientation;
    double yaw;
    double pitch;
    double roll;
};

class YawPitchRollTest : public ::testing::TestWithParam<AnglesCase>
{
};

} // namespace

TEST_P(YawPitchRollTest, Angles)
{
    const AnglesCase& c = GetParam();
    const YawPitchRoll angles = Position::toYawPitchRoll(c.orientation);
    EXPECT_NEAR(degrees(angles.yaw), c.yaw, 1e-4) << c.name;
    EXPECT_NEAR(degrees(angles.pitch), c.pitch, 1e-4) << c.name;
    EXPECT_NEAR(degrees(angles.roll), c.roll, 1e-4) << c.name;
    EXPECT_TRUE(angles.yaw.isValid() && angles.pitch.isValid() && angles.roll.isValid());
    // Checked apart from the numbers, because degrees() asks for the value in degrees and so does
    // not show which unit the angle carries.
    EXPECT_EQ(angles.yaw.unit(), deg);
}

// For yaw 90, w and z are both about 0.7071, so the yaw formula takes atan2(1, 0), which is 90°.
// The last case is three times too long: without normalising, its products would be nine times too
// large.
INSTANTIATE_TEST_SUITE_P(
    Position, YawPitchRollTest,
    ::testing::Values(AnglesCase{"identity", QQuaternion(), 0, 0, 0},
                      AnglesCase{"null reads as identity", QQuaternion(0, 0, 0, 0), 0, 0, 0},
                      AnglesCase{"yaw alone", fromYawPitchRoll(90, 0, 0), 90, 0, 0},
                      AnglesCase{"negative yaw", fromYawPitchRoll(-135, 0, 0), -135, 0, 0},
                      AnglesCase{"pitch alone", fromYawPitchRoll(0, 30, 0), 0, 30, 0},
                      AnglesCase{"roll alone", fromYawPitchRoll(0, 0, -45), 0, 0, -45},
                      AnglesCase{"all three", fromYawPitchRoll(30, 20, 10), 30, 20, 10},
                      AnglesCase{"not normalised", fromYawPitchRoll(60, -10, 5) * 3.0f, 60, -10, 5}));

TEST(MapReferenceTest, PosesInTheFrameOfTheReferenceInForce)
{
    References references;
    const QQuaternion turned = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    references.addPositionRef(Position(s(1), QVector3D(1, 2, 0), turned));
    references.addPositionRef(Position(s(5), QVector3D(0, 0, 10), QQuaternion()));
    // Compares addresses: both accessors must hand out one and the same series.
    ASSERT_EQ(references.mapPositionRef(), references.positionRef());
    ASSERT_EQ(references.mapPositionRef()->size(), 2);

    // Before the first reference none is in force: the pose stays.
    const Position early(s(0.5), QVector3D(4, 5, 6), turned);
    EXPECT_EQ(references.relativeToMapReference(early), early);

    // The first reference: moved to its origin and turned back by its yaw.
    const Position pose(s(2), QVector3D(1, 3, 0), turned);
    // (1, 3, 0) less the reference's (1, 2, 0) is (0, 1, 0), and turning that back by 90° about z
    // gives (1, 0, 0); the yaw becomes 90 − 90 = 0.
    const Position relative = references.relativeToMapReference(pose);
    EXPECT_EQ(relative.timeStamp(), s(2));
    EXPECT_NEAR(relative.position().x(), 1.0, 1e-6);
    EXPECT_NEAR(relative.position().y(), 0.0, 1e-6);
    EXPECT_NEAR(relative.position().z(), 0.0, 1e-6);
    EXPECT_NEAR(degrees(Position::toYawPitchRoll(relative.orientation()).yaw), 0.0, 1e-4);

    // At and after the second (last) reference's time, the second one holds.
    for (double t : {5.0, 6.0}) {
        // (1, 1, 11) less (0, 0, 10) is (1, 1, 1), and the yaw of 90° stays because this reference
        // has no turn. The first reference would give (−1, 0, 11) instead. At t = 5 the pose
        // carries the last reference's own stamp.
        const Position later = references.relativeToMapReference(Position(s(t), QVector3D(1, 1, 11), turned));
        EXPECT_EQ(later.position(), QVector3D(1, 1, 1)) << t;
        EXPECT_NEAR(degrees(Position::toYawPitchRoll(later.orientation()).yaw), 90.0, 1e-4) << t;
    }
}

namespace {

// Five records a second apart; the third is invalid (a saturated sensor)
// with a rate that would otherwise be the highest.
TimeVector<RadiationLevel> radiationSeries()
{
    TimeVector<RadiationLevel> series;
    const double rates[] = {2, 5, 900, 1, 5};
    const double doses[] = {10, 12, 500, 15, 20};
    for (int i = 0; i < 5; ++i)
        series.append(RadiationLevel(s(i + 1), RadiationDoseRate(rates[i], uSvh, i != 2),
                                     RadiationDose(doses[i], uSv, i != 2)));
    return series;
}

} // namespace

// The dose over a window is that of its last valid record less that of its first, both ends of the
// window included: 20 − 10 = 10 for the whole series, 15 − 12 = 3 from 2 s to 4 s, and 20 − 15 = 5
// from 3 s, where the invalid record is passed over. A single valid record gives a valid 0, none
// an invalid result.
TEST(RadiationWindowTest, CumulatedDose)
{
    const TimeVector<RadiationLevel> series = radiationSeries();
    struct Case
    {
        const char* name;
        Time start;
        Time end;
        double dose;
        bool valid;
    };
    const Case cases[] = {
        {"whole series", s(0), s(10), 10, true},
        {"ends given the other way round", s(10), s(0), 10, true},
        {"inner window, ends on records", s(2), s(4), 3, true},
        {"the invalid record is skipped at an end", s(3), s(5), 5, true},
        {"one valid record", s(1.5), s(2.5), 0, true},
        {"only the invalid record", s(2.5), s(3.5), 0, false},
        {"before the series", s(-5), s(0.5), 0, false},
        {"after the series", s(6), s(9), 0, false},
    };
    for (const Case& c : cases) {
        const RadiationDose dose = Robot::cumulatedRadiationDose(series, c.start, c.end);
        // The number is compared for invalid results too, so these must read 0.
        EXPECT_EQ(dose.value(uSv), c.dose) << c.name;
        EXPECT_EQ(dose.isValid(), c.valid) << c.name;
    }
    EXPECT_FALSE(Robot::cumulatedRadiationDose(TimeVector<RadiationLevel>(), s(0), s(1)).isValid());
}

TEST(RadiationWindowTest, LowestAndHighestDoseRate)
{
    const TimeVector<RadiationLevel> series = radiationSeries();
    // The invalid 900 µSv/h is never the highest; equal rates go to the later record.
    EXPECT_EQ(Robot::maxRadiationDose(series, s(0), s(10)).timeStamp(), s(5));
    EXPECT_EQ(Robot::maxRadiationDose(series, s(10), s(0)).timeStamp(), s(5));
    EXPECT_EQ(Robot::maxRadiationDose(series, s(1), s(3)).timeStamp(), s(2));
    EXPECT_EQ(Robot::minRadiationDose(series, s(0), s(10)).timeStamp(), s(4));
    EXPECT_EQ(Robot::minRadiationDose(series, s(1), s(3.5)).doseRate(), RadiationDoseRate(2, uSvh, true));
    // With only the invalid record in the window, or no record at all, the answer is a default
    // RadiationLevel, whose time is invalid too.
    EXPECT_EQ(Robot::minRadiationDose(series, s(2.5), s(3.5)), RadiationLevel());
    EXPECT_EQ(Robot::maxRadiationDose(series, s(6), s(7)), RadiationLevel());
    EXPECT_EQ(Robot::maxRadiationDose(TimeVector<RadiationLevel>(), s(0), s(1)), RadiationLevel());
}
