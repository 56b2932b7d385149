#include "TestEngine.h"

#include <logreader/LogDecoder.h>
#include <logreader/LogWriter.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

Time ms(double value) { return Time(value, msec, true); }

std::unique_ptr<LogFile> parse(const LogWriter& writer)
{
    std::unique_ptr<LogFile> file(LogDecoder::parseBytes(writer.toBytes()));
    EXPECT_TRUE(file);
    return file;
}

std::unique_ptr<LogFile> frameLog(const QList<double>& frames, const QList<double>& camcon,
                                  const QList<double>& exposures)
{
    LogWriter writer;
    writer.addVariable("cam_frame", "time", LogVariable::UInt32, 1, frames);
    writer.addVariable("camcon", "time", LogVariable::UInt32, 1, camcon);
    writer.addVariable("camcon", "exposure_time", LogVariable::UInt16, 1, exposures);
    return parse(writer);
}

QList<double> inMs(const QList<Time>& times)
{
    QList<double> out;
    for (const Time& t : times)
        out.append(t.value(msec));
    return out;
}

} // namespace

TEST(FrameTimes, ExposureAndShutterCorrection)
{
    // 1000 ms with 2000 us exposure and the camera started at 200 ms: 807 ms.
    auto file = frameLog({1000}, {0}, {2000});
    QList<Time> times;
    QString text;
    QTextStream log(&text);
    ASSERT_TRUE(IMappingEngine::extractVideoFramesTimestampsFromLog(file.get(), 200, times, log));
    log.flush();
    // The first frame lies far after the start of recording: it opens a gap
    // that is filled with made-up times from the start up to it.
    EXPECT_TRUE(text.contains("Abnormal frame interval detected in log between -1 and 807 ms\n")) << text.toStdString();
    EXPECT_EQ(inMs(times).first(), 39);
    EXPECT_EQ(inMs(times).last(), 810);
}

TEST(FrameTimes, GapGetsSyntheticFrames)
{
    // Corrected times 5, 38, ..., 500 every 33 ms, then 600: the step of 100
    // ms is a gap; 600 is replaced by 541, 575 and 608, none reaching 610.
    QList<double> frames;
    for (int e = 5; e <= 500; e += 33)
        frames.append(e + 92);
    frames.append(600 + 92);
    auto file = frameLog(frames, {0}, {0});
    QList<Time> times;
    QString text;
    QTextStream log(&text);
    ASSERT_TRUE(IMappingEngine::extractVideoFramesTimestampsFromLog(file.get(), 100, times, log));
    log.flush();
    const QList<double> got = inMs(times);
    ASSERT_GE(got.size(), 3);
    EXPECT_EQ(got.mid(got.size() - 4), QList<double>({500, 541, 575, 608}));
    EXPECT_TRUE(text.contains("Creating synthetic frame time at: 541 ms\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Abnormal frame interval detected in log between 500 and 600 ms\n"));
    EXPECT_FALSE(text.contains("at: 642"));
}

TEST(FrameTimes, MissingGroupsFail)
{
    LogWriter writer;
    writer.addVariable("cam_frame", "time", LogVariable::UInt32, 1, {1, 2});
    auto file = parse(writer);
    QList<Time> times;
    QTextStream log(stdout);
    EXPECT_FALSE(IMappingEngine::extractVideoFramesTimestampsFromLog(file.get(), 0, times, log));
    EXPECT_FALSE(IMappingEngine::extractVideoFramesTimestampsFromLog(nullptr, 0, times, log));
}

TEST(FrameTimes, RobotSourceAndNoMask)
{
    Robot robot;
    for (int i = 0; i < 4; ++i)
        robot.editVideoSync()->append(VideoSync(ms(1000 + 33.5 * i), quint32(i)));
    robot.editCameraState()->editExposure()->append(TimeStampedData<Time>(ms(0), Time(2, msec, true)));
    QList<Time> times;
    QTextStream log(stdout);
    ASSERT_TRUE(IMappingEngine::extractVideoFramesTimestampsFromRobot(robot, ms(1000), times, log));
    ASSERT_EQ(times.size(), 4);
    EXPECT_NEAR(times[0].value(msec), 7.375, 1e-9);
    EXPECT_NEAR(times[3].value(msec), 100.5 + 7.375, 1e-9);
    QList<MaskedFrame> frames;
    ASSERT_TRUE(IMappingEngine::extractFramesMaskingDataFromRobot(robot, ms(1000), times, frames));
    for (const MaskedFrame& f : frames)
        EXPECT_FALSE(f.hasMaskData());
    Robot empty;
    times.clear();
    EXPECT_TRUE(IMappingEngine::extractVideoFramesTimestampsFromRobot(empty, ms(0), times, log));
    EXPECT_TRUE(times.isEmpty());
}

TEST(ServoAngles, DuplicatedRowsAveraged)
{
    LogWriter writer;
    writer.addVariable("camera_cmd", "time", LogVariable::UInt32, 1, {100, 110, 110, 130, 200});
    writer.addVariable("camera_cmd", "servo_angle", LogVariable::Float, 1, {1, 2, 9, 4, 5});
    auto file = parse(writer);
    QList<MaskedFrame> samples;
    ASSERT_TRUE(IMappingEngine::extractServoAngle(file.get(), 100, 150, samples));
    ASSERT_EQ(samples.size(), 4);
    EXPECT_EQ(samples[1].timestamp(), ms(10));
    EXPECT_EQ(samples[1].camTiltAngle().value(deg), 2);
    // The repeated row becomes the mean of the rows around it: (110+130)/2, (2+4)/2.
    EXPECT_EQ(samples[2].timestamp(), ms(20));
    EXPECT_FLOAT_EQ(samples[2].camTiltAngle().value(deg), 3);
    EXPECT_EQ(samples[3].timestamp(), ms(30));
    EXPECT_FALSE(IMappingEngine::extractServoAngle(file.get(), 150, 150, samples));
    EXPECT_FALSE(IMappingEngine::extractServoAngle(file.get(), 300, 400, samples));
}

TEST(ServoAngles, FactorsTable)
{
    // Servo samples every ms, the angle equal to the time in ms / 100 (+10):
    // the angle found tells where the search landed.
    struct Case
    {
        const char* name;
        double from;
        double slope;
        double shiftMs; // where the angle is read, relative to the frame
    };
    const double m = 1000.0 / 31; // 31 frame times over 1000 ms, divided by their number
    const QList<Case> cases = {
        {"rising positive tilt, factor -2", 10, 0.01, 2 * m},
        {"falling positive tilt, factor 5", 30, -0.001, -5 * m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<MaskedFrame> samples;
        for (int t = 0; t <= 3000; ++t)
            samples.append(MaskedFrame(ms(t), Angle(c.from + c.slope * t, deg, true)));
        QList<Time> frameTimes;
        for (int k = 0; k <= 30; ++k)
            frameTimes.append(ms(1000 + k * 1000.0 / 30));
        QList<MaskedFrame> frames;
        ASSERT_TRUE(IMappingEngine::retrieveServoAnglesAtFramesTime(frameTimes, samples, frames));
        ASSERT_EQ(frames.size(), frameTimes.size());
        // The search never goes back: a rising tilt is read 2 intervals ahead
        // on the frame that moves the search, and on the frames after it
        // from where the search stands; a falling one 5 intervals behind.
        bool shifted = false;
        for (int k = 10; k < frames.size(); ++k) {
            const double readAt = (frames[k].camTiltAngle().value(deg) - c.from) / c.slope;
            const double t = frameTimes[k].value(msec);
            shifted |= std::fabs(readAt - (t + c.shiftMs)) <= 1.01;
            if (c.shiftMs > 0) {
                EXPECT_GE(readAt, t - 1.01);
            }
        }
        EXPECT_TRUE(shifted);
    }
    QList<MaskedFrame> frames;
    EXPECT_FALSE(IMappingEngine::retrieveServoAnglesAtFramesTime({}, {MaskedFrame(ms(0))}, frames));
}

TEST(ServoAngles, ClosestIndex)
{
    QList<MaskedFrame> samples;
    for (const double t : {0, 10, 20, 30})
        samples.append(MaskedFrame(ms(t)));
    EXPECT_EQ(IMappingEngine::getClosestServoIndexAtTime(ms(14), samples, 0), 1);
    EXPECT_EQ(IMappingEngine::getClosestServoIndexAtTime(ms(15), samples, 0), 1); // ties keep the earlier
    EXPECT_EQ(IMappingEngine::getClosestServoIndexAtTime(ms(0), samples, 2), 2);
    EXPECT_EQ(IMappingEngine::getClosestServoIndexAtTime(ms(0), samples, 4), -1);
}
