// The flight's snapshot feed over videos ffmpeg made: a red video of 2 s and
// a blue one of 1 s, taken as one stream, and a robot's readings.
#include <mission/ISnapshot.h>
#include <mission/SnapshotFeed.h>

#include <robot/Robot.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <veldratest/HangGuard.h>
#include <veldratest/HostileFiles.h>

#include <memory>

using namespace korv;

namespace {

bool makeVideo(const QString& path, const char* colour, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(MISSION_FFMPEG),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=%1:s=64x48:r=10:d=%2").arg(QLatin1String(colour)).arg(seconds),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

/// The colour of the frame's centre, as the dominant channel.
char dominant(const QImage& image)
{
    const QColor colour = image.pixelColor(image.width() / 2, image.height() / 2);
    if (colour.red() > 200 && colour.blue() < 60)
        return 'r';
    if (colour.blue() > 200 && colour.red() < 60)
        return 'b';
    return '?';
}

struct Answer
{
    QImage video;
    QImage thermal;
    Length distance;
    Position position;
    RadiationDoseRate rate;
};

Answer fetch(SnapshotFeed& feed, const Time& time, const QString& cameraImage = QString())
{
    QSignalSpy fetched(&feed, &ISnapshotFeed::fetched);
    feed.fetchData(time, cameraImage);
    Answer answer;
    if (fetched.count() != 1)
        return answer;
    answer.video = fetched[0][0].value<QImage>();
    answer.thermal = fetched[0][1].value<QImage>();
    answer.distance = fetched[0][4].value<Length>();
    answer.position = fetched[0][6].value<Position>();
    answer.rate = fetched[0][7].value<RadiationDoseRate>();
    return answer;
}

TEST(SnapshotFeedTest, FramesComeFromTheVideosAsOneStream)
{
    if (QStringLiteral(MISSION_FFMPEG).isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(makeVideo(folder.filePath(QStringLiteral("red.mp4")), "red", 2));
    ASSERT_TRUE(makeVideo(folder.filePath(QStringLiteral("blue.mp4")), "blue", 1));
    SnapshotFeed feed;
    feed.setVideoFiles({folder.filePath(QStringLiteral("red.mp4")), folder.filePath(QStringLiteral("blue.mp4"))});
    feed.setThermalVideoFile(folder.filePath(QStringLiteral("blue.mp4")));

    struct Case
    {
        double seconds;
        char video;
    };
    for (const Case& c : {Case{0.0, 'r'}, Case{1.95, 'r'}, Case{2.05, 'b'}, Case{2.9, 'b'}, Case{3.5, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.seconds);
        const Answer answer = fetch(feed, Time(c.seconds, sec, true));
        if (c.video == 0) {
            EXPECT_TRUE(answer.video.isNull());
        } else {
            ASSERT_FALSE(answer.video.isNull());
            EXPECT_EQ(answer.video.size(), QSize(64, 48));
            EXPECT_EQ(dominant(answer.video), c.video);
        }
    }
    EXPECT_EQ(dominant(fetch(feed, Time(0.5, sec, true)).thermal), 'b');
    EXPECT_TRUE(fetch(feed, Time(1.5, sec, true)).thermal.isNull()) << "the thermal video is 1 s long";

    const QString still = folder.filePath(QStringLiteral("still.png"));
    QImage(5, 5, QImage::Format_RGB32).save(still);
    EXPECT_EQ(fetch(feed, Time(0.5, sec, true), still).video.size(), QSize(5, 5));
}

// A camera image is read only while it is a regular file: one that is a
// named pipe, a device of the test's own or a link to them gives no picture,
// at once.
TEST(SnapshotFeedTest, ACameraImageThatIsNoRegularFileGivesNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList refused = veldratest::makeRefusedFiles(QDir(dir.path()), QStringLiteral(".png"));
    ASSERT_FALSE(refused.isEmpty());
    const QString pipe = refused.first();

    SnapshotFeed feed;
    veldratest::HangGuard guard({pipe});
    for (const QString& path : std::as_const(refused))
        EXPECT_TRUE(fetch(feed, Time(0.5, sec, true), path).video.isNull()) << path.toStdString();
    EXPECT_TRUE(guard.done()) << "a named pipe was opened: the read waited for a writer";
}

// A snapshot waits for its picture until its feed answers; a time that no
// video holds leaves it without picture for good, and says so.
TEST(SnapshotFeedTest, ASnapshotAwaitsItsPictureUntilTheFeedAnswers)
{
    if (QStringLiteral(MISSION_FFMPEG).isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    QTemporaryDir dir;
    const QString red = QDir(dir.path()).filePath(QStringLiteral("red.mp4"));
    ASSERT_TRUE(makeVideo(red, "red", 2));
    SnapshotFeed feed;
    feed.setVideoFiles({red});
    for (const double seconds : {1.0, 5.0, -1.0}) {
        SCOPED_TRACE(seconds);
        const bool inside = seconds >= 0 && seconds < 2;
        for (IPicture* picture : {static_cast<IPicture*>(new Picture()), static_cast<IPicture*>(nullptr)}) {
            Snapshot snapshot(QStringLiteral("s"), picture);
            snapshot.setLogTime(Time(seconds, sec, true));
            EXPECT_TRUE(snapshot.awaitsPicture());
            snapshot.setFeed(&feed);
            EXPECT_TRUE(snapshot.awaitsPicture()) << "not asked yet";
            QSignalSpy loaded(&snapshot, &ISnapshot::loadedChanged);
            snapshot.reconstruct();
            EXPECT_EQ(snapshot.isLoaded(), inside);
            EXPECT_FALSE(snapshot.awaitsPicture());
            EXPECT_EQ(loaded.count(), 1);
            const std::unique_ptr<ISnapshot> copy(snapshot.copy(nullptr));
            EXPECT_FALSE(copy->awaitsPicture());
        }
    }
    // A picture read from its file awaits nothing.
    Snapshot stored(QStringLiteral("stored"), new Picture(QImage(4, 4, QImage::Format_RGB32)));
    EXPECT_FALSE(stored.awaitsPicture());
}

TEST(SnapshotFeedTest, ReadingsComeFromTheRobotAtTheLogTime)
{
    Robot robot;
    robot.setVideoOffset(Time(10, sec, true));
    robot.editCameraRange()->append(CameraRange(Time(11, sec, true), Length(2, m, true), Length(), 3));
    robot.editCameraRange()->append(CameraRange(Time(13, sec, true), Length(4, m, true), Length(), 3));
    robot.editRadiationLevel()->append(RadiationLevel(Time(12.9, sec, true), RadiationDoseRate(0.7, uSvh, true), {}));
    SnapshotFeed feed;
    feed.setRobot(&robot);
    QSignalSpy fetched(&feed, &ISnapshotFeed::fetched);
    feed.fetchData(Time(12.8, sec, true), QString());
    ASSERT_EQ(fetched.count(), 1);
    EXPECT_DOUBLE_EQ(fetched[0][2].toDouble(), 2.8) << "video time: log time minus the video offset";
    EXPECT_EQ(fetched[0][4].value<Length>(), Length(4, m, true));
    EXPECT_EQ(fetched[0][7].value<RadiationDoseRate>(), RadiationDoseRate(0.7, uSvh, true));
    EXPECT_TRUE(fetched[0][0].value<QImage>().isNull()) << "no video files";
}

} // namespace
