#include <videodeckmodel/FlightVideoModel.h>

#include <videofixtures/VideoFixture.h>

#include <veldratest/HeldFileOpens.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

constexpr int Fps = 25;
constexpr int Wait = 60000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// "m:ss.zzz" of a time, written here on its own to compare with the model.
QString text(double seconds)
{
    const qint64 ms = qRound64(seconds * 1000);
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000)
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

::testing::AssertionResult near(const QImage& image, int x, int y, const QColor& expected, int tolerance)
{
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
        std::abs(c.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << c.red() << ", " << c.green()
                                         << ", " << c.blue() << "), expected (" << expected.red() << ", "
                                         << expected.green() << ", " << expected.blue() << ") ± " << tolerance;
}

// The mean absolute difference of two pictures of the same size, per channel.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// The files set are read on a worker: waits until none is left to read.
::testing::AssertionResult filesRead(const VideoModel& model)
{
    if (QTest::qWaitFor([&model] { return !model.readingFiles(); }, Wait))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the files were not read";
}

QColor mix(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

class FlightVideoModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_dir = std::make_unique<QTemporaryDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    // The fixture videos, each made on first use (ctest runs every test in a
    // process of its own): two colour files played in turn, a 4:3 one, and
    // a thermal ramp.
    static QString path(const char* name)
    {
        const QString file = s_dir->filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(file))
            return file;
        const std::string n(name);
        QString error;
        bool made = true;
        if (n == "a.mp4")
            made = VideoFixture::makeCounterVideo(file, 3, Fps, 640, 360, &error);
        else if (n == "b.mp4")
            made = VideoFixture::makeCounterVideo(file, 2.04, Fps, 640, 360, &error);
        else if (n == "square.mp4")
            made = VideoFixture::makeCounterVideo(file, 1, Fps, 512, 384, &error);
        else if (n == "ramp.mp4")
            made = VideoFixture::makeRampVideo(file, 2, Fps, 256, 192, &error);
        EXPECT_TRUE(made) << error.toStdString();
        return file;
    }

    // A model showing the ramp over the colour file, opaque, in grey scale.
    void showRampOver(FlightVideoModel& model, const char* colour)
    {
        model.setRgb({path(colour)});
        model.setThermal({path("ramp.mp4")});
        EXPECT_TRUE(filesRead(model));
        model.setThermalColorMap(FlightVideoModel::GreyScale);
        model.setDisplayMode(FlightVideoModel::Both);
        model.seek(0.5);
    }

    QTemporaryDir m_out;
    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> FlightVideoModelTest::s_dir;

// The picture at a time is the frame shown at that time of the file that
// holds it (the frame that started last), as ffmpeg decodes it: closer to it
// than to its neighbour. ffmpeg's accurate seek answers the first frame that
// starts at or after the time asked, so it is asked for the frame's start.
// The times go back and forth, within a file and across the two, and to the
// end of the timeline (the last frame).
TEST_F(FlightVideoModelTest, PictureIsFfmpegsFrameAtTheTime)
{
    struct Case
    {
        double seek;
        const char* file;
        double local; // the start of the frame in that file
    };
    const Case cases[] = {{1.0, "a.mp4", 1.0},   {2.5, "a.mp4", 2.48},  {0.21, "a.mp4", 0.2},
                          {2.99, "a.mp4", 2.96}, {3.5, "b.mp4", 0.48},  {0.05, "a.mp4", 0.04},
                          {5.04, "b.mp4", 2.0},  {4.02, "b.mp4", 1.0},  {3.0, "b.mp4", 0.0}};
    FlightVideoModel model;
    model.setRgb({path("a.mp4"), path("b.mp4")});
    ASSERT_TRUE(filesRead(model));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seek);
        model.seek(c.seek);
        const QImage picture = model.frame();
        ASSERT_EQ(picture.size(), QSize(640, 360));
        const QString own = m_out.filePath(QStringLiteral("own.png"));
        ASSERT_TRUE(picture.save(own));
        const QString reference = m_out.filePath(QStringLiteral("ref.png"));
        const QString neighbour = m_out.filePath(QStringLiteral("next.png"));
        ASSERT_TRUE(VideoFixture::frameAt(path(c.file), c.local, reference));
        ASSERT_TRUE(VideoFixture::frameAt(path(c.file), c.local >= 1.9 ? c.local - 0.04 : c.local + 0.04, neighbour));
        const double match = VideoFixture::psnr(own, reference);
        EXPECT_GT(match, 30.0);
        EXPECT_GT(match, VideoFixture::psnr(own, neighbour) + 10.0);
    }
}

TEST_F(FlightVideoModelTest, DurationTextsAgreeWithFfprobe)
{
    const double a = VideoFixture::probeDuration(path("a.mp4"));
    const double b = VideoFixture::probeDuration(path("b.mp4"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    FlightVideoModel model;
    EXPECT_EQ(model.durationString(), "0:00.000");
    QSignalSpy duration(&model, &VideoModel::durationChanged);
    // Empty and unreadable paths are left out.
    model.setRgb({path("a.mp4"), QString(), path("missing.mp4")});
    EXPECT_EQ(duration.count(), 0) << "the files are read on a worker";
    ASSERT_TRUE(filesRead(model));
    EXPECT_EQ(duration.count(), 1);
    EXPECT_EQ(model.durationString(), text(a));
    model.setRgb({path("a.mp4"), path("b.mp4")});
    ASSERT_TRUE(filesRead(model));
    EXPECT_EQ(model.durationString(), text(a + b));
    EXPECT_NEAR(model.duration(), a + b, 0.0005);

    model.seek(1.5);
    EXPECT_EQ(model.timePositionString(), "0:01.500");
    model.seek(100);
    EXPECT_EQ(model.timePositionString(), model.durationString());
    model.seek(-1);
    EXPECT_EQ(model.timePositionString(), "0:00.000");

    // A shorter timeline holds the position within it.
    model.seek(4);
    model.setRgb({path("a.mp4")});
    ASSERT_TRUE(filesRead(model));
    EXPECT_EQ(model.timePositionString(), text(a));
}

// The thread that owns a player never opens a video itself: setting the
// files returns while every open of the video waits (as on a stalled network
// drive), the reading it started waits in that open meanwhile, and the files
// are read once the open goes on.
TEST_F(FlightVideoModelTest, SettingFilesNeverWaitsOnAHeldOpen)
{
    const QString video = path("a.mp4");
    veldratest::HeldFileOpens held(video);
    ASSERT_TRUE(held.isHeld()) << held.error().toStdString();

    FlightVideoModel model;
    model.setRgb({video});
    EXPECT_TRUE(held.isHeld()) << "setting the files waited on the video's open";
    EXPECT_TRUE(QTest::qWaitFor([&held] { return held.opensWaiting(); }, Wait)) << "the video was never opened";
    held.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.duration() > 0; }, Wait));
}

// The ramp, thermal column x holding grey x, drawn over a 4:3 colour video
// that it covers exactly at twice its size: output column 2x shows grey x.
// Each map's colours at 0, 1/4, 1/2, 3/4 and 1 of the ramp are its stops.
struct MapCase
{
    FlightVideoModel::ColorMap map;
    QColor stops[5];
};

class ColourMapTest : public FlightVideoModelTest, public ::testing::WithParamInterface<MapCase>
{
};

TEST_P(ColourMapTest, RampGetsTheMapsColours)
{
    FlightVideoModel model;
    showRampOver(model, "square.mp4");
    model.setThermalColorMap(GetParam().map);
    const QImage picture = model.frame();
    ASSERT_EQ(picture.size(), QSize(512, 384));
    const int greys[5] = {0, 64, 128, 191, 255};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(greys[i]);
        for (int y : {10, 192, 370})
            EXPECT_TRUE(near(picture, std::min(511, 2 * greys[i]), y, GetParam().stops[i], 8));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, ColourMapTest,
    ::testing::Values(MapCase{FlightVideoModel::IronBow,
                              {QColor(0, 0, 0), QColor(90, 0, 150), QColor(220, 40, 60), QColor(255, 170, 0),
                               QColor(255, 255, 255)}},
                      MapCase{FlightVideoModel::RainBow,
                              {QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 255, 0),
                               QColor(255, 0, 0)}},
                      MapCase{FlightVideoModel::GreyScale,
                              {QColor(0, 0, 0), QColor(64, 64, 64), QColor(128, 128, 128), QColor(191, 191, 191),
                               QColor(255, 255, 255)}}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::to_string(info.index); });

// Denormalised, each grey value is turned back into its raw value on the
// frame's range (1000 to 2000 here) and coloured on the slider's scale.
TEST_F(FlightVideoModelTest, DenormalisedFramesUseTheSliderScale)
{
    FlightVideoModel model;
    showRampOver(model, "square.mp4");
    model.setThermalMinMax(1000, 2000);
    model.setThermalSliderFrom(1000);
    model.setThermalSliderTo(3000);
    const auto grey = [](int g) { return QColor(g, g, g); };

    // Without a known range the frames stay normalised.
    model.setDenormalizeThermalFrames(true);
    EXPECT_TRUE(near(model.frame(), 510, 192, grey(255), 6));

    model.setHasThermalMinMax(true);
    QImage picture = model.frame();
    EXPECT_TRUE(near(picture, 0, 192, grey(0), 6));
    EXPECT_TRUE(near(picture, 256, 192, grey(64), 6));   // raw 1502
    EXPECT_TRUE(near(picture, 510, 192, grey(128), 6));  // raw 2000

    // Below the slider's start everything is the map's first colour, above
    // its end the last.
    model.setThermalSliderFrom(500);
    model.setThermalSliderTo(1500);
    picture = model.frame();
    EXPECT_TRUE(near(picture, 0, 192, grey(128), 6));
    EXPECT_TRUE(near(picture, 400, 192, grey(255), 6));
    model.setThermalSliderFrom(1500);
    model.setThermalSliderTo(1500);
    picture = model.frame();
    EXPECT_TRUE(near(picture, 200, 192, grey(0), 6));
    EXPECT_TRUE(near(picture, 300, 192, grey(255), 6));
}

// The 4:3 ramp over a 16:9 colour video: fitted to its height and centred
// (480 wide from column 80), opaque or at half opacity, moved by the
// offsets; full screen fills the picture with it; none past its end.
TEST_F(FlightVideoModelTest, BothOverlaysThermalOnColour)
{
    FlightVideoModel model;
    model.setRgb({path("a.mp4")});
    model.setThermal({path("ramp.mp4")});
    ASSERT_TRUE(filesRead(model));
    model.setThermalColorMap(FlightVideoModel::GreyScale);
    model.seek(0.5);
    const QImage colour = model.frame();
    ASSERT_EQ(colour.size(), QSize(640, 360));
    const auto ramp = [](int x) { // the grey at an output column inside the layer
        const int g = qRound((x - 80) / 1.875);
        return QColor(g, g, g);
    };

    model.setDisplayMode(FlightVideoModel::Both);
    QImage picture = model.frame();
    for (int y : {0, 180, 359}) {
        for (int x : {0, 79, 560, 639})
            EXPECT_TRUE(near(picture, x, y, colour.pixelColor(x, y), 0));
        for (int x : {81, 200, 320, 558})
            EXPECT_TRUE(near(picture, x, y, ramp(x), 6));
    }

    model.setThermalOpaque(false);
    picture = model.frame();
    for (int x : {30, 200, 320, 558, 600})
        EXPECT_TRUE(near(picture, x, 100, x < 80 || x >= 560 ? colour.pixelColor(x, 100)
                                                             : mix(colour.pixelColor(x, 100), ramp(x)),
                         6));

    model.setThermalOpaque(true);
    model.setXOffset(0.1); // 64 pixels to the right
    model.setYOffset(-0.1); // 36 up, off the top
    picture = model.frame();
    EXPECT_TRUE(near(picture, 100, 100, colour.pixelColor(100, 100), 0));
    EXPECT_TRUE(near(picture, 300, 340, colour.pixelColor(300, 340), 0));
    EXPECT_TRUE(near(picture, 300, 100, ramp(300 - 64), 6));
    EXPECT_TRUE(near(picture, 620, 0, ramp(620 - 64), 6));

    // Full screen: the visible layer (columns 144 to 623, rows 0 to 323)
    // fills the picture, cut to the picture's shape: 480 × 270 from row 27.
    model.setThermalFullScreen(true);
    picture = model.frame();
    ASSERT_EQ(picture.size(), QSize(640, 360));
    for (int x : {0, 320, 639}) {
        const int g = std::min(255, qRound(x * 480.0 / 640 / 1.875));
        for (int y : {0, 180, 359})
            EXPECT_TRUE(near(picture, x, y, QColor(g, g, g), 8));
    }

    // Past the thermal video's end only the colour picture shows.
    model.seek(2.5);
    const QImage late = model.frame();
    model.setDisplayMode(FlightVideoModel::RgbOnly);
    EXPECT_EQ(late, model.frame());
}

TEST_F(FlightVideoModelTest, ContrastBrightnessAndZoom)
{
    FlightVideoModel model;
    model.setRgb({path("a.mp4")});
    ASSERT_TRUE(filesRead(model));
    model.seek(1);
    const QImage plain = model.frame();
    const auto adjusted = [&](int x, int y, double contrast, double brightness) {
        const QColor c = plain.pixelColor(x, y);
        const auto f = [&](int v) { return std::clamp(qRound(contrast * (v - 128) + 128 + brightness), 0, 255); };
        return QColor(f(c.red()), f(c.green()), f(c.blue()));
    };
    model.setContrast(2);
    model.setBrightness(-30);
    QImage picture = model.frame();
    for (int x : {10, 300, 600})
        EXPECT_TRUE(near(picture, x, 200, adjusted(x, 200, 2, -30), 1));

    // Zoom 2 shows the middle half, scaled to the whole picture.
    model.setContrast(1);
    model.setBrightness(0);
    model.setZoom(2);
    picture = model.frame();
    ASSERT_EQ(picture.size(), QSize(640, 360));
    const QImage middle = plain.copy(160, 90, 320, 180).scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(picture, middle), 4.0);
    EXPECT_GT(meanDifference(picture, plain), 20.0);
}

// Each setter notifies once for a new value, never for the value it holds,
// and refuses numbers that are not finite; the picture changes only with
// what alters it (thermal settings while only colour is shown do not).
TEST_F(FlightVideoModelTest, SettersEmitOnlyOnRealChange)
{
    FlightVideoModel model;
    model.setRgb({path("a.mp4")});
    model.setThermal({path("ramp.mp4")});
    ASSERT_TRUE(filesRead(model));
    model.seek(0.5);
    model.frame();

    struct Case
    {
        const char* name;
        const char* signal;
        std::function<void()> set;
        bool changesPicture; // while only colour is shown
    };
    const std::vector<Case> cases = {
        {"zoom", SIGNAL(zoomChanged()), [&] { model.setZoom(3); }, true},
        {"contrast", SIGNAL(contrastChanged()), [&] { model.setContrast(1.5); }, true},
        {"brightness", SIGNAL(brightnessChanged()), [&] { model.setBrightness(20); }, true},
        {"offset", SIGNAL(offsetChanged()), [&] { model.setOffsetSec(2.5); }, false},
        {"opacity", SIGNAL(thermalOpaqueChanged()), [&] { model.setThermalOpaque(false); }, false},
        {"full screen", SIGNAL(thermalFullScreenChanged()), [&] { model.setThermalFullScreen(true); }, false},
        {"x offset", SIGNAL(xOffsetChanged()), [&] { model.setXOffset(0.05); }, false},
        {"y offset", SIGNAL(yOffsetChanged()), [&] { model.setYOffset(-0.05); }, false},
        {"colour map", SIGNAL(thermalColorMapChanged()), [&] { model.setThermalColorMap(FlightVideoModel::RainBow); },
         false},
        {"has min max", SIGNAL(hasThermalMinMaxChanged()), [&] { model.setHasThermalMinMax(true); }, false},
        {"min max", SIGNAL(thermalMinMaxChanged()), [&] { model.setThermalMinMax(10, 65535); }, false},
        {"video min max", SIGNAL(thermalVideoMinMaxChanged()), [&] { model.setThermalVideoMinMax(0, 900); }, false},
        {"denormalize", SIGNAL(denormalizeThermalFramesChanged()), [&] { model.setDenormalizeThermalFrames(true); },
         false},
        {"slider from", SIGNAL(thermalSliderFromChanged()), [&] { model.setThermalSliderFrom(100); }, false},
        {"slider to", SIGNAL(thermalSliderToChanged()), [&] { model.setThermalSliderTo(900); }, false},
        {"display mode", SIGNAL(displayModeChanged()), [&] { model.setDisplayMode(FlightVideoModel::Both); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy notify(&model, c.signal);
        QSignalSpy picture(&model, &VideoModel::frameChanged);
        c.set();
        c.set();
        EXPECT_EQ(notify.count(), 1);
        EXPECT_EQ(picture.count(), c.changesPicture ? 1 : 0);
    }

    // Now that the thermal layer shows, its settings change the picture.
    QSignalSpy picture(&model, &VideoModel::frameChanged);
    model.setThermalColorMap(FlightVideoModel::IronBow);
    model.setThermalMinMax(10, 65534);
    model.setThermalVideoMinMax(0, 901); // not drawn
    EXPECT_EQ(picture.count(), 2);

    // Refused values change nothing.
    QSignalSpy zoom(&model, &VideoModel::zoomChanged);
    QSignalSpy offset(&model, &VideoModel::offsetChanged);
    QSignalSpy x(&model, &FlightVideoModel::xOffsetChanged);
    model.setZoom(NaN);
    model.setOffsetSec(NaN);
    model.setXOffset(std::numeric_limits<double>::infinity());
    model.setDisplayMode(static_cast<FlightVideoModel::DisplayMode>(2));
    model.setThermalColorMap(static_cast<FlightVideoModel::ColorMap>(7));
    EXPECT_EQ(zoom.count() + offset.count() + x.count(), 0);
    EXPECT_EQ(model.zoom(), 3);
    EXPECT_EQ(model.offsetSec(), 2.5);
    EXPECT_EQ(model.displayMode(), FlightVideoModel::Both);
    EXPECT_EQ(model.thermalColorMap(), FlightVideoModel::IronBow);

    // The zoom stays within 1 and 10.
    model.setZoom(20);
    EXPECT_EQ(model.zoom(), 10);
    model.setZoom(0.5);
    EXPECT_EQ(model.zoom(), 1);
    EXPECT_EQ(zoom.count(), 2);

    // Seeking: the same place moves nothing; a place within the same frame
    // moves the position but not the picture.
    model.seek(0.5);
    QSignalSpy position(&model, &VideoModel::timePositionChanged);
    picture.clear();
    model.seek(0.5);
    EXPECT_EQ(position.count(), 0);
    model.seek(0.51);
    EXPECT_EQ(position.count(), 1);
    EXPECT_EQ(picture.count(), 0);
    model.seek(NaN);
    EXPECT_EQ(model.timePosition(), 0.51);
    model.seek(0.56);
    EXPECT_EQ(picture.count(), 1);
}

TEST_F(FlightVideoModelTest, PlayingRunsToTheEndAndPauses)
{
    FlightVideoModel model;
    model.setState(VideoModel::Play); // nothing to play
    EXPECT_EQ(model.state(), VideoModel::Pause);

    model.setRgb({path("a.mp4")});
    ASSERT_TRUE(filesRead(model));
    model.seek(2.8);
    QSignalSpy position(&model, &VideoModel::timePositionChanged);
    model.setState(VideoModel::Play);
    EXPECT_EQ(model.state(), VideoModel::Play);
    QSignalSpy state(&model, &VideoModel::stateChanged);
    ASSERT_TRUE(state.wait(20000));
    EXPECT_EQ(model.state(), VideoModel::Pause);
    EXPECT_EQ(model.timePosition(), model.duration());
    EXPECT_GE(position.count(), 1);
    EXPECT_FALSE(model.frame().isNull());

    // At the end there is nothing left to play.
    model.setState(VideoModel::Play);
    EXPECT_EQ(model.state(), VideoModel::Pause);
}

// A colour file cut short: frames before the cut show, past it the picture
// is null; nothing crashes and the model recovers when sought back.
TEST_F(FlightVideoModelTest, TruncatedVideoGivesNullPicturesPastTheCut)
{
    const QString cut = m_out.filePath(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(VideoFixture::truncatedCopy(path("a.mp4"), cut, QFileInfo(path("a.mp4")).size() / 2));
    FlightVideoModel model;
    model.setRgb({cut});
    ASSERT_TRUE(filesRead(model));
    ASSERT_GT(model.duration(), 2.9); // the index sits at the front
    model.seek(0.1);
    EXPECT_FALSE(model.frame().isNull());
    model.seek(2.9);
    EXPECT_TRUE(model.frame().isNull());
    model.seek(0.2);
    EXPECT_FALSE(model.frame().isNull());
}

} // namespace

// A view asks for the picture ahead (the colour and thermal frames decoded
// on a worker); the picture it then reads is the one read at once, at every
// position it was moved to, and moves made while a decode runs end on the
// last one.
TEST_F(FlightVideoModelTest, PreparedPictureIsTheOneReadAtOnce)
{
    FlightVideoModel direct;
    showRampOver(direct, "a.mp4");
    FlightVideoModel prepared;
    showRampOver(prepared, "a.mp4");
    QSignalSpy ready(&prepared, &FlightVideoModel::framePrepared);
    for (double at : {0.5, 1.7, 0.2, 2.9}) {
        SCOPED_TRACE(at);
        direct.seek(at);
        prepared.seek(at);
        ready.clear();
        prepared.prepareFrame();
        ASSERT_TRUE(ready.count() == 1 || ready.wait(10000));
        EXPECT_EQ(ready.count(), 1);
        EXPECT_EQ(prepared.frame(), direct.frame());
    }

    // Many moves during one decode: one more decode, for the last.
    for (int i = 1; i <= 20; ++i) {
        prepared.seek(i / 10.0);
        prepared.prepareFrame();
    }
    ready.clear();
    ASSERT_TRUE(ready.wait(10000));
    QTest::qWait(200);
    EXPECT_EQ(ready.count(), 1);
    direct.seek(2.0);
    EXPECT_EQ(prepared.frame(), direct.frame());

    // A prepared picture already made answers at once.
    ready.clear();
    prepared.prepareFrame();
    EXPECT_EQ(ready.count(), 1);

    // Contrast and brightness changed once a picture is prepared: the
    // picture read then has them.
    direct.seek(0.9);
    prepared.seek(0.9);
    ready.clear();
    prepared.prepareFrame();
    ASSERT_TRUE(ready.count() == 1 || ready.wait(10000));
    for (FlightVideoModel* model : {&direct, &prepared}) {
        model->setContrast(2);
        model->setBrightness(-30);
    }
    EXPECT_EQ(prepared.frame(), direct.frame());
}

// A model deleted, or given other files, while its worker decodes: the decode
// ends on its own tracks, and nothing reads freed memory (the sanitizer build
// checks).
TEST_F(FlightVideoModelTest, ChangesDuringADecodeAreSafe)
{
    for (int round = 0; round < 5; ++round) {
        auto model = std::make_unique<FlightVideoModel>();
        showRampOver(*model, round % 2 ? "a.mp4" : "square.mp4");
        model->seek(0.1 * round);
        model->prepareFrame();
        if (round % 2) {
            model->setThermal({});
            model->setRgb({path("square.mp4")});
            ASSERT_TRUE(filesRead(*model));
            QSignalSpy ready(model.get(), &FlightVideoModel::framePrepared);
            model->prepareFrame();
            ASSERT_TRUE(ready.count() > 0 || ready.wait(10000));
            EXPECT_EQ(model->frame().size(), QSize(512, 384));
        }
        model.reset();
    }
}
