/*
 * Tests how IMU samples are taken from a log or a Robot, cut to a time window, put on the camera's
 * clock and repaired. The input is synthetic: imuLog writes a log to bytes and parses it back,
 * with gyro x holding the row number so that a test can tell which rows were kept. Kept times
 * count from the camera's start of recording plus an offset that depends on the sampling period.
 * The later tests call the repair steps directly, for repeated timestamps and for gaps filled from
 * a line fit, which is compared with numpy in a Python process.
 */
#include "TestEngine.h"

#include <logreader/LogDecoder.h>
#include <logreader/LogWriter.h>
#include <robot/Robot.h>

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

Time ms(double value) { return Time(value, msec, true); }

QList<double> times(const QList<Imu>& samples)
{
    QList<double> out;
    for (const Imu& s : samples)
        out.append(s.timeStamp().value(msec));
    return out;
}

// A model-2 log with the camera IMU group at the given times (gyro x = the
// row number) and the camera's start of recording.
std::unique_ptr<LogFile> imuLog(const QList<double>& icmTimes, quint32 cameraStart,
                                std::optional<quint32> frequency = std::nullopt)
{
    // With no frequency given, the definition holds none and the period has to come from the
    // timestamps.
    LogWriter writer;
    LogFileDef def;
    def.cameraImuFrequency = frequency;
    writer.setFileDef(def);
    QList<double> gyro, accel;
    for (int i = 0; i < icmTimes.size(); ++i) {
        // Each row adds three values to a flat list, which the column width of 3 below splits into
        // x, y and z again.
        gyro << i << 0.5 << -1;
        accel << 0 << 0 << 9.81;
    }
    writer.addVariable("camera_icm", "time", LogVariable::UInt32, 1, icmTimes);
    writer.addVariable("camera_icm", "gyro", LogVariable::Float, 3, gyro);
    writer.addVariable("camera_icm", "accel", LogVariable::Float, 3, accel);
    writer.addVariable("cam_rec", "time", LogVariable::UInt32, 1, {double(cameraStart)});
    QString error;
    std::unique_ptr<LogFile> file(LogDecoder::parseBytes(writer.toBytes(), &error));
    // ASSERT can't be used in a function that returns a value, so after a failed parse the caller
    // still receives a null pointer.
    EXPECT_TRUE(file) << error.toStdString();
    return file;
}

QList<double> evenTimes(double first, double step, int count)
{
    QList<double> out;
    for (int i = 0; i < count; ++i)
        out.append(first + i * step);
    return out;
}

} // namespace

TEST(ImuExtraction, CameraToImuOffsetAndPeriod)
{
    // The offset follows the sampling period: 2.5 ms gives 25.68 ms, while 2 ms and also 1 ms give
    // 32 ms.
    EXPECT_EQ(IMappingEngine::getCameraToImuSync(ms(2)), ms(32));
    EXPECT_EQ(IMappingEngine::getCameraToImuSync(ms(2.5)), ms(25.68));
    EXPECT_EQ(IMappingEngine::getCameraToImuSync(ms(1)), ms(32));

    // 1000 times over 2498 ms: divide by n and round, 2 ms.
    QList<double> spread = evenTimes(0, 2.5, 1000);
    // The last time decides between two ways of counting: 2498 / 1000 = 2.498 rounds to 2, whereas
    // dividing by the 999 intervals would give 2.5005 and round to 3.
    spread.last() = 2498;
    auto file = imuLog(spread, 0);
    EXPECT_EQ(IMappingEngine::getImuDeltaTime(file.get()), ms(2));
    // A stated frequency wins over the timestamps and isn't rounded: 1000 / 400 = 2.5 ms.
    auto withFrequency = imuLog(spread, 0, 400);
    EXPECT_DOUBLE_EQ(IMappingEngine::getImuDeltaTime(withFrequency.get()).value(msec), 2.5);
    EXPECT_FALSE(IMappingEngine::getImuDeltaTime(nullptr).isValid());
}

TEST(ImuExtraction, LogWindowOrderAndLines)
{
    // 2.5 ms apart from 1000 ms; the camera started at 1000 ms.
    QList<double> t = evenTimes(1000, 2.5, 60);
    // The log stores whole milliseconds as UInt32, so the steps become 2 and 3 ms in turn: 1000,
    // 1002, 1005, 1007.
    for (double& v : t)
        v = std::floor(v);
    t[30] = t[29] - 1;           // goes back 1 ms: dropped
    // This time lies inside the window, so the row would show up if it were read. Row 42 at 1105
    // ms is the last one inside; row 43 at 1107 ms ends the scan.
    t[45] = 1010;                // after the scan has ended: never read
    auto file = imuLog(t, 1000, 400);
    QString text;
    QTextStream log(&text);
    unsigned int cameraStart = 0;
    QList<Imu> samples;
    // From = 5 + 1000 ms inclusive; To = 1000 + 5 + 100 ms.
    ASSERT_TRUE(TestEngine::extractImuFromLog(file.get(), ms(5), ms(105), cameraStart, samples, log));
    log.flush();
    EXPECT_EQ(cameraStart, 1000u);
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_DOUBLE_EQ(samples.first().timeStamp().value(nsec), 5e6 + 25.68e6);
    // Row 2 is the first, as it lies at 1005 ms, exactly on the start of the window.
    EXPECT_EQ(samples.first().gyro(), QVector3D(2, 0.5f, -1));
    EXPECT_TRUE(text.startsWith("IMU logging frequency: 400 Hz\nCamera to IMU time sync: 25.68 ms\n"))
        << text.toStdString();
    // Messages give the time after the shift to the camera's clock: row 30 is at 1071 ms, so
    // 71000000 + 25680000 = 96680000 ns.
    const qint64 dropped = qint64(t[30] - 1000) * 1000000 + 25680000;
    EXPECT_TRUE(text.contains(QStringLiteral("Removed data point with wrong timestamp order at %1\n").arg(dropped)))
        << text.toStdString();
    // The row after the dropped one is compared with the dropped time, and kept.
    bool keptNext = false;
    for (const Imu& s : samples)
        keptNext |= s.gyro().x() == 31;
    EXPECT_TRUE(keptNext);
    for (const Imu& s : samples)
        EXPECT_LT(s.gyro().x(), 45) << "rows after the end of the scan are never read";
    EXPECT_LE(samples.last().timeStamp().value(msec), 105 + 25.68 + 2.5);
}

TEST(ImuExtraction, WindowStopRules)
{
    // 40 samples 2 ms apart from the camera's start of recording at 1000 ms
    // (the row number is gyro x). In `passing`, row 26 lies past 1050 ms and
    // row 27 falls back inside it; in `back`, row 20 goes back 1 ms and row 21
    // equals the dropped time (only older than the sample kept before it).
    QList<double> passing = evenTimes(1000, 2, 40);
    // Row 26 ends a scan that stops at 50 ms, so row 27 is neither taken nor reported. Without a
    // stop, row 27 is read, found older than 1060 ms and removed. Row 28 at 1056 ms is then
    // compared with 1020 ms and kept, which leaves one removal.
    passing[26] = 1060;
    passing[27] = 1020;
    QList<double> back = evenTimes(1000, 2, 40);
    // Rows 20 and 21 both lie at 1037 ms, after row 19 at 1038 ms. Only row 20 is removed, because
    // row 21 is compared with it and isn't older; a comparison with the last kept row would remove
    // both.
    back[20] = back[19] - 1;
    back[21] = back[20];
    struct Case
    {
        const char* name;
        // A reference is enough here, as both lists are declared before the cases and outlive
        // them.
        const QList<double>& times;
        Time start;
        Time stop;
        int firstRow;
        int lastRow;
        int removed; // "Removed data point" lines
    };
    // Both ends of the window are inclusive: a start of 3 ms first takes row 2 at 4 ms, and a stop
    // of 49 ms ends with row 24 at 48 ms. A stop that is invalid or practically 0 means reading to
    // the last row.
    const QList<Case> cases = {
        {"From is taken, To is taken", passing, ms(0), ms(50), 0, 25, 0},
        {"From on a sample", passing, ms(2), ms(50), 1, 25, 0},
        {"From between samples", passing, ms(3), ms(50), 2, 25, 0},
        {"the scan ends at the first time past To", passing, ms(0), ms(49), 0, 24, 0},
        {"stop 0: no stop", passing, ms(0), ms(0), 0, 39, 1},
        {"stop within 1e-9 of 0: no stop", passing, ms(0), Time(5e-10, sec, true), 0, 39, 1},
        {"invalid stop: no stop", passing, ms(0), Time(), 0, 39, 1},
        {"stop past every sample", passing, ms(0), ms(500), 0, 39, 1},
        {"compared with the dropped time", back, ms(0), ms(0), 0, 39, 1},
    };
    const int cameraStart = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign lets one check serve both sources, since the robot path returns gyro x negated.
        // The 32 ms added to the expected times is the offset for the 2 ms period: row 25 at 1050
        // ms becomes 82 ms.
        const auto expectWindow = [&c](const QList<Imu>& samples, const QString& text, float sign) {
            ASSERT_FALSE(samples.isEmpty());
            EXPECT_EQ(samples.first().gyro().x(), sign * float(c.firstRow));
            EXPECT_NEAR(samples.first().timeStamp().value(msec), c.times[c.firstRow] - cameraStart + 32, 1e-6);
            EXPECT_EQ(samples.last().gyro().x(), sign * float(c.lastRow));
            EXPECT_NEAR(samples.last().timeStamp().value(msec), c.times[c.lastRow] - cameraStart + 32, 1e-6);
            EXPECT_EQ(text.count("Removed data point with wrong timestamp order at "), c.removed) << text.toStdString();
        };

        auto file = imuLog(c.times, cameraStart, 500);
        QString text;
        QTextStream log(&text);
        unsigned int logStart = 0;
        QList<Imu> samples;
        ASSERT_TRUE(TestEngine::extractImuFromLog(file.get(), c.start, c.stop, logStart, samples, log));
        log.flush();
        {
            SCOPED_TRACE("model-2 log");
            expectWindow(samples, text, 1);
        }

        // The same samples in a robot model, whose x and y axes are turned.
        Robot robot;
        // The robot model holds the start of recording as its video offset, in the place of the
        // log's cam_rec row.
        robot.setVideoOffset(ms(cameraStart));
        for (int i = 0; i < c.times.size(); ++i)
            robot.editCameraImu()->append(Imu(ms(c.times[i]), QVector3D(i, 0.5, -1), QVector3D(0, 0, 9.81)));
        QString robotText;
        QTextStream robotLog(&robotText);
        Time robotStart;
        QList<Imu> robotSamples;
        ASSERT_TRUE(TestEngine::extractImuFromRobot(robot, c.start, c.stop, robotStart, robotSamples, robotLog));
        robotLog.flush();
        {
            SCOPED_TRACE("robot model");
            expectWindow(robotSamples, robotText, -1);
        }
    }
}

TEST(ImuExtraction, LogWithoutCameraGroups)
{
    LogWriter writer;
    // The group has times but no gyro or accel columns, and there is no cam_rec group. This has to
    // fail, as a null log does.
    writer.addVariable("camera_icm", "time", LogVariable::UInt32, 1, {1, 2});
    std::unique_ptr<LogFile> file(LogDecoder::parseBytes(writer.toBytes()));
    ASSERT_TRUE(file);
    QTextStream log(stdout);
    unsigned int cameraStart = 0;
    QList<Imu> samples;
    EXPECT_FALSE(TestEngine::extractImuFromLog(file.get(), ms(0), ms(0), cameraStart, samples, log));
    EXPECT_FALSE(TestEngine::extractImuFromLog(nullptr, ms(0), ms(0), cameraStart, samples, log));
}

TEST(ImuExtraction, TooFewSamplesFailsTheExtraction)
{
    auto file = imuLog(evenTimes(0, 2, 10), 0);
    QString text;
    QTextStream log(&text);
    unsigned int cameraStart = 0;
    QList<Imu> samples;
    // Ten regular samples are too few, although nothing else is wrong with the log; the output
    // stays empty.
    EXPECT_FALSE(TestEngine::extractImuFromLog(file.get(), ms(0), ms(0), cameraStart, samples, log));
    EXPECT_TRUE(samples.isEmpty());
}

TEST(ImuExtraction, DuplicatedTimestamps)
{
    const Time dt = ms(2.5);
    const auto at = [](double t) { return Imu(ms(t), {}, {}); };
    QList<Imu> output;
    QList<Time> duplicated;
    // The second sample at 2.5 ms moves one period on to 5 ms, which is free because the next one
    // lies at 7.5 ms.
    IMappingEngine::fixDuplicatedImuTimestamps(dt, {at(0), at(2.5), at(2.5), at(7.5)}, output, duplicated);
    EXPECT_EQ(times(output), QList<double>({0, 2.5, 5, 7.5}));
    EXPECT_EQ(duplicated.size(), 1);

    output.clear();
    duplicated.clear();
    // Here 5 ms is already taken, so the repeated sample is left out instead of moved. It is still
    // listed as duplicated.
    IMappingEngine::fixDuplicatedImuTimestamps(dt, {at(0), at(2.5), at(2.5), at(5)}, output, duplicated);
    EXPECT_EQ(times(output), QList<double>({0, 2.5, 5}));
    EXPECT_EQ(duplicated.size(), 1);

    output.clear();
    duplicated.clear();
    IMappingEngine::fixDuplicatedImuTimestamps(dt, {at(0)}, output, duplicated);
    EXPECT_EQ(times(output), QList<double>({0}));
    // The output isn't cleared before this call: the one sample in it comes from the call above,
    // and the empty input adds nothing.
    IMappingEngine::fixDuplicatedImuTimestamps(dt, {}, output, duplicated);
    EXPECT_EQ(output.size(), 1);
    EXPECT_TRUE(duplicated.isEmpty());
}

TEST(ImuExtraction, GapsTable)
{
    struct Case
    {
        double step;
        QList<double> created;
    };
    // Samples are made one period apart from the start of the gap, as long as they fall before its
    // end: 6.5 ms takes two, while 5 ms takes one because the second would land on an existing
    // sample. A step of 2.52 ms is close enough to the period to pass as no gap.
    const QList<Case> cases = {{6.5, {2.5, 5}}, {5, {2.5}}, {2.6, {2.5}}, {2.52, {}}};
    const Time dt = ms(2.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Channels linear in time, so the fill must lie on the same line.
        QList<Imu> input;
        const auto sample = [](double t) {
            const float v = float(t);
            return Imu(ms(t), QVector3D(v, 2 * v, -v), QVector3D(1 + v, 0, 3));
        };
        for (int i = 0; i < 3; ++i)
            input.append(sample(i * 2.5));
        const double gapStart = 5;
        for (int i = 0; i < 3; ++i)
            input.append(sample(gapStart + c.step + i * 2.5));
        QList<Imu> output;
        QList<std::pair<Time, Time>> missing;
        ASSERT_TRUE(IMappingEngine::fixMissingImuData(dt, 4, input, output, missing));
        EXPECT_EQ(output.size(), input.size() + c.created.size());
        // One entry stands for the whole gap, however many samples are made in it.
        EXPECT_EQ(missing.size(), c.created.isEmpty() ? 0 : 1);
        for (int k = 0; k < c.created.size(); ++k) {
            // Indices 0 to 2 are the samples before the gap, so the new ones start at 3.
            const Imu& made = output[3 + k];
            EXPECT_NEAR(made.timeStamp().value(msec), gapStart + c.created[k], 1e-9);
            EXPECT_NEAR(made.gyro().y(), 2 * (gapStart + c.created[k]), 1e-3);
            EXPECT_NEAR(made.acc().x(), 1 + gapStart + c.created[k], 1e-3);
        }
    }
    QList<Imu> output;
    QList<std::pair<Time, Time>> missing;
    // A single sample can't fill a fitting window of 20, so the call fails.
    EXPECT_FALSE(IMappingEngine::fixMissingImuData(dt, 20, {Imu(ms(0), {}, {})}, output, missing));
}

TEST(ImuExtraction, LineFitMatchesNumpy)
{
    // A noisy window around one gap; the fill is checked against numpy.polyfit
    // on the same ten samples each side.
    QList<Imu> input;
    QString xs, ys;
    for (int i = 0; i < 40; ++i) {
        // Sample 19 lies at 38 ms and sample 20 at 46 ms, so a 2 ms period leaves room for 40, 42
        // and 44 ms: 40 samples become 43.
        const double t = i < 20 ? i * 2.0 : i * 2.0 + 6.0; // one gap of 8 ms after sample 19
        const float y = float(std::sin(i * 0.7) + 0.01 * i);
        input.append(Imu(ms(t), QVector3D(y, 0, 0), QVector3D(0, 0, 0)));
        if (i >= 10 && i < 30) {
            // Seventeen significant digits carry a double through text unchanged, so numpy fits
            // the same numbers. Times are in nanoseconds, the unit in which the slope is used
            // below.
            xs += QString::number(t * 1e6, 'g', 17) + ",";
            ys += QString::number(double(y), 'g', 17) + ",";
        }
    }
    QList<Imu> output;
    QList<std::pair<Time, Time>> missing;
    ASSERT_TRUE(IMappingEngine::fixMissingImuData(ms(2), 20, input, output, missing));
    ASSERT_EQ(output.size(), 43);
    QProcess python;
    python.start(QStringLiteral(VIOMAPPING_NUMPY_PYTHON), {"-c", QStringLiteral("import numpy as n;x=n.array([%1]);y=n.array([%2]);"
                                                  "s,i=n.polyfit(x,y,1);print(repr(s),repr(i))")
                                       .arg(xs.chopped(1), ys.chopped(1))});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList fit = QString::fromUtf8(python.readAllStandardOutput()).split(' ');
    // If Python prints nothing, split gives a single empty element, and the test stops here with
    // Python's error output.
    ASSERT_EQ(fit.size(), 2) << python.readAllStandardError().toStdString();
    const double slope = fit[0].toDouble();
    const double intercept = fit[1].trimmed().toDouble();
    for (int k = 0; k < 3; ++k) {
        const Imu& made = output[20 + k];
        const double t = made.timeStamp().value(nsec);
        EXPECT_NEAR(t, (38 + 2 * (k + 1)) * 1e6, 1e-3);
        // The expected value is computed with the time narrowed to float, and the tolerance covers
        // the rounding this brings.
        EXPECT_NEAR(made.gyro().x(), float(slope * float(t) + intercept), 1e-4);
    }
}

TEST(ImuExtraction, RobotSource)
{
    Robot robot;
    robot.setVideoOffset(Time(1, sec, true));
    QTextStream log(stdout);
    Time cameraStart;
    QList<Imu> samples;
    robot.editCameraImu()->append(Imu(Time(1, sec, true), QVector3D(1, 2, 3), QVector3D(4, 5, 6)));
    // One sample is too few here too, as with the log.
    EXPECT_FALSE(TestEngine::extractImuFromRobot(robot, ms(0), ms(0), cameraStart, samples, log));

    for (int i = 1; i < 40; ++i)
        robot.editCameraImu()->append(Imu(ms(1000 + 2 * i), QVector3D(1, 2, 3), QVector3D(4, 5, 6)));
    QString text;
    QTextStream captured(&text);
    ASSERT_TRUE(TestEngine::extractImuFromRobot(robot, ms(10), ms(0), cameraStart, samples, captured));
    EXPECT_EQ(cameraStart, Time(1, sec, true));
    // The 40 samples lie 2 ms apart from 1000 ms; a start of 10 ms skips the five at 0 to 8 ms,
    // and a stop of 0 keeps all the rest.
    ASSERT_EQ(samples.size(), 35);
    EXPECT_NEAR(samples.first().timeStamp().value(msec), 10 + 32, 1e-6);
    // The robot's samples come out turned half a turn about z: x and y change sign and z stays,
    // for gyro and acceleration alike.
    EXPECT_EQ(samples.first().gyro(), QVector3D(-1, -2, 3));
    EXPECT_EQ(samples.first().acc(), QVector3D(-4, -5, 6));
}
