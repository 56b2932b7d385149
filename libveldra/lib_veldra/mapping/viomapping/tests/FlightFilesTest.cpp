/*
 * Checks how a flight's video and log files are picked, how frames are named and masked, and the
 * exact text written for IMU samples, camera frames and the front-end log. Tests that need files
 * use a QTemporaryDir: they fill it through touch or let a writer do so, then compare the bytes
 * returned by readAll. The log tests depend on one order: initLogging, log, cleanUpResources, and
 * only then reading. The flag given to TestEngine decides whether printProgress prints.
 */
#include "TestEngine.h"

#include <viomapping/IFlightMapper.h>
#include <viomapping/ImuFunctions.h>
#include <viomapping/MaskedFrame.h>
#include <viomapping/VioMapFiles.h>

#include <tasks/TaskInfo.h>

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace korv;

namespace {

Time ns(double value) { return Time(value, nsec, true); }
Time ms(double value) { return Time(value, msec, true); }

// A file that can't be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test carries on
// with the failure recorded. The QFile closes on return, which puts the content on disk before the
// caller goes on.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(FlightFiles, RetrieveFlightFilesTable)
{
    struct Case
    {
        const char* name;
        QStringList files;
        bool ok;
        QStringList videos;
        QString log;
    };
    // A refused folder may still fill part of the output: with one video and no log, or two logs,
    // the video is returned and the log stays empty. With three videos both outputs stay empty,
    // although F.LOG is there.
    const QList<Case> cases = {
        {"lower-case names", {"a.mov", "f.log"}, true, {"a.mov"}, "f.log"},
        {"two videos sorted", {"B.MOV", "A.MOV", "F.LOG"}, true, {"A.MOV", "B.MOV"}, "F.LOG"},
        {"three videos", {"A.MOV", "B.MOV", "C.MOV", "F.LOG"}, false, {}, {}},
        {"no video", {"F.LOG"}, false, {}, {}},
        {"no log", {"A.MOV"}, false, {"A.MOV"}, {}},
        {"two logs", {"A.MOV", "F.LOG", "G.LOG"}, false, {"A.MOV"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QString& f : c.files)
            touch(dir.filePath(f));
        // The folder carries a video suffix: if folders counted, "no video" would find one and
        // "two videos sorted" would find three.
        QDir(dir.path()).mkdir(QStringLiteral("folder.MOV")); // folders never count
        QStringList videos;
        QString log;
        EXPECT_EQ(IFlightMapper::retrieveFlightFiles(QDir(dir.path()), videos, log), c.ok);
        QStringList expected;
        for (const QString& v : c.videos)
            expected.append(QDir(dir.path()).absoluteFilePath(v));
        EXPECT_EQ(videos, expected);
        EXPECT_EQ(log, c.log.isEmpty() ? QString() : QDir(dir.path()).absoluteFilePath(c.log));
    }
}

TEST(FlightFiles, FrameFilenames)
{
    // The time is rounded to whole nanoseconds, then cut down to a multiple of 100000. So 99999
    // gives 0, while 99999.5 first becomes 100000 and keeps it.
    EXPECT_EQ(MaskedFrame(ns(1234567.5)).frameFilename(), "1200000.png");
    EXPECT_EQ(MaskedFrame(ns(99999)).frameFilename(), "0.png");
    EXPECT_EQ(MaskedFrame(ns(99999.5)).frameFilename(), "100000.png");
    EXPECT_EQ(MaskedFrame(Time(1.5, sec, true)).frameFilename(), "1500000000.png");
}

TEST(FlightFiles, MaskRowsTable)
{
    struct Case
    {
        double angle;
        int first;
        int second;
        const char* line;
    };
    // With a height of 540, a steep upward tilt masks from row 0 down (90 gives 0 to 128) and a
    // downward one masks up to the last row (-30 gives 410 to 540). Equal bounds mean nothing is
    // masked.
    const QList<Case> cases = {
        {90, 0, 128, "0.png,0,128"}, {30, 0, 0, "0.png,0,0"},       {0, 0, 0, "0.png,0,0"},
        {-30, 410, 540, "0.png,410,540"}, {-90, 0, 540, "0.png,0,540"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const MaskedFrame frame(ns(0), Angle(c.angle, deg, true));
        // Starting from -1 makes a call that leaves its outputs alone fail, since 0 is a valid
        // result.
        int first = -1, second = -1;
        frame.maskRows(540, first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        QString line;
        QTextStream stream(&line);
        frame.write(540, stream);
        stream.flush();
        EXPECT_EQ(line, c.line);
    }
    int first = -1, second = -1;
    // A frame built without an angle gives the same empty range as a tilt of 0.
    MaskedFrame(ns(0)).maskRows(540, first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST(FlightFiles, VioMapFilesAccessors)
{
    const VioMapFiles files("vio/pointcloud.pcd", "vio/trajectory.traj", "vio");
    EXPECT_EQ(files.pointCloudPath(), "vio/pointcloud.pcd");
    EXPECT_EQ(files.trajPath(), "vio/trajectory.traj");
    EXPECT_EQ(files.mapFolderPath(), "vio");
    // A lookup by name finds a type only once it is registered under that exact name, so the list
    // needs its own registration.
    EXPECT_TRUE(QMetaType::fromName("korv::VioMapFiles").isValid());
    EXPECT_TRUE(QMetaType::fromName("QList<korv::VioMapFiles>").isValid());
}

TEST(FlightFiles, ImuAndCameraFilesByteExact)
{
    QTemporaryDir dir;
    // Neither level of this path exists yet, so the writer has to create both.
    const QDir vio(dir.filePath("vio/nested"));
    // The second sample is older than the first, and the writer keeps the given order. Fractions
    // of a nanosecond are cut toward zero: -1.7 becomes -1, where rounding down would give -2.
    const QList<Imu> samples = {
        Imu(ns(32000000.9), QVector3D(0.5f, -0.25f, 1), QVector3D(9.81f, 0, -1.5f)),
        Imu(ns(-1.7), QVector3D(0, 0, 0), QVector3D(0.125f, 2, 3)),
    };
    QString error;
    auto task = TaskInfoPtr::create();
    ASSERT_TRUE(IMappingEngine::writeImuToFile(true, vio, samples, error, task)) << error.toStdString();
    EXPECT_EQ(readAll(vio.filePath("imu0.csv")),
              "32000000,0.50000000,-0.25000000,1.00000000,9.81000042,0.00000000,-1.50000000\n"
              "-1,0.00000000,0.00000000,0.00000000,0.12500000,2.00000000,3.00000000\n");
    EXPECT_EQ(task->result(), Tasks::Success);
    EXPECT_EQ(task->currentProgress(), 2u);

    TestEngine engine(false);
    // The frame without an angle is written as its name alone; the tilted one gets its mask rows
    // too, 410 and 540 as for a height of 540.
    const QList<MaskedFrame> frames = {MaskedFrame(ns(1234567.5)), MaskedFrame(ms(2), Angle(-30, deg, true))};
    ASSERT_TRUE(engine.writeVideoFramesToFile(true, vio, frames, error));
    EXPECT_EQ(readAll(vio.filePath("camera0.csv")), "1200000.png\n2000000.png,410,540\n");
}

TEST(FlightFiles, WritersKeepOrFail)
{
    QTemporaryDir dir;
    const QDir vio(dir.path());
    touch(vio.filePath("imu0.csv"), "old");
    touch(vio.filePath("camera0.csv"), "old");
    QString error;
    auto task = TaskInfoPtr::create();
    TestEngine engine(false);
    const QList<Imu> samples = {Imu(ns(1), {}, {})};
    // With false as first argument an existing file is kept and the call still succeeds, but the
    // task gets no result.
    EXPECT_TRUE(IMappingEngine::writeImuToFile(false, vio, samples, error, task));
    EXPECT_EQ(task->result(), Tasks::NoResult);
    EXPECT_TRUE(engine.writeVideoFramesToFile(false, vio, {MaskedFrame(ns(0))}, error));
    EXPECT_EQ(readAll(vio.filePath("imu0.csv")), "old");
    EXPECT_EQ(readAll(vio.filePath("camera0.csv")), "old");

    // A VIO folder path taken by a file.
    touch(vio.filePath("taken"));
    // A plain file stands at this path, so no folder can be created there.
    const QDir taken(vio.filePath("taken"));
    EXPECT_FALSE(IMappingEngine::writeImuToFile(true, taken, samples, error, task));
    EXPECT_TRUE(error.startsWith("[Mapping engine error] Creating vio folder failed.\n")) << error.toStdString();
    EXPECT_EQ(task->message(), "Error creating VIO folder");
    error.clear();
    EXPECT_FALSE(engine.writeVideoFramesToFile(true, taken, {MaskedFrame(ns(0))}, error));
    EXPECT_TRUE(error.startsWith("[Mapping engine error] Creating vio folder failed.\n"));

    // A file that cannot be written (even by root): no success, no file.
    const QDir proc(QStringLiteral("/proc/self"));
    // A new task, so that the Failure below can only come from this call and not from the earlier
    // ones on the old task.
    task = TaskInfoPtr::create();
    error.clear();
    EXPECT_FALSE(IMappingEngine::writeImuToFile(true, proc, samples, error, task));
    EXPECT_TRUE(error.startsWith("[Mapping engine error] ")) << error.toStdString();
    EXPECT_EQ(task->result(), Tasks::Failure);
    error.clear();
    EXPECT_FALSE(engine.writeVideoFramesToFile(true, proc, {MaskedFrame(ns(0))}, error));
    EXPECT_TRUE(error.startsWith("[Mapping engine error] ")) << error.toStdString();
}

TEST(FlightFiles, ProgressBarAtTheEnd)
{
    TestEngine engine(true);
    testing::internal::CaptureStdout();
    engine.printProgress("Frames", 7, 7);
    // A total of 0 prints nothing, which also avoids a division by zero; the engine built with
    // false prints nothing either. The captured text therefore holds the first call alone.
    engine.printProgress("Frames", 1, 0);
    TestEngine(false).printProgress("Frames", 1, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Frames [" + std::string(50, '=') + "] 100.0 %   \r");
    testing::internal::CaptureStdout();
    // The bar is 50 characters wide: 1 of 4 is 12.5, cut to 12 signs, then the arrow head and 37
    // blanks.
    engine.printProgress("T", 1, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "T [" + std::string(12, '=') + ">" + std::string(37, ' ') + "] 25.0 %   \r");
}

TEST(FlightFiles, FrontEndLog)
{
    QTemporaryDir dir;
    TestEngine engine(false);
    engine.initLogging(QDir(dir.path()));
    engine.log("first");
    IMappingEngine::log("second", engine.logTextStream());
    // Reading follows the clean-up, by which time both lines must have reached the file.
    engine.cleanUpResources();
    EXPECT_EQ(readAll(dir.filePath("frontend.log")), "first\nsecond\n");
}

// A worker writes through the log's text stream while the engine's thread
// logs: every line reaches the file whole.
TEST(FlightFiles, FrontEndLogLinesFromTwoThreadsStayWhole)
{
    QTemporaryDir dir;
    TestEngine engine(false);
    engine.initLogging(QDir(dir.path()));
    constexpr int count = 2000;
    // Different letters and a running number make a line mixed from both threads match neither
    // expected text.
    const QString worker = QString(40, 'w');
    const QString main = QString(40, 'm');
    std::thread thread([&] {
        for (int i = 0; i < count; ++i)
            IMappingEngine::log(worker + QString::number(i), engine.logTextStream());
    });
    {
        // The engine's own lines go to the console too; keep them off it here.
        QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
        for (int i = 0; i < count; ++i)
            engine.log(main + QString::number(i));
        QLoggingCategory::setFilterRules(QString());
    }
    // The worker uses the engine's stream, so it must end before cleanUpResources. A std::thread
    // destroyed while still joinable would also end the program.
    thread.join();
    engine.cleanUpResources();
    const QList<QByteArray> lines = readAll(dir.filePath("frontend.log")).split('\n');
    // The newline after the last line makes split add one empty element: 4001 for 4000 lines.
    ASSERT_EQ(lines.size(), 2 * count + 1);
    // Each thread's lines must come in their own order, but the two may alternate in any way,
    // hence one counter per thread.
    int nextWorker = 0;
    int nextMain = 0;
    for (const QByteArray& line : lines.mid(0, 2 * count)) {
        const QString text = QString::fromLatin1(line);
        if (text == worker + QString::number(nextWorker))
            ++nextWorker;
        else if (text == main + QString::number(nextMain))
            ++nextMain;
        else
            FAIL() << "a line written in pieces: " << line.constData();
    }
    EXPECT_EQ(nextWorker, count);
    EXPECT_EQ(nextMain, count);
}

TEST(ImuFunctions, Interpolate)
{
    const Imu a(ns(0), QVector3D(0, 1, 2), QVector3D(4, 8, -4));
    const Imu b(ns(4000), QVector3D(4, 5, 6), QVector3D(8, 0, 4));
    // A quarter of the way from a to b: the time is 0.25 * 4000 = 1000 ns and the z acceleration
    // -4 + 0.25 * 8 = -2.
    const Imu mid = interpolate(a, b, 0.25);
    EXPECT_DOUBLE_EQ(mid.timeStamp().value(nsec), 1000);
    EXPECT_EQ(mid.gyro(), QVector3D(1, 2, 3));
    EXPECT_EQ(mid.acc(), QVector3D(5, 6, -2));
    // Factors outside 0 to 1 are held at the ends, so nothing is extrapolated.
    EXPECT_EQ(interpolate(a, b, -1), a);
    EXPECT_EQ(interpolate(a, b, 2), b);
}
