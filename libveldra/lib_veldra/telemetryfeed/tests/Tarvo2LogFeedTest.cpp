// The model-2 log feed on logs made by the log reader's writer.

#include <logreader/LogDecoder.h>
#include <logreader/LogWriter.h>
#include <robot/Robot.h>
#include <telemetryfeed/Tarvo2LogFeed.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;

namespace {

class TestableTarvo2Feed : public Tarvo2LogFeed
{
public:
    using Tarvo2LogFeed::findAccuracy;
    using Tarvo2LogFeed::readImage;
    using Tarvo2LogFeed::swapBytes;
    using Tarvo2LogFeed::Tarvo2LogFeed;
};

Time ms(double value)
{
    return Time(value, msec, true);
}

// A flight log with every group the feed reads.
LogWriter flightLog()
{
    LogWriter w;
    LogFileDef def;
    def.robotId = "T2-0042";
    def.payloadId = "PAY-7";
    def.firmwareVersion = "3.1.4";
    def.flightName = "Flight 12";
    def.missionName = "Chimney";
    def.flightNumber = 12;
    def.timeStamp = ms(1700000000000.0);
    w.setFileDef(def);
    w.addVariable("state_estimation", "time", LogVariable::UInt32, 1, {100, 200, 300});
    // Three values per sample: the six give two samples against three times, the case of a series
    // shorter than its time axis.
    w.addVariable("state_estimation", "euler_angles", LogVariable::Float, 3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
    w.addVariable("state_estimation", "altitude", LogVariable::Float, 1, {1, 2, 3});
    w.addVariable("state_estimation", "heading_reference", LogVariable::Float, 1, {1.5, 1.25, 1});
    w.addVariable("state_estimation", "altitude_telem_ref", LogVariable::Float, 1, {4, 5, 6});
    w.addVariable("camera_cmd", "time", LogVariable::UInt32, 1, {10, 20});
    w.addVariable("camera_cmd", "servo_angle", LogVariable::Float, 1, {-45, 30});
    w.addVariable("camera_tof", "time", LogVariable::UInt32, 1, {1, 2, 3, 4, 5});
    // Range, sigma and status are matched by index, one set per accuracy case. The second is 2500
    // mm with sigma 40 and status 7.
    w.addVariable("camera_tof", "range", LogVariable::Int16, 1, {2500, 2500, 2500, 3000, 2500});
    w.addVariable("camera_tof", "range_sigma", LogVariable::UInt16, 1, {10, 40, 60, 10, 10});
    w.addVariable("camera_tof", "range_status", LogVariable::UInt8, 1, {1, 7, 7, 7, 3});
    w.addVariable("cam_frame", "time", LogVariable::UInt32, 1, {50, 83});
    w.addVariable("cam_frame", "frame_count", LogVariable::UInt32, 1, {1, 2});
    w.addVariable("point_of_interest", "point_of_interest", LogVariable::Double, 2, {1234.5, 0, 2000, 0});
    // The flight's duration comes from the first and last of these: 61000 - 1000 = 60000 ms.
    w.addVariable("camera_icm", "time", LogVariable::UInt32, 1, {1000, 1500, 61000});
    w.addVariable("av_info", "flight_time", LogVariable::Double, 1, {7200.5});
    w.addVariable("radiation_sensor", "sensor_type", LogVariable::Int32, 1, {0x20320});
    w.addVariable("radiation_sensor", "time", LogVariable::UInt32, 1, {10, 20});
    w.addVariable("radiation_sensor", "radiation_rate_usvh", LogVariable::Double, 1, {0.5, 9});
    w.addVariable("radiation_sensor", "radiation_dose_usv", LogVariable::Double, 1, {1.5, 9});
    // The second sample is marked not valid, so its 9s must not reach the robot.
    w.addVariable("radiation_sensor", "sensor_valid", LogVariable::Bool, 1, {1, 0});
    return w;
}

// Pixel i of frame f holds i + f, and the frame's time is 100f ms with counter f + 7. Frame 1 thus
// has pixel 0 = 1, time 100 and counter 8. The pixel count may differ from 19200, a 160 x 120
// image, to make frames of the wrong size.
LogWriter thermalLog(int frames, int pixels = 19200)
{
    LogWriter w;
    QByteArray data;
    QList<double> times;
    QList<double> counters;
    for (int f = 0; f < frames; ++f) {
        QList<quint16> values;
        for (int i = 0; i < pixels; ++i)
            values.append(quint16(i + f));
        data += LogWriter::bigEndian(values);
        times.append(100.0 * f);
        counters.append(f + 7);
    }
    w.addVariable("video", "time", LogVariable::Double, 1, times);
    w.addRawVariable("video", "frame", LogVariable::UInt16, pixels, frames, data);
    w.addVariable("video", "frame_counter", LogVariable::UInt32, 1, counters);
    return w;
}

// Reads row i / 160, column i % 160: 19199 is row 119, column 159. Going by scan line keeps it
// right whatever padding QImage puts at the end of a row.
quint16 pixel(const QImage& image, int i)
{
    return reinterpret_cast<const quint16*>(image.constScanLine(i / 160))[i % 160];
}

class Tarvo2Feed : public ::testing::Test
{
protected:
    QString save(const LogWriter& writer, const QString& name)
    {
        const QString path = folder.filePath(name);
        // EXPECT and not ASSERT, which returns without a value and so does not compile in a
        // function that returns one.
        EXPECT_TRUE(writer.save(path));
        return path;
    }

    QTemporaryDir folder;
    Robot robot;
    TestableTarvo2Feed feed{&robot};
};

} // namespace

TEST_F(Tarvo2Feed, EverySeries)
{
    TaskInfoPtr task = TaskInfoPtr::create();
    ASSERT_TRUE(feed.load(save(flightLog(), "flight.log"), task));
    EXPECT_EQ(task->result(), Tasks::Success);

    EXPECT_EQ(*robot.flight(), FlightInfo(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::LocalTime), "Chimney",
                                          "Flight 12", 12, ms(60000)));
    EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Tarvo2);
    EXPECT_EQ(robot.identification()->robot().serialNumber(), "T2-0042");
    EXPECT_EQ(robot.identification()->robot().firmwareVersion(), "3.1.4");
    EXPECT_EQ(robot.identification()->camera().serialNumber(), "PAY-7");
    // The log gives no video offset: its video starts with it, a known zero,
    // so a time of its video is a valid time of its log.
    EXPECT_EQ(robot.videoOffset(), Time(0, sec, true));

    // Fewer "euler_angles" samples than "time" samples: as many as the shortest.
    ASSERT_EQ(robot.state()->attitude()->size(), 2);
    // The angles are stored as 32-bit floats, so the expected values start from 0.4f; the double
    // 0.4 is a different number. Values such as 1.5 below are exact in both.
    EXPECT_EQ(robot.state()->attitude()->at(1),
              Attitude(ms(200), Angle(0.4f, rad, true), Angle(0.5f, rad, true), Angle(0.6f, rad, true)));
    ASSERT_EQ(robot.state()->altitude()->size(), 3);
    EXPECT_EQ(robot.state()->altitude()->at(2), Altitude(ms(300), Length(3, m, true)));
    ASSERT_EQ(robot.references()->yawRef()->size(), 3);
    EXPECT_EQ(robot.references()->yawRef()->at(0), TimeStampedData<Angle>(ms(100), Angle(1.5, rad, true)));
    ASSERT_EQ(robot.references()->altitudeRef()->size(), 3);
    EXPECT_EQ(robot.references()->altitudeRef()->at(1), TimeStampedData<Length>(ms(200), Length(5, m, true)));
    ASSERT_EQ(robot.cameraState()->pitch()->size(), 2);
    EXPECT_EQ(robot.cameraState()->pitch()->at(0), TimeStampedData<Angle>(ms(10), Angle(-45, deg, true)));

    // findAccuracy: status 1 → 2; status 7 with 2500/40 → 3, 2500/60 → 2,
    // 3000 mm → 1; status 3 → 0.
    ASSERT_EQ(robot.cameraRange()->size(), 5);
    QList<int> accuracies;
    for (int i = 0; i < 5; ++i)
        accuracies << robot.cameraRange()->at(i).accuracy();
    EXPECT_EQ(accuracies, QList<int>({2, 3, 2, 1, 0}));
    EXPECT_EQ(robot.cameraRange()->at(1), CameraRange(ms(2), Length(2500, mm, true), Length(40, mm, true), 3));

    ASSERT_EQ(robot.videoSync()->size(), 2);
    EXPECT_EQ(robot.videoSync()->at(1), VideoSync(ms(83), 2));
    ASSERT_EQ(robot.pointsOfInterest()->size(), 2);
    EXPECT_EQ(robot.pointsOfInterest()->at(0).timeStamp(), ms(1234.5));
    EXPECT_EQ(robot.statistics()->totalFlightDuration(), Time(7200.5, sec, true));

    EXPECT_EQ(*robot.radiationSensor(), RadiationSensor::get(2));
    ASSERT_EQ(robot.radiationLevel()->size(), 2);
    EXPECT_EQ(robot.radiationLevel()->at(0),
              RadiationLevel(ms(10), RadiationDoseRate(0.5, uSvh, true), RadiationDose(1.5, uSv, true)));
    // The sample stays in the series, so its time is not lost, but the values become -1 and are
    // flagged invalid.
    EXPECT_EQ(robot.radiationLevel()->at(1),
              RadiationLevel(ms(20), RadiationDoseRate(-1, uSvh, false), RadiationDose(-1, uSv, false)));
    EXPECT_TRUE(robot.hasRadiation());
}

TEST_F(Tarvo2Feed, RadiationSensorCodes)
{
    struct Case
    {
        int code;
        int type;
    };
    // The three known codes give types 1 to 3; an unknown one gives type 0 and does not fail the
    // load.
    for (const Case& c : {Case{0x20300, 1}, Case{0x20320, 2}, Case{0x20340, 3}, Case{0x12345, 0}}) {
        LogWriter w;
        w.addVariable("radiation_sensor", "sensor_type", LogVariable::Int32, 1, {double(c.code)});
        Robot robot;
        ASSERT_TRUE(Tarvo2LogFeed(&robot).load(save(w, "sensor.log"), TaskInfoPtr::create()));
        EXPECT_EQ(*robot.radiationSensor(), RadiationSensor::get(c.type)) << c.code;
        // A known sensor is not enough: this log has no dose samples.
        EXPECT_FALSE(robot.hasRadiation());
    }
}

TEST_F(Tarvo2Feed, NearlyEmptyLog)
{
    // No groups at all; a "camera_icm" "time" without samples.
    LogWriter w;
    // With no first and last sample to subtract, the duration must come out as a valid zero and
    // not be read from the empty series.
    w.addVariable("camera_icm", "time", LogVariable::UInt32, 1, {});
    ASSERT_TRUE(feed.load(save(w, "empty.log"), TaskInfoPtr::create()));
    EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Tarvo2);
    EXPECT_EQ(robot.flight()->duration(), Time(0, sec, true));
    EXPECT_EQ(robot.statistics()->totalFlightDuration(), Time(0, sec, true));
    EXPECT_EQ(*robot.radiationSensor(), RadiationSensor());
    EXPECT_TRUE(robot.radiationLevel()->isEmpty());
    EXPECT_FALSE(robot.hasRadiation());
    EXPECT_TRUE(robot.state()->attitude()->isEmpty());
    EXPECT_EQ(robot.videoOffset(), Time(0, sec, true));
}

TEST_F(Tarvo2Feed, UnreadableLogLeavesTheRobot)
{
    TaskInfoPtr task = TaskInfoPtr::create();
    EXPECT_FALSE(feed.load(folder.filePath("none.log"), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
    EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Unknown);
    // A robot starts with an invalid offset, so the valid zero in the other tests is the work of a
    // load.
    EXPECT_FALSE(robot.videoOffset().isValid());
}

TEST_F(Tarvo2Feed, StartTimesBeyondADateFailTheLoad)
{
    // The smallest log: the container's signature, its version, a definition
    // holding only the start time, and no group.
    const auto logOf = [](const QByteArray& startTime) {
        const QByteArray definition = "{\"start_time_ms\":" + startTime + "}";
        QByteArray bytes(LogDecoder::Magic, 4);
        // The explicit length matters: the version holds a NUL byte, at which a plain C string
        // would end.
        bytes += QByteArray("\x01\x00", 2);
        const quint32 length = quint32(definition.size());
        // The length goes out lowest byte first. For a start time of "0" the definition has 19
        // characters, giving the bytes 13 00 00 00 in hex.
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((length >> shift) & 0xFF);
        return bytes + definition + QByteArray(4, '\0');
    };
    struct Case
    {
        QByteArray startTime;
        bool loads;
    };
    // Zero and a day before the epoch are valid starts. 9.3e18 lies just past the largest signed
    // 64-bit integer, about 9.22e18, where converting the double would be undefined; so the range
    // must be checked before the conversion, not after.
    const Case cases[] = {
        {"1700000000000", true}, {"0", true},       {"-86400000", true},
        {"1e300", false},        {"-1e300", false}, {"9.3e18", false}, {"-9.3e18", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startTime.constData());
        const QString path = folder.filePath("start.log");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = logOf(c.startTime);
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        Robot robot;
        TaskInfoPtr task = TaskInfoPtr::create();
        EXPECT_EQ(Tarvo2LogFeed(&robot).load(path, task), c.loads);
        // The two-log form must refuse the same start time. One file serves as both logs here.
        TaskInfoPtr both = TaskInfoPtr::create();
        EXPECT_EQ(Tarvo2LogFeed(&robot).load(path, path, both), c.loads);
        if (c.loads) {
            EXPECT_EQ(task->result(), Tasks::Success);
            // toLongLong() suits the accepted cases since they are plain integers; it would give 0
            // for "1e300".
            EXPECT_EQ(robot.flight()->start(),
                      QDateTime::fromMSecsSinceEpoch(c.startTime.toLongLong(), Qt::LocalTime));
            EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Tarvo2);
        } else {
            EXPECT_EQ(task->result(), Tasks::Failure);
            EXPECT_EQ(task->message(), "The start time of log " + path + " is out of range");
            EXPECT_EQ(both->result(), Tasks::Failure);
            // The failure must come before the robot is given its type; the robot was new at the
            // start of the case.
            EXPECT_EQ(robot.identification()->robotType(), DroneSpecType::Unknown);
        }
    }
}

TEST_F(Tarvo2Feed, ThermalLog)
{
    const QString flight = save(flightLog(), "flight.log");
    const QString thermal = save(thermalLog(2), "thermal.log");
    TaskInfoPtr task = TaskInfoPtr::create();
    ASSERT_TRUE(feed.load(flight, thermal, task));
    // The payload log and the thermal log report to a sub-task each, in the order in which they
    // are given.
    ASSERT_EQ(task->subTasks().size(), 2);
    EXPECT_EQ(task->subTasks()[0]->title(), "Load payload log");
    EXPECT_EQ(task->subTasks()[1]->title(), "Load thermal log");
    EXPECT_EQ(task->result(), Tasks::Success);
    ASSERT_EQ(robot.thermalFrames()->size(), 2);
    const VideoFrame frame = robot.thermalFrames()->at(1);
    EXPECT_EQ(frame.timeStamp(), ms(100));
    EXPECT_EQ(frame.frameId(), 8u);
    ASSERT_EQ(frame.image().format(), QImage::Format_RGB16);
    // Both ends of the first row, the start of the second and the last pixel: a wrong row length
    // or byte order would show at one of them.
    for (int i : {0, 1, 159, 160, 19199})
        EXPECT_EQ(pixel(frame.image(), i), quint16(i + 1)) << "big-endian pixels read back as stored values";
}

TEST_F(Tarvo2Feed, MissingThermalLogIsIgnored)
{
    TaskInfoPtr task = TaskInfoPtr::create();
    // The flight log decides the result: the thermal sub-task fails and the whole task succeeds.
    // With the flight log missing too, as in the second half, the load fails.
    EXPECT_TRUE(feed.load(save(flightLog(), "flight.log"), folder.filePath("none.log"), task));
    EXPECT_EQ(task->result(), Tasks::Success);
    EXPECT_EQ(task->subTasks()[1]->result(), Tasks::Failure);
    EXPECT_TRUE(robot.thermalFrames()->isEmpty());

    task = TaskInfoPtr::create();
    EXPECT_FALSE(feed.load(folder.filePath("none.log"), folder.filePath("none.log"), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
}

TEST_F(Tarvo2Feed, ImagesOfOddSizes)
{
    // More elements than pixels are cut at the image; fewer leave zeros.
    for (int pixels : {19300, 100}) {
        // 160 x 120 is 19200, so 19300 gives 100 elements too many and 100 fills less than the
        // first row.
        const QString path = save(thermalLog(1, pixels), "odd.log");
        std::unique_ptr<LogFile> file(LogDecoder().parse(path, nullptr));
        ASSERT_TRUE(file);
        const QImage image = TestableTarvo2Feed::readImage(*file->findVariableByName("video", "frame"), 0);
        EXPECT_EQ(pixel(image, 99), 99);
        // The last pixel is its own index when cut at the image, and 0 when the data ended after
        // pixel 99.
        EXPECT_EQ(pixel(image, 19199), pixels > 19200 ? 19199 : 0);
    }
    quint16 value = 0x12AB;
    TestableTarvo2Feed::swapBytes(value);
    EXPECT_EQ(value, 0xAB12);
}

TEST_F(Tarvo2Feed, AccuracyTable)
{
    const auto mmLength = [](double v) { return Length(v, mm, true); };
    EXPECT_EQ(TestableTarvo2Feed::findAccuracy(1, mmLength(9000), mmLength(900)), 2);
    // 40 of 2000 is 2 % and still best, while 41 on the next line is 2.05 % and falls to 2.
    EXPECT_EQ(TestableTarvo2Feed::findAccuracy(11, mmLength(2000), mmLength(40)), 3);
    EXPECT_EQ(TestableTarvo2Feed::findAccuracy(0, mmLength(2000), mmLength(41)), 2);
    // Zero sigma is within 2 % of a zero range, so a comparison of the two alone would call this
    // best; the range has to be tested for zero itself.
    EXPECT_EQ(TestableTarvo2Feed::findAccuracy(0, mmLength(0), mmLength(0)), 2) << "a zero range is not best";
    // Status 2 gives 0 although the range is short and the sigma is 1 %.
    EXPECT_EQ(TestableTarvo2Feed::findAccuracy(2, mmLength(100), mmLength(1)), 0);
}
