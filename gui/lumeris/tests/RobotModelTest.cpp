// The robot model: the time-series lookup, the values republished at a video
// time, their texts in both unit systems, following a robot, and a robot
// filled from a packet log by the recorded-log feed.

#include "RobotModelFixture.h"

#include <lumerismodel/RadiationChartModel.h>
#include <lumerismodel/RobotModel.h>
#include <lumerismodel/StorageModel.h>

#include <robot/Robot.h>
#include <unitsview/MeasurementSystemModel.h>

#include <QSignalSpy>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

using namespace korv;
using korv::test::RobotModelFixture;
using korv::test::seconds;

namespace {

using Sample = TimeStampedData<int>;

// Four records a second apart, valued 10 to 40.
TimeVector<Sample> fourSamples()
{
    // Each value is ten times its stamp in seconds, so a test can work out the expected stamp from
    // the value. No record is valued 0, which leaves 0 free to mark the default record.
    TimeVector<Sample> series;
    for (int i = 1; i <= 4; ++i)
        series.append(Sample(seconds(i), 10 * i));
    return series;
}

// One lookup in the four samples. The mode is a plain int so that a number outside the known modes
// can be passed too.
struct SampleCase
{
    const char* name;
    Time t;
    int mode;
    int value; // 0: the default record
};

// Holds no state: each case builds its own series, so no case can influence another.
class SampleAtTest : public ::testing::TestWithParam<SampleCase>
{
};

} // namespace

TEST_P(SampleAtTest, Lookup)
{
    const SampleCase& c = GetParam();
    // For an expected 30 the stamp must be 30 / 10 = 3 s. For an expected 0 the whole record is
    // compared with a default one, so a wrong stamp beside a zero value would fail as well.
    const Sample sample = RobotModel::sampleAt(fourSamples(), c.t, c.mode);
    EXPECT_EQ(sample.value(), c.value) << c.name;
    if (c.value == 0)
        EXPECT_EQ(sample, Sample()) << c.name << ": a default record";
    else
        EXPECT_EQ(sample.timeStamp(), seconds(c.value / 10)) << c.name;
}

// Nearest stays within the series and gives a tie to the later record: 1.5 s gives 20. Earlier
// finds nothing before the first stamp, and Later nothing after the last. A time on a stamp gives
// that record, with one exception: Earlier on the last stamp gives the one before it, so 4 s gives
// 30 while 9 s gives 40. A mode outside the three gives the default record even on a stamp.
INSTANTIATE_TEST_SUITE_P(
    RobotModel, SampleAtTest,
    ::testing::Values(SampleCase{"before the first, nearest", seconds(0.5), RobotModel::Nearest, 10},
                      SampleCase{"before the first, earlier", seconds(0.5), RobotModel::Earlier, 0},
                      SampleCase{"before the first, later", seconds(0.5), RobotModel::Later, 10},
                      SampleCase{"after the last, nearest", seconds(9), RobotModel::Nearest, 40},
                      SampleCase{"after the last, earlier", seconds(9), RobotModel::Earlier, 40},
                      SampleCase{"after the last, later", seconds(9), RobotModel::Later, 0},
                      SampleCase{"exactly halfway, nearest takes the later", seconds(1.5), RobotModel::Nearest, 20},
                      SampleCase{"halfway in milliseconds", Time(2500, msec, true), RobotModel::Nearest, 30},
                      SampleCase{"nearer the earlier", seconds(1.4), RobotModel::Nearest, 10},
                      SampleCase{"between, earlier", seconds(1.9), RobotModel::Earlier, 10},
                      SampleCase{"between, later", seconds(1.1), RobotModel::Later, 20},
                      SampleCase{"on a stamp, nearest", seconds(2), RobotModel::Nearest, 20},
                      SampleCase{"on a stamp, earlier", seconds(2), RobotModel::Earlier, 20},
                      SampleCase{"on a stamp, later", seconds(2), RobotModel::Later, 20},
                      SampleCase{"on the first stamp, earlier", seconds(1), RobotModel::Earlier, 10},
                      SampleCase{"on the last stamp, nearest", seconds(4), RobotModel::Nearest, 40},
                      SampleCase{"on the last stamp, earlier takes the one before", seconds(4),
                                 RobotModel::Earlier, 30},
                      SampleCase{"on the last stamp, later", seconds(4), RobotModel::Later, 40},
                      SampleCase{"unknown mode", seconds(2), 3, 0}));

TEST(SampleAtTest, EmptySeriesGivesTheDefaultRecord)
{
    // Uses a record type whose default is not all zeros: its range runs from 0 to 65535, the full
    // span of 16 bits. Callers thus get the widest range when there is nothing to look up.
    const TimeVector<ThermalFrameInfo> empty;
    for (int mode : {0, 1, 2}) {
        const ThermalFrameInfo info = RobotModel::sampleAt(empty, seconds(1), mode);
        EXPECT_EQ(info, ThermalFrameInfo());
        EXPECT_EQ(info.min(), 0);
        EXPECT_EQ(info.max(), 65535);
    }
}

TEST_F(RobotModelFixture, FetchDataWithoutRobotChangesNothing)
{
    // The fixture's robot is deliberately not handed over, so this model has nothing to read from.
    RobotModel model;
    QSignalSpy distance(model.cameraDistance(), &MeasurementModelBase::valueChanged);
    QSignalSpy dose(model.radiationDose(), &MeasurementModelBase::valueChanged);
    // Returns false and leaves the child models untouched, so they stay invalid and silent.
    EXPECT_FALSE(model.fetchData(seconds(1)));
    EXPECT_EQ(distance.size(), 0);
    EXPECT_EQ(dose.size(), 0);
    EXPECT_FALSE(model.cameraDistance()->isValid());
    EXPECT_FALSE(model.hasThermalMinMax());
    EXPECT_EQ(model.thermalMax(), 65535);
    // Without a robot the time comes back as it is. A robot that has no valid offset gives an
    // invalid time instead, as the last test shows.
    EXPECT_EQ(model.toLogTime(seconds(3)), seconds(3)) << "no offset without robot";
}

TEST_F(RobotModelFixture, BeforeTheFirstRecord)
{
    RobotModel model;
    model.setRobot(&robot);
    // Video time -5 s is log time 5 s, before every record.
    ASSERT_TRUE(model.fetchData(seconds(-5)));
    // Camera, radiation and pose use the nearest record, which before the series is the first one.
    EXPECT_EQ(model.cameraPitch()->value(), -10.0);
    EXPECT_EQ(model.cameraDistance()->value(), 100.0) << "1 m in cm";
    EXPECT_EQ(model.radiationDoseRate()->value(), 1.0);
    EXPECT_EQ(model.radiationDose()->value(), 10.0);
    // The pose of the first record, with no map reference yet.
    EXPECT_EQ(model.cameraPosition(), QVector3D(1, 0, 0));
    // The map reference is looked up as the latest one before the requested time. The first is
    // stamped 10.5 s, so at log time 5 s there is none and the defaults apply.
    EXPECT_EQ(model.positionReference(), QVector3D());
    EXPECT_EQ(model.orientationReference(), QQuaternion());
    // The thermal range takes its defaults, though the flight has one.
    EXPECT_TRUE(model.hasThermalMinMax());
    // The thermal range also wants an earlier record and finds none, so it takes the default
    // record's 0 to 65535.
    EXPECT_EQ(model.thermalMin(), 0);
    EXPECT_EQ(model.thermalMax(), 65535);
    // These two cover the whole flight and do not depend on the fetched time: the smallest of 100,
    // 200, 300 and the largest of 900, 800, 700.
    EXPECT_EQ(model.thermalVideoMin(), 100);
    EXPECT_EQ(model.thermalVideoMax(), 900);
}

TEST_F(RobotModelFixture, HalfwayAndOnTheLastStamp)
{
    RobotModel model;
    model.setRobot(&robot);
    // Halfway between log times 11 and 12 s: the later record.
    ASSERT_TRUE(model.fetchData(seconds(1.5)));
    // Video time 1.5 is log time 11.5, as far from 11 as from 12. The tie goes to the record at 12
    // s, with pitch -30 and dose rate 3, while the thermal range of the same call comes from 11 s.
    // One fetch can thus combine values from different records.
    EXPECT_EQ(model.cameraPitch()->value(), -30.0);
    EXPECT_EQ(model.radiationDoseRate()->value(), 3.0);
    EXPECT_EQ(model.thermalMin(), 200) << "earlier: the record at 11 s";

    // On the last stamp (log 12 s): nearest takes it, earlier the one before.
    ASSERT_TRUE(model.fetchData(seconds(2)));
    EXPECT_EQ(model.cameraPitch()->value(), -30.0);
    EXPECT_EQ(model.radiationDose()->value(), 30.0);
    // Follows from the earlier lookup's exception on the last stamp: the record at 12 s is passed
    // over for the one at 11 s, with 200 and 800.
    EXPECT_EQ(model.thermalMin(), 200);
    EXPECT_EQ(model.thermalMax(), 800);
    EXPECT_EQ(model.positionReference(), QVector3D(0, 0, 1)) << "the reference of 10.5 s, not that of 12 s";

    // After the last record every lookup takes it.
    ASSERT_TRUE(model.fetchData(seconds(60)));
    // Log time 70 s is past every stamp, so the earlier lookup now gives the last record itself.
    // The final thermal range and map reference only show once the time has moved beyond their
    // stamp.
    EXPECT_EQ(model.thermalMin(), 300);
    EXPECT_EQ(model.positionReference(), QVector3D(0, 0, 2));
}

TEST_F(RobotModelFixture, CameraPoseInTheMapReferenceFrame)
{
    RobotModel model;
    model.setRobot(&robot);
    // Log 11 s: the drone at (3, 4, 1) facing 90°, the map reference at
    // (0, 0, 1) since 10.5 s: the camera is 5 m from the reference.
    ASSERT_TRUE(model.fetchData(seconds(1)));
    // The reference has no rotation, so only its position is subtracted: (3, 4, 1) - (0, 0, 1) =
    // (3, 4, 0), whose length is the root of 9 + 16, which is 5.
    EXPECT_EQ(model.cameraPosition(), QVector3D(3, 4, 0));
    EXPECT_EQ(model.cameraPositionX()->value(), 3.0);
    EXPECT_EQ(model.cameraPositionZ()->value(), 0.0);
    EXPECT_EQ(model.cameraPositionNorm()->value(), 5.0);
    // The angle is recovered from a quaternion of floats, so it is compared with a tolerance.
    EXPECT_NEAR(model.cameraHeading()->value(), 90.0, 1e-4);
    EXPECT_TRUE(model.cameraPositionNorm()->isValid());

    // A heading of -90° shows as 270°.
    ASSERT_TRUE(model.fetchData(seconds(2)));
    // Headings are brought into the range of a compass: -90 + 360 = 270.
    EXPECT_NEAR(model.cameraHeading()->value(), 270.0, 1e-4);
}

TEST_F(RobotModelFixture, OnlyChangedValuesSignal)
{
    RobotModel model;
    model.setRobot(&robot);
    // Fills the model before the spies exist, so that the first values are not counted as changes.
    ASSERT_TRUE(model.fetchData(seconds(0)));
    QSignalSpy pitch(model.cameraPitch(), &MeasurementModelBase::valueChanged);
    QSignalSpy distance(model.cameraDistance(), &MeasurementModelBase::valueChanged);
    QSignalSpy dose(model.radiationDose(), &MeasurementModelBase::valueChanged);
    // Log time 10.2 still selects the record at 10 s. The fetch succeeds, but no value differs
    // from the one already shown, so nothing is signalled.
    ASSERT_TRUE(model.fetchData(seconds(0.2))) << "still nearest to the record of 10 s";
    EXPECT_EQ(pitch.size(), 0);
    EXPECT_EQ(distance.size(), 0);
    EXPECT_EQ(dose.size(), 0);
    ASSERT_TRUE(model.fetchData(seconds(1)));
    // Moving to the record at 11 s takes the pitch from -10 to -20 and the dose from 10 to 20. The
    // signal depends on the value and not on the record, which is why the unchanged range stays
    // silent.
    EXPECT_EQ(pitch.size(), 1);
    EXPECT_EQ(distance.size(), 0) << "the range is the same 1 m at 11 s";
    EXPECT_EQ(dose.size(), 1);
}

TEST_F(RobotModelFixture, FlightWithoutThermalInformation)
{
    // A separate robot that carries a pitch record and nothing else, since the fixture's robot has
    // every series filled.
    Robot plain;
    plain.setVideoOffset(seconds(10));
    plain.editCameraState()->editPitch()->append(TimeStampedData<Angle>(seconds(10), Angle(5, deg, true)));
    RobotModel model;
    model.setRobot(&plain);
    ASSERT_TRUE(model.fetchData(seconds(1)));
    EXPECT_FALSE(model.hasThermalMinMax());
    // The same numbers would appear before the first thermal record of a flight that has some;
    // only hasThermalMinMax() tells the two situations apart.
    EXPECT_EQ(model.thermalMin(), 0);
    EXPECT_EQ(model.thermalMax(), 65535);
    // Log time 11 is past the only record, at 10 s, and nearest still gives that record.
    EXPECT_EQ(model.cameraPitch()->value(), 5.0);
    EXPECT_FALSE(model.cameraDistance()->isValid()) << "no range: the default record";
}

TEST_F(RobotModelFixture, PositionAndHeadingTexts)
{
    // The expected texts in one unit system. Lengths show one decimal and the heading none, in
    // degrees under both systems.
    struct Case
    {
        MeasurementSystem::Type system;
        QString x, y, z, norm, heading, unit;
    };
    // Position (1.26, -2, 3.04) m, heading 90.4°.
    const Case cases[] = {
        {MeasurementSystem::Metric, "1.3", "-2.0", "3.0", "3.9", "90", "m"},
        {MeasurementSystem::Imperial, "4.1", "-6.6", "10.0", "12.6", "90", "ft"},
    };
    // Its offset is 0, so video and log times are the same. It has no map reference, so the
    // position is shown as recorded.
    Robot one;
    one.setVideoOffset(seconds(0));
    one.editPosition()->append(
        Position(seconds(1), QVector3D(1.26f, -2.0f, 3.04f), QQuaternion::fromAxisAndAngle(0, 0, 1, 90.4f)));
    // The camera position is derived from the drone's positions, so this call comes once they are
    // recorded, as in the fixture.
    one.updateCameraPositionSource();
    RobotModel model;
    model.setRobot(&one);
    ASSERT_TRUE(model.fetchData(seconds(1)));
    for (const Case& c : cases) {
        // The system changes after a single fetch, so the texts must follow without fetching
        // again. They are converted from the exact value and then rounded: the norm is 3.851 m,
        // shown as 3.9, and 3.851 * 3.2808 = 12.63 ft, shown as 12.6. Converting the rounded 3.9
        // would give 12.8.
        MeasurementSystemModel::setSystem(c.system);
        EXPECT_EQ(model.cameraPositionX()->text(), c.x);
        EXPECT_EQ(model.cameraPositionY()->text(), c.y);
        EXPECT_EQ(model.cameraPositionZ()->text(), c.z);
        EXPECT_EQ(model.cameraPositionNorm()->text(), c.norm);
        EXPECT_EQ(model.cameraPositionX()->unit(), c.unit);
        EXPECT_EQ(model.cameraHeading()->text(), c.heading);
        EXPECT_EQ(model.cameraHeading()->unit(), deg->symbol());
    }
}

TEST_F(RobotModelFixture, ChildModelsAndTheirUnits)
{
    RobotModel model;
    const QList<QObject*> children = model.children();
    // QObject lists children in the order they were added, so this pins the order in which the
    // model creates them. A new or moved child model has to be entered here at its place.
    const QList<QObject*> expected = {model.cameraDistance(), model.cameraPitch(), model.cameraPositionX(),
                                      model.cameraPositionY(), model.cameraPositionZ(), model.cameraPositionNorm(),
                                      model.totalFlightDuration(), model.cameraHeading(), model.radiationDoseRate(),
                                      model.radiationDose(), model.radiationModel(), model.radiationSensorMin(),
                                      model.radiationSensorMax(), model.obcStorage(), model.cameraStorage()};
    // Stops the test on a different count, because the loop below reads both lists by the same
    // index.
    ASSERT_EQ(children.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(children.at(i), expected.at(i)) << "child " << i;
    EXPECT_EQ(model.cameraDistance()->unit(), "cm");
    EXPECT_EQ(model.cameraPitch()->unit(), deg->symbol());
    EXPECT_EQ(model.cameraPitch()->maxPrecision(), 6);
    EXPECT_EQ(model.totalFlightDuration()->unit(), sec->symbol());
    EXPECT_EQ(model.radiationDoseRate()->unit(), uSvh->symbol());
    EXPECT_EQ(model.radiationDose()->unit(), uSv->symbol());
    // Switching the system reaches the child models at once, without a robot or a fetch:
    // centimetres become inches, while durations stay in seconds.
    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    EXPECT_EQ(model.cameraDistance()->unit(), "in");
    EXPECT_EQ(model.totalFlightDuration()->unit(), sec->symbol());
    EXPECT_EQ(model.cameraOrientation(), QQuaternion());
    EXPECT_EQ(model.totalFlightCount(), 0u);
}

TEST_F(RobotModelFixture, SetRobotTakesIdentityThresholdsStoragesAndStatistics)
{
    RobotModel model;
    // Four separate spies, so that each property's notice is counted by itself; the model starts
    // out with no robot and empty values.
    QSignalSpy id(&model, &RobotModel::robotIdChanged);
    QSignalSpy type(&model, &RobotModel::robotTypeChanged);
    QSignalSpy firmware(&model, &RobotModel::firmwareVersionChanged);
    QSignalSpy radiation(&model, &RobotModel::radiationAvailableChanged);
    EXPECT_EQ(model.robotId(), QString());
    EXPECT_EQ(model.robotType(), DroneSpecType::Unknown);
    EXPECT_FALSE(model.radiationAvailable());

    model.setRobot(&robot);
    EXPECT_EQ(id.size(), 1);
    EXPECT_EQ(type.size(), 1);
    EXPECT_EQ(firmware.size(), 1);
    EXPECT_EQ(radiation.size(), 1);
    EXPECT_EQ(model.robot(), &robot);
    // Identity, thresholds, storages and statistics are there right after setRobot(), with no
    // fetchData() needed. Only the values that depend on time wait for a fetch.
    EXPECT_EQ(model.robotId(), "T3-0042");
    EXPECT_EQ(model.robotType(), DroneSpecType::Tarvo3);
    EXPECT_EQ(model.firmwareVersion(), "2024.02");
    EXPECT_EQ(model.obcVersion(), "obc-7");
    EXPECT_EQ(model.avionicsVersion(), "av-3");
    EXPECT_TRUE(model.radiationAvailable());
    EXPECT_EQ(model.radiationSensorType(), "Mid");
    // The limits belong to the sensor of type 2, which the fixture assigned and which the line
    // above names as Mid.
    EXPECT_EQ(model.radiationSensorMin()->value(), 1.0);
    EXPECT_EQ(model.radiationSensorMax()->value(), 100000.0);
    EXPECT_EQ(model.cameraStorage()->storage(), robot.storages()->camera());
    EXPECT_EQ(model.obcStorage()->storage(), robot.storages()->obc());
    EXPECT_EQ(model.totalFlightDuration()->value(), 7200.0);
    EXPECT_EQ(model.totalFlightCount(), 12u);
    // Setting the robot also hands its radiation series to the chart model, one row for each of
    // the three records.
    EXPECT_EQ(model.radiationModel()->rowCount(), 3);

    // The same robot again: nothing.
    model.setRobot(&robot);
    // The sum is still one signal from each spy, so setting the same robot again is recognised and
    // ignored.
    EXPECT_EQ(id.size() + type.size() + firmware.size() + radiation.size(), 4);

    // A null robot: the four signals, the last values kept.
    ASSERT_TRUE(model.fetchData(seconds(1)));
    // Fetched values are needed beforehand to show what remains: the pitch of -20 comes from the
    // record at log time 11 s.
    model.setRobot(nullptr);
    EXPECT_EQ(id.size(), 2);
    EXPECT_EQ(type.size(), 2);
    EXPECT_EQ(firmware.size(), 2);
    EXPECT_EQ(radiation.size(), 2);
    // Identity texts and availability are empty without a robot, whereas the numbers already
    // passed on, such as pitch, flight count and sensor limits, keep their last values. A user of
    // the model must not take those as a sign that a robot is set.
    EXPECT_EQ(model.robotId(), QString());
    EXPECT_EQ(model.firmwareVersion(), QString());
    EXPECT_EQ(model.radiationSensorType(), QString());
    EXPECT_FALSE(model.radiationAvailable());
    EXPECT_EQ(model.cameraPitch()->value(), -20.0);
    EXPECT_EQ(model.totalFlightCount(), 12u);
    EXPECT_EQ(model.radiationSensorMax()->value(), 100000.0);
}

TEST_F(RobotModelFixture, RadiationSensorTypeTexts)
{
    // Types 1 to 3 have a name; 0 and 4, on either side of that range, give an empty text.
    const QList<QPair<int, QString>> cases = {{0, ""}, {1, "High"}, {2, "Mid"}, {3, "Low"}, {4, ""}};
    for (const auto& c : cases) {
        // A new robot and model for each type, so no text can be left over from the case before.
        // The robot is declared first and so outlives the model that refers to it.
        Robot other;
        *other.editRadiationSensor() = RadiationSensor::get(c.first);
        RobotModel model;
        model.setRobot(&other);
        EXPECT_EQ(model.radiationSensorType(), c.second) << "type " << c.first;
    }
}

TEST_F(RobotModelFixture, LogAndVideoTimes)
{
    RobotModel model;
    model.setRobot(&robot);
    // The offset of 10 s is added in the unit of the given time: 1500 ms + 10000 ms = 11500 ms.
    // The opposite direction subtracts it, 12 - 10 = 2.
    EXPECT_EQ(model.toLogTime(Time(1500, msec, true)), Time(11500, msec, true));
    EXPECT_EQ(model.toLogTime(Time(1500, msec, true)).unit(), msec) << "keeps the time's unit";
    EXPECT_EQ(model.fromLogTime(seconds(12)), seconds(2));
    // An invalid time stays invalid, even though the robot's offset is valid.
    EXPECT_FALSE(model.toLogTime(Time()).isValid());

    // A robot whose offset was never set. The result is marked invalid, so a log time that rests
    // on an unknown offset cannot pass for a real one.
    Robot noOffset;
    model.setRobot(&noOffset);
    EXPECT_FALSE(model.toLogTime(seconds(1)).isValid()) << "valid only with a valid offset";
}
