/*
 * Tests the video reader on small videos generated into temporary directories. Good files are
 * compared with their generation parameters and a separate duration probe, bad ones must give
 * invalid results in their places. The last test overwrites a file's content while controlling its
 * modification time, which shows whether an answer came from a kept reading or from the file.
 */
#include <imaging/VideoInfoReader.h>

#include <cvcodecs/CvCodecs.h>

#include <videofixtures/VideoFixture.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTemporaryDir>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

// Durations agree with ffprobe's to the millisecond, for rates that divide a
// second evenly and one that does not.
TEST(VideoInfoReaderTest, DurationsAreFfprobes)
{
    struct Case
    {
        double seconds;
        int fps;
        int width;
        int height;
    };
    QTemporaryDir dir;
    QStringList paths;
    const QList<Case> cases = {{2, 25, 320, 240}, {1.5, 30, 160, 90}, {1, 24, 1920, 1080}, {0.6, 15, 64, 48}};
    for (const Case& c : cases) {
        // The list's present size numbers the files v0, v1 and so on, so each case has its own
        // path and its index matches the result's.
        paths << dir.filePath(QStringLiteral("v%1.mp4").arg(paths.size()));
        QString error;
        ASSERT_TRUE(VideoFixture::makeCounterVideo(paths.last(), c.seconds, c.fps, c.width, c.height, &error))
            << error.toStdString();
    }
    const QList<VideoInfo> infos = VideoInfoReader::read(paths);
    ASSERT_EQ(infos.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(infos[i].filePath, paths[i]);
        ASSERT_TRUE(infos[i].isValid());
        // The tolerance is 0.001 s, far below one frame: even at 30 frames per second a miscount
        // by one would shift the duration by about 0.033 s.
        EXPECT_NEAR(infos[i].duration.value(sec), VideoFixture::probeDuration(paths[i]), 0.001);
        EXPECT_DOUBLE_EQ(infos[i].frameRate, cases[i].fps);
        EXPECT_EQ(infos[i].width, cases[i].width);
        EXPECT_EQ(infos[i].height, cases[i].height);
    }
}

TEST(VideoInfoReaderTest, UnreadableFilesGiveAnInvalidDuration)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.mp4"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not a video") > 0);
    text.close();
    // Three different ways to fail: no such file, a file that is not a video, and an empty path,
    // which is answered before any file is opened. Each still takes up one entry in the result.
    const QList<VideoInfo> infos = VideoInfoReader::read({dir.filePath("missing.mp4"), text.fileName(), QString()});
    ASSERT_EQ(infos.size(), 3);
    for (const VideoInfo& info : infos) {
        EXPECT_FALSE(info.isValid());
        EXPECT_FALSE(info.duration.isValid());
        EXPECT_EQ(info.frameCount, 0);
    }
}

// A reading made ahead answers a later read while the file keeps its size and
// time of change, whatever it holds meanwhile; a file changed since is read
// again.
TEST(VideoInfoReaderTest, AReadingAheadHoldsUntilTheFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.mp4");
    QString error;
    ASSERT_TRUE(VideoFixture::makeCounterVideo(path, 1, 25, 160, 90, &error)) << error.toStdString();
    VideoInfoReader::readAhead({path, dir.filePath("missing.mp4"), QString()});
    // The reading has to be finished before the content is overwritten below, or it could find the
    // overwritten bytes.
    CvCodecs::videoPool()->waitForDone();

    const QFileInfo read(path);
    const QDateTime modified = read.lastModified();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Opening for reading and writing does not truncate, and exactly as many bytes as before are
    // written, so the size stays the same while the video is destroyed.
    ASSERT_EQ(file.write(QByteArray(int(read.size()), 'x')), read.size());
    // Writing changes the modification time, so the old one is put back to make the file look
    // untouched.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    const VideoInfo kept = VideoInfoReader::read(path);
    // The file now holds only "x" bytes, so a valid result can come only from the kept reading; 25
    // frames are one second at 25 per second.
    EXPECT_TRUE(kept.isValid());
    EXPECT_EQ(kept.frameCount, 25);
    EXPECT_EQ(kept.width, 160);

    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The size still matches, so the time alone must make the kept reading stale.
    ASSERT_TRUE(file.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    // Invalid because the file is really opened again and no longer holds a video.
    EXPECT_FALSE(VideoInfoReader::read(path).isValid());
}

} // namespace
