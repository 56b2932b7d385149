#include "TestEngine.h"

#include <mappingfixtures/FlightFixture.h>

#include <logreader/LogWriter.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;
using korv::testing::FlightFixture;

namespace {

// The fixture's videos, each made in the build tree when a test first asks
// for it (a test program runs one test: most need one or two of them).
class Videos
{
public:
    static Videos& get()
    {
        static Videos videos;
        return videos;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString longGop() { return made("LONGGOP.MOV", FlightFixture::VideoKind::LongGop, 10, 640, 360); }
    QString allIntra() { return made("INTRA.MOV", FlightFixture::VideoKind::AllIntra, 10, 640, 360); }
    QString rotated() { return made("ROTATED.MOV", FlightFixture::VideoKind::Rotated, 3, 640, 360); }
    QString rotated180() { return made("ROTATED180.MOV", FlightFixture::VideoKind::Rotated180, 2, 320, 180); }
    QString rotated270() { return made("ROTATED270.MOV", FlightFixture::VideoKind::Rotated270, 2, 320, 180); }
    QString partA() { return made("PARTA.MOV", FlightFixture::VideoKind::LongGop, 5, 640, 360); }
    QString partB() { return made("PARTB.MOV", FlightFixture::VideoKind::AllIntra, 5, 320, 240); }

private:
    Videos() : m_dir(QCoreApplication::applicationDirPath() + "/mapping-fixture-XXXXXX") {}

    // The video's path, after making it on the first call; a video that
    // ffmpeg could not make fails the test that asked for it.
    QString made(const QString& name, FlightFixture::VideoKind kind, double seconds, int width, int height)
    {
        const QString video = path(name);
        if (!m_made.contains(name)) {
            QString error;
            if (FlightFixture::makeVideo(video, kind, seconds, width, height, &error))
                m_made.insert(name);
            else
                ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": " << error.toStdString();
        }
        return video;
    }

    QTemporaryDir m_dir;
    QSet<QString> m_made;
};

// The synthetic flight's two logs, written into a temporary folder.
struct FlightLogs
{
    QTemporaryDir dir;
    QString packetLog = dir.filePath("flight.kvn");
    QString model2Log = dir.filePath("FLIGHT.LOG");
    QString error;
    bool ok = FlightFixture::writePacketLog(packetLog, 300, &error)
        && FlightFixture::writeModel2Log(model2Log, 300, &error);
};

QList<MaskedFrame> frameList(int count)
{
    QList<MaskedFrame> frames;
    for (int k = 0; k < count; ++k)
        frames.append(MaskedFrame(Time(k * 1000.0 / FlightFixture::Fps, msec, true)));
    return frames;
}

// The first half of a file, as a recording cut short.
bool writeFirstHalf(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)
        && out.write(in.read(in.size() / 2)) == in.size() / 2;
}

QStringList csvLines(const QDir& vio)
{
    QFile file(vio.filePath("camera0.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Among the video frames k-2 .. k+2 of ffmpeg's own decode (`references`,
// frames `first` onwards), frame k must be the best match of the extracted
// image, and a close one: a frame turned the wrong way or scaled differently
// matches no neighbour well.
void expectBestMatch(const QList<QByteArray>& references, int first, int k, const QString& png)
{
    double best = -1;
    int bestIndex = -1;
    for (int j = std::max(0, k - 2); j <= k + 2; ++j) {
        ASSERT_LT(j - first, references.size()) << j;
        const double p = FlightFixture::psnr(png, references[j - first]);
        ASSERT_GT(p, 0) << "psnr of " << j;
        if (p > best) {
            best = p;
            bestIndex = j;
        }
    }
    EXPECT_EQ(bestIndex, k) << png.toStdString() << " best psnr " << best;
    EXPECT_GT(best, 35) << png.toStdString() << " frame " << bestIndex;
}

} // namespace

TEST(VideoFrames, VideosLengthMatchesFfprobe)
{
    Videos& v = Videos::get();
    for (const QStringList& videos : {QStringList{v.longGop()}, QStringList{v.partA(), v.partB()}}) {
        double probed = 0;
        for (const QString& video : videos)
            probed += FlightFixture::probeDuration(video);
        const Time length = IMappingEngine::getVideosLength(videos);
        ASSERT_TRUE(length.isValid());
        EXPECT_NEAR(length.value(sec), probed, 1.0 / FlightFixture::Fps);
    }
    EXPECT_FALSE(IMappingEngine::getVideosLength({v.path("NONE.MOV")}).isValid());
}

TEST(VideoFrames, FramesMatchFfmpegDecode)
{
    Videos& v = Videos::get();
    // The rotated fixtures really carry their display matrix (ffprobe gives
    // its counter-clockwise angle, signed); ffmpeg's decode is turned by it.
    const QList<std::pair<QString, QByteArray>> rotations = {
        {v.rotated(), "90"}, {v.rotated180(), "-180"}, {v.rotated270(), "-90"}};
    for (const auto& [video, angle] : rotations)
        EXPECT_EQ(FlightFixture::run(QStringLiteral(MAPPING_FFPROBE),
                                     {"-v", "error", "-show_entries", "stream_side_data=rotation", "-of", "csv=p=0",
                                      video})
                      .trimmed(),
                  angle)
            << video.toStdString();
    struct Case
    {
        const char* name;
        QStringList videos;
        double start;
        double stop;
        QList<int> checked; // selected indexes checked against ffmpeg
        int videoOf;        // index into videos of the checked frames
        int firstFrame;     // frame index in that video of selected frame 0
    };
    const QList<Case> cases = {
        {"all-intra", {v.allIntra()}, 4, 4.3, {0, 5}, 0, 120},
        {"long-GOP", {v.longGop()}, 4, 4.3, {0, 5}, 0, 120},
        {"split", {v.partA(), v.partB()}, 5.5, 5.8, {0, 4}, 1, 15},
        {"quarter turn", {v.rotated()}, 1, 1.3, {0, 5}, 0, 30},
        {"half turn", {v.rotated180()}, 1, 1.1, {0, 2}, 0, 30},
        {"three quarter turns", {v.rotated270()}, 1, 1.1, {0, 2}, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QDir vio(dir.filePath("vio"));
        TestEngine engine(false);
        auto task = TaskInfoPtr::create();
        ASSERT_TRUE(engine.extractVideoFrames(true, c.videos, vio, Time(c.start, sec, true), Time(c.stop, sec, true),
                                              frameList(300), task))
            << task->message().toStdString();
        EXPECT_EQ(task->result(), Tasks::Success);
        const QStringList lines = csvLines(vio);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(QDir(vio.filePath("camera")).entryList(QDir::Files).size(), lines.size());
        EXPECT_EQ(lines.first(), MaskedFrame(Time(c.start, sec, true)).frameFilename());
        // ffmpeg decodes the neighbours of every checked frame in one run.
        const int first = std::max(0, c.firstFrame + c.checked.first() - 2);
        QString error;
        const QList<QByteArray> references =
            FlightFixture::decodeReferences(c.videos[c.videoOf], first, c.firstFrame + c.checked.last() + 2, &error);
        ASSERT_FALSE(references.isEmpty()) << error.toStdString();
        for (const int i : c.checked) {
            const QString png = vio.filePath("camera/" + lines[i]);
            EXPECT_EQ(FlightFixture::probeImage(png), "960,540,gray");
            expectBestMatch(references, first, c.firstFrame + i, png);
        }
    }
}

TEST(VideoFrames, WindowAndExistingFolder)
{
    Videos& v = Videos::get();
    QTemporaryDir dir;
    const QDir vio(dir.filePath("vio"));
    TestEngine engine(false);
    // Start 0 keeps the first frame as the start of the window.
    auto task = TaskInfoPtr::create();
    ASSERT_TRUE(engine.extractVideoFrames(true, {v.allIntra()}, vio, Time(0, sec, true), Time(0.1, sec, true),
                                          frameList(300), task));
    EXPECT_EQ(csvLines(vio), QStringList({"0.png", "33300000.png", "66600000.png", "100000000.png"}));

    // An existing camera folder with overwrite off is left as it is.
    QFile::remove(vio.filePath("camera0.csv"));
    task = TaskInfoPtr::create();
    ASSERT_TRUE(engine.extractVideoFrames(false, {v.allIntra()}, vio, Time(2, sec, true), Time(3, sec, true),
                                          frameList(300), task));
    EXPECT_EQ(task->result(), Tasks::Success);
    EXPECT_FALSE(QFile::exists(vio.filePath("camera0.csv")));
    EXPECT_EQ(QDir(vio.filePath("camera")).entryList(QDir::Files).size(), 4);

    // A start beyond the videos is ignored: the window starts at the first frame.
    task = TaskInfoPtr::create();
    ASSERT_TRUE(engine.extractVideoFrames(true, {v.allIntra()}, vio, Time(100, sec, true), Time(0, sec, true),
                                          frameList(20), task));
    EXPECT_EQ(csvLines(vio).size(), 20);
    EXPECT_EQ(csvLines(vio).first(), "0.png");
}

TEST(VideoFrames, BadInput)
{
    Videos& v = Videos::get();
    QTemporaryDir dir;
    const QDir vio(dir.filePath("vio"));
    TestEngine engine(false);

    // No frames at all (a robot without video synchronisation samples).
    auto task = TaskInfoPtr::create();
    EXPECT_FALSE(engine.extractVideoFrames(true, {v.allIntra()}, vio, Time(), Time(), {}, task));
    EXPECT_TRUE(task->message().startsWith("[Mapping engine error] ")) << task->message().toStdString();

    // A truncated video.
    const QString truncated = dir.filePath("CUT.MOV");
    ASSERT_TRUE(writeFirstHalf(v.longGop(), truncated));
    task = TaskInfoPtr::create();
    EXPECT_FALSE(engine.extractVideoFrames(true, {truncated}, vio, Time(), Time(), frameList(30), task));
    EXPECT_EQ(task->message(), "[Mapping engine error] Cannot read videos length.");
}

namespace {

// The frame list names exactly the frames that got an image.
void expectListMatchesImages(const QDir& vio)
{
    QStringList images = QDir(vio.filePath("camera")).entryList(QDir::Files);
    images.sort();
    QStringList listed = csvLines(vio);
    for (QString& line : listed)
        line = line.section(',', 0, 0);
    listed.sort();
    EXPECT_EQ(listed, images);
}

} // namespace

// A log records on after the camera stopped: its frames past the videos' end
// get no image and are left out of camera0.csv; without any image the step fails.
TEST(VideoFrames, VideosThatEndBeforeTheLog)
{
    Videos& v = Videos::get();
    QTemporaryDir dir;
    // A recording cut short whose header still announces all its frames.
    const QString faststart = dir.filePath("FASTSTART.MOV");
    QString error;
    ASSERT_FALSE(FlightFixture::run(QStringLiteral(MAPPING_FFMPEG),
                                    {"-y", "-v", "error", "-i", v.partA(), "-c", "copy", "-movflags", "+faststart",
                                     faststart},
                                    &error)
                     .isEmpty())
        << error.toStdString();
    const QString cut = dir.filePath("CUT-TAIL.MOV");
    {
        QFile in(faststart);
        QFile out(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() * 6 / 10));
    }

    struct Case
    {
        const char* name;
        QStringList videos;
        double start;
        int logFrames;
        int imagesMin; // images expected, at least and at most
        int imagesMax;
    };
    // partA: 5 s (150 frames); partA + partB: 10 s (300 frames).
    const Case cases[] = {
        {"one video, log 0.4 s longer", {v.partA()}, 4.9, 160, 3, 3},
        {"two videos, log 3.3 s longer", {v.partA(), v.partB()}, 9, 400, 30, 30},
        {"decoding ends before the announced count", {cut}, 0, 150, 1, 149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir vio(dir.filePath(QStringLiteral("vio-%1").arg(&c - cases)));
        TestEngine engine(false);
        auto task = TaskInfoPtr::create();
        ASSERT_TRUE(engine.extractVideoFrames(true, c.videos, vio, Time(c.start, sec, true), Time(), frameList(c.logFrames),
                                              task))
            << task->message().toStdString();
        EXPECT_EQ(task->result(), Tasks::Success);
        const int images = int(QDir(vio.filePath("camera")).entryList(QDir::Files).size());
        EXPECT_GE(images, c.imagesMin);
        EXPECT_LE(images, c.imagesMax);
        expectListMatchesImages(vio);
    }

    // Every frame of the window lies past the videos: nothing to map.
    const QDir vio(dir.filePath("vio-none"));
    TestEngine engine(false);
    auto task = TaskInfoPtr::create();
    EXPECT_FALSE(engine.extractVideoFrames(true, {v.partA()}, vio, Time(4.99, sec, true), Time(), frameList(200), task));
    EXPECT_TRUE(task->message().startsWith("[Mapping engine error] The videos hold no frame of the flight's window.\n"))
        << task->message().toStdString();
    EXPECT_FALSE(QFile::exists(vio.filePath("camera0.csv")));
    EXPECT_TRUE(QDir(vio.filePath("camera")).isEmpty());
}

TEST(FlightData, Model2LogAndVideos)
{
    Videos& v = Videos::get();
    QTemporaryDir dir;
    const QString logPath = dir.filePath("FLIGHT.LOG");
    QString error;
    ASSERT_TRUE(FlightFixture::writeModel2Log(logPath, 300, &error)) << error.toStdString();
    QString text;
    QTextStream log(&text);
    QList<Imu> samples;
    QList<MaskedFrame> frames;
    ASSERT_TRUE(TestEngine::extractFlightDataFromLog(logPath, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                     samples, frames, error, TaskInfoPtr::create(), log))
        << error.toStdString();
    EXPECT_EQ(frames.size(), 300);
    EXPECT_TRUE(frames.first().hasMaskData());
    // 500 Hz over the 10 s of video, on the camera time base plus 32 ms.
    EXPECT_NEAR(samples.size(), 5001, 2);
    EXPECT_NEAR(samples.first().timeStamp().value(msec), 32, 1e-6);
    log.flush();
    EXPECT_TRUE(text.startsWith("IMU logging frequency: 500 Hz\nCamera to IMU time sync: 32 ms\n"))
        << text.toStdString();

    // The frames go on to the camera folder.
    TestEngine engine(false);
    auto task = TaskInfoPtr::create();
    const QDir vio(dir.filePath("vio"));
    ASSERT_TRUE(engine.extractVideoFrames(true, {v.longGop()}, vio, Time(1, sec, true), Time(1.2, sec, true), frames,
                                          task))
        << task->message().toStdString();
    const QStringList lines = csvLines(vio);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().count(','), 2);
}

TEST(FlightData, PacketLogAndVideos)
{
    Videos& v = Videos::get();
    FlightLogs logs;
    ASSERT_TRUE(logs.ok) << logs.error.toStdString();
    const QDir dir(logs.dir.path());
    const QString& kvnPath = logs.packetLog;
    const QString& logPath = logs.model2Log;
    QString error;

    QString text;
    QTextStream log(&text);
    QList<Imu> samples;
    QList<MaskedFrame> frames;
    auto task = TaskInfoPtr::create();
    ASSERT_TRUE(TestEngine::extractFlightDataFromKvn(kvnPath, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                     samples, frames, error, task, log))
        << error.toStdString();
    EXPECT_EQ(task->result(), Tasks::Success) << "the log was read whole";
    log.flush();
    EXPECT_TRUE(text.startsWith("IMU logging frequency: 500 Hz\nCamera to IMU time sync: 32 ms\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Duplicated") || text.contains("Missing") || text.contains("Removed"))
        << text.toStdString();

    // The same flight from the model-2 log gives the same inertial samples:
    // the packet log's x and y axes are turned back.
    QString ignored;
    QTextStream ignoredLog(&ignored);
    QList<Imu> fromLog;
    QList<MaskedFrame> logFrames;
    ASSERT_TRUE(TestEngine::extractFlightDataFromLog(logPath, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                     fromLog, logFrames, error, TaskInfoPtr::create(), ignoredLog))
        << error.toStdString();
    ASSERT_EQ(samples.size(), fromLog.size());
    for (int i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].timeStamp(), fromLog[i].timeStamp()) << i;
        ASSERT_EQ(samples[i].gyro(), fromLog[i].gyro()) << i;
        ASSERT_EQ(samples[i].acc(), fromLog[i].acc()) << i;
    }
    EXPECT_NEAR(samples.first().timeStamp().value(msec), 32, 1e-6);

    // One frame per synchronisation record, shifted by half of the rolling
    // shutter less the exposure ((16.75 - 2) / 2 ms), never masked.
    ASSERT_EQ(frames.size(), 300);
    for (int k = 0; k < frames.size(); ++k) {
        EXPECT_FALSE(frames[k].hasMaskData()) << k;
        EXPECT_NEAR(frames[k].timestamp().value(usec), std::floor(k * 1e6 / FlightFixture::Fps) + 7375, 1e-3) << k;
    }

    // The frames go on to the camera folder, one image per camera0.csv line.
    TestEngine engine(false);
    task = TaskInfoPtr::create();
    const QDir vio(dir.filePath("vio"));
    ASSERT_TRUE(engine.extractVideoFrames(true, {v.longGop()}, vio, Time(1, sec, true), Time(1.2, sec, true), frames,
                                          task))
        << task->message().toStdString();
    const QStringList lines = csvLines(vio);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.first(), frames[30].frameFilename()) << "no mask columns";
    EXPECT_EQ(QDir(vio.filePath("camera")).entryList(QDir::Files).size(), lines.size());
}

TEST(FlightData, WindowBoundedByTheVideos)
{
    // A 5 s video and a start of 1 s: the window ends at 6 s at the latest
    // (as 30 s with 600 s of video ends at 630 s). The last inertial sample
    // shows where it ended (samples every 2 ms, 32 ms later on the camera's
    // time base).
    Videos& v = Videos::get();
    FlightLogs logs;
    ASSERT_TRUE(logs.ok) << logs.error.toStdString();
    struct Case
    {
        const char* name;
        Time stop;
        double end; // s
    };
    const QList<Case> cases = {
        {"stop 0: the videos' end", Time(0, sec, true), 6},
        {"a stop past the videos is cut", Time(7, sec, true), 6},
        {"a stop inside stays", Time(3, sec, true), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool packetLog : {false, true}) {
            SCOPED_TRACE(packetLog ? "packet log" : "model-2 log");
            QString text;
            QTextStream log(&text);
            QList<Imu> samples;
            QList<MaskedFrame> frames;
            const auto extract = packetLog ? &TestEngine::extractFlightDataFromKvn
                                           : &TestEngine::extractFlightDataFromLog;
            QString error;
            ASSERT_TRUE(extract(packetLog ? logs.packetLog : logs.model2Log, {v.partA()}, Time(1, sec, true), c.stop,
                                samples, frames, error, TaskInfoPtr::create(), log))
                << error.toStdString();
            ASSERT_FALSE(samples.isEmpty());
            EXPECT_NEAR(samples.first().timeStamp().value(msec), 1000 + 32, 1e-6);
            EXPECT_NEAR(samples.last().timeStamp().value(msec), c.end * 1000 + 32, 1e-6);
        }
    }
}

TEST(FlightData, TruncatedLogs)
{
    // Logs cut in the middle: the model-2 container no longer parses; the
    // packet log gives what was recorded before the cut.
    Videos& v = Videos::get();
    FlightLogs logs;
    ASSERT_TRUE(logs.ok) << logs.error.toStdString();
    const QString cutLog = logs.dir.filePath("CUT.LOG");
    const QString cutKvn = logs.dir.filePath("cut.kvn");
    ASSERT_TRUE(writeFirstHalf(logs.model2Log, cutLog));
    ASSERT_TRUE(writeFirstHalf(logs.packetLog, cutKvn));
    QString text;
    QTextStream log(&text);
    QList<Imu> samples;
    QList<MaskedFrame> frames;
    QString error;
    EXPECT_FALSE(TestEngine::extractFlightDataFromLog(cutLog, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                      samples, frames, error, TaskInfoPtr::create(), log));
    EXPECT_EQ(error, "[Mapping engine error] Error while reading the log file.\n" + cutLog
                         + ".\nContact Korvane Support for more information.");

    ASSERT_TRUE(TestEngine::extractFlightDataFromKvn(cutKvn, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                     samples, frames, error, TaskInfoPtr::create(), log))
        << error.toStdString();
    // The packets are in time order, so the samples and frames before the
    // cut are all there, and nothing after it.
    ASSERT_GT(samples.size(), 1000);
    EXPECT_LT(samples.size(), 4000);
    ASSERT_GT(frames.size(), 60);
    EXPECT_LT(frames.size(), 250);
    EXPECT_NEAR(samples.last().timeStamp().value(sec), frames.last().timestamp().value(sec), 0.05);
}

TEST(FlightData, BadLogsAndVideos)
{
    Videos& v = Videos::get();
    QTemporaryDir dir;
    const QString logPath = dir.filePath("FLIGHT.LOG");
    QString error;
    ASSERT_TRUE(FlightFixture::writeModel2Log(logPath, 300, &error));
    const QString ending = ".\nContact Korvane Support for more information.";
    QTextStream log(stdout);
    QList<Imu> samples;
    QList<MaskedFrame> frames;

    const QString garbage = dir.filePath("BAD.LOG");
    QFile bad(garbage);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a log at all");
    bad.close();
    EXPECT_FALSE(TestEngine::extractFlightDataFromLog(garbage, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                      samples, frames, error, TaskInfoPtr::create(), log));
    EXPECT_EQ(error, "[Mapping engine error] Error while reading the log file.\n" + garbage + ending);

    EXPECT_FALSE(TestEngine::extractFlightDataFromLog(logPath, {dir.filePath("NONE.MOV")}, Time(0, sec, true),
                                                      Time(0, sec, true), samples, frames, error,
                                                      TaskInfoPtr::create(), log));
    EXPECT_EQ(error, "[Mapping engine error] Cannot read video files.\nContact Korvane Support for more information.");

    LogWriter writer;
    writer.addVariable("other", "time", LogVariable::UInt32, 1, {1, 2, 3});
    const QString noCamera = dir.filePath("NOCAM.LOG");
    ASSERT_TRUE(writer.save(noCamera));
    EXPECT_FALSE(TestEngine::extractFlightDataFromLog(noCamera, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                      samples, frames, error, TaskInfoPtr::create(), log));
    EXPECT_EQ(error, "[Mapping engine error] Error while extracting IMU data from the log file.\n" + noCamera + ending);

    // A packet log without any frame: read as empty, then no inertial data.
    EXPECT_FALSE(TestEngine::extractFlightDataFromKvn(garbage, {v.longGop()}, Time(0, sec, true), Time(0, sec, true),
                                                      samples, frames, error, TaskInfoPtr::create(), log));
    EXPECT_TRUE(error.startsWith("[Mapping engine error] ")) << error.toStdString();
    EXPECT_TRUE(error.contains(garbage + ending)) << error.toStdString();
}
