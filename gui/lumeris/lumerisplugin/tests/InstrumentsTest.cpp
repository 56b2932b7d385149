// The camera tilt and heading instruments painted into images, checked
// pixel by pixel; the images are kept under build/screenshots/.

#include <lumerisitems/CameraPitchDisplay.h>
#include <lumerisitems/CompassDisplay.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace korv;

namespace {

// Pure red, which neither the white marks nor the grey disc can be taken for.
const QColor arrowColor(255, 0, 0);

QImage paintInto(Display& display, const QString& name)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    // Pixels the display leaves alone keep alpha 0, which is how the tests tell unpainted from
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    display.paint(&painter);
    // Painting must be finished before the image is saved and returned. The tests look at the
    // returned image; the file is for viewing.
    painter.end();
    QDir().mkpath(QStringLiteral(VELDRA_SCREENSHOTS_DIR));
    image.save(QStringLiteral(VELDRA_SCREENSHOTS_DIR "/lumeris-%1.png").arg(name));
    return image;
}

bool isArrow(const QImage& image, QPoint at)
{
    const QColor pixel = image.pixelColor(at);
    // The alpha test leaves out the arrow's soft edges: a pixel half covered over nothing is still
    // full red, but its alpha is only about 128.
    return pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60 && pixel.alpha() > 200;
}

bool isWhite(const QImage& image, QPoint at)
{
    const QColor pixel = image.pixelColor(at);
    // The limits are loose enough for blended marks yet exclude the rest: the disc's grey is 0x44
    // = 68 with alpha 51, and the red arrow fails on green and blue.
    return pixel.red() > 120 && pixel.green() > 120 && pixel.blue() > 120 && pixel.alpha() > 120;
}

int arrowPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isArrow(image, {x, y}) ? 1 : 0;
    return count;
}

// `arrow` and `noArrow` together fix the direction; covered pixels alone would also accept an
// arrow that is too large or points both ways.
struct Pointing
{
    const char* name;
    bool compass; // else the camera tilt
    double angle;
    QList<QPoint> arrow;   // pixels the arrow covers
    QList<QPoint> noArrow; // pixels it leaves
};

class PointingTest : public ::testing::TestWithParam<Pointing>
{
};

TEST_P(PointingTest, PointsAtTheValue)
{
    const Pointing& row = GetParam();
    CameraPitchDisplay pitch;
    CompassDisplay compass;
    // Both displays get the angle, but only the one the row selects is coloured and painted.
    pitch.setPitchDeg(row.angle);
    compass.setHeadingDeg(row.angle);
    // The cast gives the two branches a common type; two sibling classes do not convert to each
    // other and the expression would not compile.
    Display& display = row.compass ? static_cast<Display&>(compass) : pitch;
    display.setColor(arrowColor);
    const QImage image = paintInto(display, QString::fromLatin1(row.name));
    for (const QPoint& at : row.arrow)
        EXPECT_TRUE(isArrow(image, at)) << at.x() << "," << at.y();
    for (const QPoint& at : row.noArrow)
        EXPECT_FALSE(isArrow(image, at)) << at.x() << "," << at.y();
}

// The tilt's triangle reaches 30 px from the centre (40, 40) and is 12 px
// wide at its base; the compass arrowhead's tip is 30.5 px from the centre,
// its tail notched up to 10.5 px behind the centre.
const Pointing pointings[] = {
    {"camera-pitch-level", false, 0, {{14, 40}, {30, 40}, {36, 36}}, {{50, 40}, {40, 20}, {40, 60}}},
    {"camera-pitch-up", false, 90, {{40, 14}, {40, 30}}, {{20, 40}, {40, 50}}},
    {"camera-pitch-down", false, -90, {{40, 66}, {40, 50}}, {{40, 30}, {20, 40}}},
    {"camera-pitch-halfUp", false, 45, {{22, 22}, {30, 30}}, {{22, 58}, {50, 40}}},
    {"compass-north", true, 0, {{40, 14}, {40, 40}, {25, 58}}, {{40, 56}, {40, 70}, {66, 40}}},
    {"compass-east", true, 90, {{66, 40}, {40, 40}, {22, 25}}, {{24, 40}, {10, 40}, {40, 66}}},
    {"compass-south", true, 180, {{40, 66}, {40, 40}}, {{40, 24}, {40, 10}}},
    {"compass-west", true, 270, {{14, 40}, {40, 40}}, {{56, 40}, {70, 40}}},
};

INSTANTIATE_TEST_SUITE_P(Instruments, PointingTest, ::testing::ValuesIn(pointings),
                         [](const ::testing::TestParamInfo<Pointing>& info) {
                             // Test names may not hold dashes, so "camera-pitch-level" becomes
                             // "camerapitchlevel"; the image file keeps the dashes.
                             return QString::fromLatin1(info.param.name).remove(QLatin1Char('-')).toStdString();
                         });

TEST(InstrumentsTest, AnInvalidValueDrawsNoArrow)
{
    CameraPitchDisplay pitch;
    pitch.setColor(arrowColor);
    // Shows first that a valid display does paint red pixels; without it the count of 0 below
    // could come from a colour that was never used.
    ASSERT_GT(arrowPixels(paintInto(pitch, QStringLiteral("camera-pitch-default"))), 0);
    pitch.setValid(false);
    const QImage pitchImage = paintInto(pitch, QStringLiteral("camera-pitch-invalid"));
    EXPECT_EQ(arrowPixels(pitchImage), 0);
    EXPECT_TRUE(isWhite(pitchImage, {3, 40})); // ticks and arc stay

    CompassDisplay compass;
    compass.setColor(arrowColor);
    compass.setValid(false);
    const QImage compassImage = paintInto(compass, QStringLiteral("compass-invalid"));
    EXPECT_EQ(arrowPixels(compassImage), 0);
    EXPECT_TRUE(isWhite(compassImage, {40, 77}));
}

TEST(InstrumentsTest, DialsAndIcon)
{
    CameraPitchDisplay pitch;
    // Takes the arrow away, so that the pixels below belong to the dial and the icon alone.
    pitch.setValid(false);
    const QImage half = paintInto(pitch, QStringLiteral("camera-pitch-dial"));
    // Ticks on the left half only (12, 9 and 6 o'clock), the camera icon at
    // the right edge, 5 px in and vertically centred.
    for (const QPoint& at : {QPoint(40, 3), QPoint(3, 40), QPoint(40, 77)})
        EXPECT_TRUE(isWhite(half, at)) << at.x() << "," << at.y();
    // The mirror image of the tick at (3, 40): the right half has none.
    EXPECT_FALSE(isWhite(half, {77, 40}));
    EXPECT_FALSE(isWhite(half, {66, 10}));
    EXPECT_TRUE(isWhite(half, {60, 42}));
    // Outside the disc nothing is painted; inside, the translucent grey.
    EXPECT_EQ(half.pixelColor(1, 1).alpha(), 0);
    // (50, 20) is about 22 px from the centre, inside the disc and clear of the ticks.
    const QColor disc = half.pixelColor(50, 20);
    EXPECT_NEAR(disc.alpha(), 51, 2);
    // The tolerance covers rounding in the premultiplied format: 68 at alpha 51 is stored as 13.6,
    // so 14, and reads back as 14 * 255 / 51 = 70.
    EXPECT_NEAR(disc.red(), 0x44, 3);

    CompassDisplay compass;
    compass.setValid(false);
    const QImage round = paintInto(compass, QStringLiteral("compass-dial"));
    // Unlike the tilt, the compass has ticks all round: the four main directions and, at (66, 14),
    // 26 px right and 26 px up, the north-east diagonal.
    for (const QPoint& at : {QPoint(40, 3), QPoint(77, 40), QPoint(40, 77), QPoint(3, 40), QPoint(66, 14)})
        EXPECT_TRUE(isWhite(round, at)) << at.x() << "," << at.y();
}

TEST(InstrumentsTest, PropertiesAndSignals)
{
    CameraPitchDisplay pitch;
    EXPECT_EQ(pitch.width(), 80);
    EXPECT_EQ(pitch.height(), 80);
    EXPECT_EQ(pitch.pitchDeg(), 20);
    EXPECT_TRUE(pitch.valid());
    // No colour is set by default, which is why the tests that look for the arrow set one first.
    EXPECT_FALSE(pitch.color().isValid());

    QSignalSpy modified(&pitch, &CameraPitchDisplay::modified);
    QSignalSpy colour(&pitch, &Display::colorChanged);
    // Both calls repeat the default values, so they show that `modified` is sent for each call and
    // not for each change.
    pitch.setPitchDeg(20);
    pitch.setValid(true);
    EXPECT_EQ(modified.count(), 2); // also when nothing changed
    pitch.setColor(arrowColor);
    pitch.setColor(arrowColor);
    // `colorChanged` follows the other rule: the first call goes from no colour to red and is
    // reported, the second changes nothing and is not.
    EXPECT_EQ(colour.count(), 1);
    EXPECT_EQ(pitch.color(), arrowColor);

    CompassDisplay compass;
    EXPECT_EQ(compass.headingDeg(), 0);
    QSignalSpy compassModified(&compass, &CompassDisplay::modified);
    compass.setHeadingDeg(0);
    compass.setValid(true);
    // The same rule as for the tilt: two calls with the values already held, two signals.
    EXPECT_EQ(compassModified.count(), 2);
}

} // namespace
