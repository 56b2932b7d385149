/*
 * Runs the exporter on a generated 4 s counter video and compares its pictures with the frames
 * ffmpeg extracts from the same file. The mapping tests need no file and work on hand-made video
 * data. The others map times, export the group into a folder of their own, and look at the files,
 * the task's outcome and the created flags left in the group. Those flags are what the cleanup
 * goes by, so the tests hand the exported group itself to the cleanup.
 */
#include <videodeck/FrameExporter.h>

#include <videofixtures/VideoFixture.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

// With the 4 s below this gives 100 frames, numbered 0 to 99, each shown for 0.04 s.
constexpr int Fps = 25;
constexpr double Seconds = 4;

FrameExporter::Frame frame(double seconds, const QString& name)
{
    return FrameExporter::Frame{Time(seconds, sec, true), name, false};
}

// Describes a video without a file behind it. With 0 seconds the duration, rate and frame count
// stay unset, which the mapping takes for an unreadable video; 4 seconds give 100 frames.
VideoInfo info(const QString& path, double seconds)
{
    VideoInfo v;
    v.filePath = path;
    if (seconds > 0) {
        v.duration = Time(seconds, sec, true);
        v.frameRate = Fps;
        v.frameCount = qint64(seconds * Fps);
    }
    return v;
}

// Sorted by name, so that the lists can be compared whole, whatever order the file system answers
// in.
QStringList entries(const QDir& dir)
{
    return dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

class FrameExporterTest : public ::testing::Test
{
protected:
    // Made once for the suite, since the tests only read this video.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_video = s_dir->filePath(QStringLiteral("counter.mp4"));
        QString error;
        ASSERT_TRUE(VideoFixture::makeCounterVideo(s_video, Seconds, Fps, 1920, 1080, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Expects all frames to fall into the one video. If no group comes back, value(0) answers an
    // empty one, so the test fails on the expectation instead of indexing past the end.
    FrameExporter::Video video(const QString& path, const QList<FrameExporter::Frame>& frames)
    {
        const QList<FrameExporter::Video> groups = FrameExporter::mapTimes(frames, {VideoInfoReader::read(path)});
        EXPECT_EQ(groups.size(), 1);
        return groups.value(0);
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder.
    QTemporaryDir m_out;
    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_video;
};

std::unique_ptr<QTemporaryDir> FrameExporterTest::s_dir;
QString FrameExporterTest::s_video;

TEST(FrameExporterMapTest, SplitsFramesOverVideosPlayedInTurn)
{
    // The three videos last 4, 2 and 3 s, so the timeline ends at 9 s and the frame at 9.5 s is
    // dropped, as are the negative and the invalid one.
    const QList<FrameExporter::Frame> frames = {frame(5.5, "a"), frame(0, "b"),    frame(-1, "neg"),
                                                frame(3.99, "c"), frame(4.0, "d"), frame(9.5, "past"),
                                                FrameExporter::Frame{Time(), "invalid", false}};
    const QList<FrameExporter::Video> groups =
        FrameExporter::mapTimes(frames, {info("one", 4), info("two", 2), info("unused", 3)});
    // Only videos that received frames answer.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].info.filePath, "one");
    ASSERT_EQ(groups[0].frames.size(), 2);
    EXPECT_EQ(groups[0].frames[0].fileName, "b");
    EXPECT_EQ(groups[0].frames[1].fileName, "c");
    EXPECT_DOUBLE_EQ(groups[0].frames[1].time.value(sec), 3.99);
    EXPECT_EQ(groups[1].info.filePath, "two");
    ASSERT_EQ(groups[1].frames.size(), 2);
    EXPECT_EQ(groups[1].frames[0].fileName, "a"); // the request's order
    EXPECT_DOUBLE_EQ(groups[1].frames[0].time.value(sec), 1.5);
    EXPECT_EQ(groups[1].frames[1].fileName, "d");
    // 4.0 s is the end of the first video, which its span leaves out, so the frame becomes time 0
    // of the second.
    EXPECT_DOUBLE_EQ(groups[1].frames[1].time.value(sec), 0.0);
}

TEST(FrameExporterMapTest, AnUnreadableVideoTakesTheRestAndFailsToExport)
{
    const QList<FrameExporter::Video> groups =
        FrameExporter::mapTimes({frame(1, "a"), frame(3, "b"), frame(9, "c")}, {info("one", 2), info("bad", 0)});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].info.filePath, "bad");
    ASSERT_EQ(groups[1].frames.size(), 2);
    // The bad video starts at 2 s, where the first one ends, so 9 s becomes 7 s on its clock
    // although its length is unknown.
    EXPECT_DOUBLE_EQ(groups[1].frames[1].time.value(sec), 7.0);

    QTemporaryDir out;
    // A copy, because the export takes a group that it can change. It fails on the invalid video
    // data before a file is opened, so the made-up path does not matter.
    FrameExporter::Video bad = groups[1];
    const TaskInfoPtr task(new TaskInfo);
    EXPECT_FALSE(FrameExporter::exportFrames(bad, QDir(out.path()), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
    EXPECT_TRUE(entries(QDir(out.path())).isEmpty());
}

// Each picture is the frame that ffmpeg itself decodes at that time: closer
// to it than to the frames beside it, at the video's full size. The request
// is out of order and holds a jump large enough to seek.
TEST_F(FrameExporterTest, PicturesAreFfmpegsFramesAtTheirTimes)
{
    // These are frames 25, 90, 0 and 51. The export decodes them as 0, 25, 51 and 90, and the
    // names built from the milliseconds, such as f-2040.jpg, show whether each picture still went
    // to its own file.
    const QList<double> times = {1.0, 3.6, 0.0, 2.04};
    QList<FrameExporter::Frame> frames;
    for (double t : times)
        frames.append(frame(t, QStringLiteral("f-%1.jpg").arg(qRound(t * 1000))));
    FrameExporter::Video group = video(s_video, frames);
    const TaskInfoPtr task(new TaskInfo);
    ASSERT_TRUE(FrameExporter::exportFrames(group, QDir(m_out.path()), task));
    EXPECT_EQ(task->result(), Tasks::Success);
    EXPECT_EQ(task->currentProgress(), quint64(times.size()));

    for (double t : times) {
        SCOPED_TRACE(t);
        const QString jpeg = m_out.filePath(QStringLiteral("f-%1.jpg").arg(qRound(t * 1000)));
        EXPECT_EQ(VideoFixture::identify(jpeg), "JPEG 1920x1080");
        const QString own = m_out.filePath(QStringLiteral("ref.png"));
        const QString next = m_out.filePath(QStringLiteral("next.png"));
        ASSERT_TRUE(VideoFixture::frameAt(s_video, t, own));
        const double match = VideoFixture::psnr(jpeg, own);
        EXPECT_GT(match, 30.0);
        // The following frame, or the one before when the time is that of the last frame and
        // nothing follows.
        const double neighbour = t + 1.0 / Fps < Seconds ? t + 1.0 / Fps : t - 1.0 / Fps;
        ASSERT_TRUE(VideoFixture::frameAt(s_video, neighbour, next));
        // 10 dB more means a mean squared error ten times smaller, so a picture that is off by one
        // frame cannot pass.
        EXPECT_GT(match, VideoFixture::psnr(jpeg, next) + 10.0);
    }
}

// A time at or past the last picture's start, up to the video's very end,
// takes the last picture, as the player shows it; only a time past the end
// has none. Of two videos played in turn, the first one's end is the
// second one's start.
TEST_F(FrameExporterTest, ATimeAtTheVideosEndTakesItsLastPicture)
{
    const VideoInfo real = VideoInfoReader::read(s_video);
    // The times below are built from the nominal 4 s, so the file must hold exactly 100 frames for
    // them to fall on its end.
    ASSERT_EQ(real.frameCount, qint64(Seconds * Fps));
    const double last = Seconds - 1.0 / Fps;
    // The last frame starts at 3.96 s. 4 s and a nanosecond more lie within the microsecond of
    // tolerance and are kept; 4.01 s does not and is dropped, which leaves three frames.
    const QList<FrameExporter::Video> groups = FrameExporter::mapTimes(
        {frame(last, "last.jpg"), frame(Seconds, "end.jpg"), frame(Seconds + 1e-9, "end-rounded.jpg"),
         frame(Seconds + 0.01, "past.jpg")},
        {real});
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0].frames.size(), 3);
    FrameExporter::Video group = groups[0];
    const TaskInfoPtr task(new TaskInfo);
    ASSERT_TRUE(FrameExporter::exportFrames(group, QDir(m_out.path()), task)) << task->message().toStdString();
    // Listed before the reference pictures are written, since those go into the same folder.
    EXPECT_EQ(entries(QDir(m_out.path())), QStringList({"end-rounded.jpg", "end.jpg", "last.jpg"}));
    const QString own = m_out.filePath(QStringLiteral("ref.png"));
    const QString before = m_out.filePath(QStringLiteral("before.png"));
    ASSERT_TRUE(VideoFixture::frameAt(s_video, last, own));
    // The frame at 3.92 s, the one a picture would show if the end were mapped one frame too
    // early.
    ASSERT_TRUE(VideoFixture::frameAt(s_video, last - 1.0 / Fps, before));
    for (const char* name : {"end.jpg", "end-rounded.jpg"}) {
        SCOPED_TRACE(name);
        const QString jpeg = m_out.filePath(QString::fromLatin1(name));
        const double match = VideoFixture::psnr(jpeg, own);
        EXPECT_GT(match, 30.0);
        EXPECT_GT(match, VideoFixture::psnr(jpeg, before) + 10.0);
    }

    // The end of the first of two videos is the start of the second.
    const QList<FrameExporter::Video> twice =
        FrameExporter::mapTimes({frame(Seconds, "second.jpg"), frame(2 * Seconds, "end.jpg")}, {real, real});
    // Neither time belongs to the first video: 4 s starts the second, and 8 s is the end of the
    // last one. The first group stays empty and is not answered.
    ASSERT_EQ(twice.size(), 1);
    ASSERT_EQ(twice[0].frames.size(), 2);
    EXPECT_DOUBLE_EQ(twice[0].frames[0].time.value(sec), 0.0);
    EXPECT_DOUBLE_EQ(twice[0].frames[1].time.value(sec), Seconds);
}

TEST_F(FrameExporterTest, AbortLeavesOnlyTheFilesThatWereThere)
{
    const QDir out(m_out.path());
    QFile keep(out.filePath("keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly) && keep.write("mine") == 4);
    keep.close();
    // A file under the name of the second picture. The export replaces it, but must not count it
    // as its own.
    QFile old(out.filePath("b.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();

    FrameExporter::Video group = video(s_video, {frame(0.4, "a.jpg"), frame(0.8, "b.jpg"), frame(1.2, "c.jpg"),
                                                 frame(1.6, "d.jpg")});
    const TaskInfoPtr task(new TaskInfo);
    // The user aborts once the third picture is saved.
    QObject::connect(task.data(), &TaskInfo::progressChanged, [&](quint64 current, quint64) {
        // Progress is reported after a picture is written, and the abort request is looked at
        // before the next one. Aborting at 3 therefore keeps a, b and c, and d is never started.
        if (current == 3)
            task->abort();
    });
    EXPECT_FALSE(FrameExporter::exportFrames(group, out, task));
    EXPECT_EQ(entries(out), QStringList({"a.jpg", "b.jpg", "c.jpg", "keep.txt"}));

    EXPECT_TRUE(FrameExporter::abortExportedFrames({group}, out));
    // Only a.jpg and c.jpg were created by the export. b.jpg stays because a file of that name was
    // there before, though it now holds the new picture.
    EXPECT_EQ(entries(out), QStringList({"b.jpg", "keep.txt"}));
}

TEST_F(FrameExporterTest, RefusesNamesOutsideTheFolderAndTimesPastTheEnd)
{
    const QDir out(m_out.path());
    const VideoInfo real = VideoInfoReader::read(s_video);
    for (const FrameExporter::Frame& f : {frame(1, "../x.jpg"), frame(1, ""), frame(Seconds + 1, "late.jpg")}) {
        SCOPED_TRACE(f.fileName.toStdString());
        // The group is put together by hand, since mapTimes would drop the time past the end. The
        // frame at 0.2 s is decoded first and saved, so each refusal comes with one picture
        // already in the folder for the cleanup to remove.
        FrameExporter::Video group{real, {frame(0.2, "first.jpg"), f}};
        const TaskInfoPtr task(new TaskInfo);
        EXPECT_FALSE(FrameExporter::exportFrames(group, out, task));
        EXPECT_EQ(task->result(), Tasks::Failure);
        EXPECT_TRUE(FrameExporter::abortExportedFrames({group}, out));
        EXPECT_TRUE(entries(out).isEmpty());
        // Where "../x.jpg" would have landed: beside the output folder, not in it.
        EXPECT_FALSE(QFile::exists(QDir(m_out.path() + "/..").filePath("x.jpg")));
    }
}

// A video cut short fails its export cleanly: the frames before the cut are
// saved, the one past it is a failure, nothing crashes.
TEST_F(FrameExporterTest, TruncatedVideoFailsCleanly)
{
    const qint64 size = QFileInfo(s_video).size();
    for (const qint64 keep : {qint64(2000), size / 2}) {
        SCOPED_TRACE(keep);
        const QString cut = m_out.filePath(QStringLiteral("cut.mp4"));
        ASSERT_TRUE(VideoFixture::truncatedCopy(s_video, cut, keep));
        const QList<FrameExporter::Video> groups =
            FrameExporter::mapTimes({frame(0.1, "early.jpg"), frame(3.9, "late.jpg")}, VideoInfoReader::read(QStringList{cut}));
        // One group at either size: a video without a valid duration takes both frames, and one
        // that still reports its full length holds both times.
        ASSERT_EQ(groups.size(), 1);
        FrameExporter::Video group = groups[0];
        const TaskInfoPtr task(new TaskInfo);
        EXPECT_FALSE(FrameExporter::exportFrames(group, QDir(m_out.path()), task));
        EXPECT_EQ(task->result(), Tasks::Failure);
        EXPECT_FALSE(QFile::exists(m_out.filePath("late.jpg")));
        EXPECT_TRUE(FrameExporter::abortExportedFrames(QList<FrameExporter::Video>{group}, QDir(m_out.path())));
        // Whether early.jpg was saved depends on where the cut falls, so the test asks only that
        // it is gone after the cleanup.
        EXPECT_FALSE(QFile::exists(m_out.filePath("early.jpg")));
    }
}

} // namespace
