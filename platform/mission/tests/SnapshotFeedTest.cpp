// The flight's snapshot feed over videos ffmpeg made: a red video of 2 s and
// a blue one of 1 s, taken as one stream, and a robot's readings.
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <mission/SnapshotFeed.h>

#include <robot/Robot.h>

#include <cvcodecs/CvCodecs.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <veldratest/HangGuard.h>
#include <veldratest/HeldFileOpens.h>
#include <veldratest/HostileFiles.h>

#include <functional>
#include <memory>

using namespace korv;

namespace {

constexpr int Wait = 60000;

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

/// The red video of 2 s and the blue one of 1 s, in a folder of their own,
/// and a feed that takes them as one stream.
struct Videos
{
    bool make()
    {
        feed.setVideoFiles({red, blue});
        return makeVideo(red, "red", 2) && makeVideo(blue, "blue", 1);
    }

    QTemporaryDir dir;
    const QString red = QDir(dir.path()).filePath(QStringLiteral("red.mp4"));
    const QString blue = QDir(dir.path()).filePath(QStringLiteral("blue.mp4"));
    SnapshotFeed feed;
};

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
    if (fetched.isEmpty() && !fetched.wait(Wait))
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
    Videos videos;
    ASSERT_TRUE(videos.make());
    SnapshotFeed& feed = videos.feed;
    feed.setThermalVideoFile(videos.blue);

    struct Case
    {
        double seconds;
        char video;
    };
    // The last picture shows up to the end of the last video (3 s); only a
    // time past it has none.
    for (const Case& c : {Case{0.0, 'r'}, Case{1.95, 'r'}, Case{2.0, 'b'}, Case{2.05, 'b'}, Case{2.9, 'b'},
                          Case{2.95, 'b'}, Case{3.0, 'b'}, Case{3.01, 0}, Case{3.5, 0}, Case{-1, 0}}) {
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
    EXPECT_EQ(dominant(fetch(feed, Time(1.0, sec, true)).thermal), 'b') << "its last picture, at its end";
    EXPECT_TRUE(fetch(feed, Time(1.5, sec, true)).thermal.isNull()) << "the thermal video is 1 s long";

    const QString still = QDir(videos.dir.path()).filePath(QStringLiteral("still.png"));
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

// A snapshot waits for its picture until its feed answers, which may be
// later; a time that no video holds leaves it without picture for good, and
// says so.
TEST(SnapshotFeedTest, ASnapshotAwaitsItsPictureUntilTheFeedAnswers)
{
    if (QStringLiteral(MISSION_FFMPEG).isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    Videos videos;
    ASSERT_TRUE(videos.make());
    SnapshotFeed feed;
    feed.setVideoFiles({videos.red});
    for (const double seconds : {1.0, 2.0, 5.0, -1.0}) {
        SCOPED_TRACE(seconds);
        // The video's end (2 s) still shows its last picture.
        const bool inside = seconds >= 0 && seconds <= 2;
        for (IPicture* picture : {static_cast<IPicture*>(new Picture()), static_cast<IPicture*>(nullptr)}) {
            Snapshot snapshot(QStringLiteral("s"), picture);
            snapshot.setLogTime(Time(seconds, sec, true));
            EXPECT_TRUE(snapshot.awaitsPicture());
            snapshot.setFeed(&feed);
            EXPECT_TRUE(snapshot.awaitsPicture()) << "not asked yet";
            QSignalSpy loaded(&snapshot, &ISnapshot::loadedChanged);
            snapshot.reconstruct();
            EXPECT_TRUE(!loaded.isEmpty() || loaded.wait(Wait)) << "no answer";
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

/// A flight whose video is the red one: its points, its drone (which
/// recorded a point at 1 s) and, when asked, a stored point whose picture is
/// in no file yet.
struct RedFlight
{
    explicit RedFlight(const QString& video, bool storedPoint)
        : descriptor(withVideo(video)), flight(&descriptor, &pois, &maps)
    {
        robot.editPointsOfInterest()->append(TimeStamped(Time(1, sec, true)));
        flight.setRobot(&robot);
        if (!storedPoint)
            return;
        auto* poi = new PointOfInterest(QStringLiteral("stored"));
        auto* snapshot = new Snapshot(QStringLiteral("stored-shot"), new Picture());
        snapshot->setLogTime(Time(0.5, sec, true));
        snapshot->setFeed(pois.snapshotFeed());
        poi->addSnapshot(snapshot);
        pois.addPoi(poi);
    }

    static FlightDescriptorData withVideo(const QString& video)
    {
        FlightDescriptorData data(QStringLiteral("red"));
        data.setVideoFilesPaths({video});
        return data;
    }

    /// Whether there is a point and every snapshot shows the red video.
    bool showsRed() const
    {
        if (pois.pois().isEmpty())
            return false;
        for (const IPointOfInterest* poi : pois.pois()) {
            for (const ISnapshot* snapshot : poi->snapshots()) {
                if (!snapshot->isLoaded() || dominant(snapshot->picture()->resultingImage()) != 'r')
                    return false;
            }
        }
        return true;
    }

    FlightDescriptor descriptor;
    PointOfInterestManager pois;
    MapManager maps;
    Robot robot;
    Flight flight;
};

/// What the window does that takes snapshots' pictures from the video.
struct WindowAction
{
    const char* name;
    bool storedPoint;
    std::function<void(RedFlight&)> act;
};

void PrintTo(const WindowAction& action, std::ostream* out)
{
    *out << action.name;
}

class PicturesOffTheWindowThreadTest : public ::testing::TestWithParam<WindowAction>
{
};

// The window's thread never opens a video for a snapshot: each action
// returns while every open of the flight's video waits (as on a stalled
// network drive), the reading it started waits in that open meanwhile, and
// the pictures arrive once the open goes on.
TEST_P(PicturesOffTheWindowThreadTest, ReturnsWhileItsVideoIsHeld)
{
    if (QStringLiteral(MISSION_FFMPEG).isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    Videos videos;
    ASSERT_TRUE(videos.make());
    RedFlight flight(videos.red, GetParam().storedPoint);

    veldratest::HeldFileOpens held(videos.red);
    ASSERT_TRUE(held.isHeld()) << held.error().toStdString();
    GetParam().act(flight);
    EXPECT_TRUE(held.isHeld()) << GetParam().name << " waited on the video's open";
    EXPECT_TRUE(QTest::qWaitFor([&held] { return held.opensWaiting(); }, Wait)) << "the video was never opened";
    held.release();
    EXPECT_TRUE(QTest::qWaitFor([&flight] { return flight.showsRed(); }, Wait));
}

INSTANTIATE_TEST_SUITE_P(
    SnapshotFeedTest, PicturesOffTheWindowThreadTest,
    ::testing::Values(
        WindowAction{"adding a point", false,
                     [](RedFlight& f) {
                         f.pois.addFromTime(&f.flight, Time(1, sec, true), QString(), false, false,
                                            ColorMap::Grayscale);
                     }},
        WindowAction{"taking the drone's recorded points", false,
                     [](RedFlight& f) { f.flight.importPointsOfInterestFromRobot(); }},
        WindowAction{"a changed trajectory", true, [](RedFlight& f) { f.pois.reconstructPois(); }},
        WindowAction{"asking stored points for their picture", true,
                     [](RedFlight& f) { f.pois.fetchAwaitedPictures(); }}),
    [](const ::testing::TestParamInfo<WindowAction>& info) { return std::to_string(info.index); });

// A point removed, or a flight closed, while its pictures are read is not
// waited for: the reading's answer finds nobody and is dropped, and the feed
// goes on with what is asked next.
TEST(SnapshotFeedTest, WhatGoesWhileItsPictureIsReadIsNotWaitedFor)
{
    if (QStringLiteral(MISSION_FFMPEG).isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    Videos videos;
    ASSERT_TRUE(videos.make());
    auto flight = std::make_unique<RedFlight>(videos.red, false);
    {
        veldratest::HeldFileOpens held(videos.red);
        ASSERT_TRUE(held.isHeld()) << held.error().toStdString();
        const IPointOfInterest* removed =
            flight->pois.addFromTime(&flight->flight, Time(1, sec, true), QString(), false, false, ColorMap::Grayscale);
        flight->pois.removePoi(removed->id());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(flight->pois.pois().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&held] { return held.opensWaiting(); }, Wait)) << "the video was never opened";
        EXPECT_TRUE(held.isHeld()) << "adding or removing a point waited for its reading";
    }
    flight->pois.addFromTime(&flight->flight, Time(0.5, sec, true), QString(), false, false, ColorMap::Grayscale);
    EXPECT_TRUE(QTest::qWaitFor([&flight] { return flight->showsRed(); }, Wait)) << "the next point's picture";

    veldratest::HeldFileOpens held(videos.red);
    ASSERT_TRUE(held.isHeld()) << held.error().toStdString();
    flight->pois.reconstructPois();
    EXPECT_TRUE(QTest::qWaitFor([&held] { return held.opensWaiting(); }, Wait)) << "the video was never opened";
    flight.reset();
    EXPECT_TRUE(held.isHeld()) << "closing the flight waited for its reading";
    held.release();
    ASSERT_TRUE(CvCodecs::videoPool()->waitForDone(Wait));
    QCoreApplication::sendPostedEvents();
}

// A snapshot asked again before its feed answered shows the answer to the
// last request: here the video offset changed in between, and the picture
// is the blue video's.
TEST(SnapshotFeedTest, ASnapshotShowsTheAnswerToItsLastRequest)
{
    if (QStringLiteral(MISSION_FFMPEG).isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    Videos videos;
    ASSERT_TRUE(videos.make());
    SnapshotFeed& feed = videos.feed;
    Robot robot;
    feed.setRobot(&robot);
    Snapshot snapshot(QStringLiteral("s"), new Picture());
    snapshot.setLogTime(Time(1.5, sec, true));
    snapshot.setFeed(&feed);
    snapshot.reconstruct();
    robot.setVideoOffset(Time(-1, sec, true));
    snapshot.reconstruct();
    ASSERT_TRUE(QTest::qWaitFor(
        [&snapshot] { return snapshot.isLoaded() && dominant(snapshot.picture()->resultingImage()) == 'b'; }, Wait));
    ASSERT_TRUE(CvCodecs::videoPool()->waitForDone(Wait));
    QCoreApplication::processEvents();
    EXPECT_EQ(dominant(snapshot.picture()->resultingImage()), 'b') << "an earlier answer came last";
}

} // namespace
