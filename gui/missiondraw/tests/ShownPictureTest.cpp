// A picture as the screen shows it: its contrast and brightness set on what
// is made from it, its annotations drawn into what is exported, and the
// picture's own image left as it was.
#include <missiondraw/AnnotationGraphics.h>
#include <missiondraw/ShownPicture.h>

#include <mission/IPicture.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

using namespace korv;

namespace {

struct ColourCase
{
    const char* name;
    double contrast;
    double brightness;
    QRgb before;
    QRgb after;
};

void PrintTo(const ColourCase& c, std::ostream* out)
{
    *out << c.name;
}

class ColourAdjustmentTest : public ::testing::TestWithParam<ColourCase>
{
};

// Each channel c becomes contrast × (c − 128) + 128 + brightness, rounded and
// held within 0 and 255; alpha stays; any 32-bit order and premultiplied
// pictures alike.
TEST_P(ColourAdjustmentTest, EachChannelFollowsTheSettings)
{
    const ColourCase c = GetParam();
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
          QImage::Format_RGBX8888}) {
        SCOPED_TRACE(format);
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(c.before));
        image.convertTo(format);
        if (!image.hasAlphaChannel() && qAlpha(c.before) != 255)
            continue;
        PictureGraphics::adjustColours(image, c.contrast, c.brightness);
        const QColor expected = QColor::fromRgba(c.after);
        const QColor got = image.pixelColor(2, 1);
        // Premultiplied colours of a translucent pixel lose a little.
        const int tolerance = qAlpha(c.before) == 255 ? 0 : 2;
        EXPECT_NEAR(got.red(), expected.red(), tolerance);
        EXPECT_NEAR(got.green(), expected.green(), tolerance);
        EXPECT_NEAR(got.blue(), expected.blue(), tolerance);
        EXPECT_EQ(got.alpha(), expected.alpha());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ColourAdjustmentTest,
    ::testing::Values(ColourCase{"Unchanged", 1, 0, qRgb(10, 128, 250), qRgb(10, 128, 250)},
                      ColourCase{"Darker", 1, -40, qRgb(200, 100, 30), qRgb(160, 60, 0)},
                      ColourCase{"Brighter", 1, 40, qRgb(200, 100, 230), qRgb(240, 140, 255)},
                      ColourCase{"MoreContrast", 2, 0, qRgb(100, 128, 200), qRgb(72, 128, 255)},
                      ColourCase{"Both", 1.5, -20, qRgb(150, 60, 10), qRgb(141, 6, 0)},
                      ColourCase{"NotFinite", std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), qRgb(10, 20, 30), qRgb(10, 20, 30)},
                      ColourCase{"AlphaKept", 1, -40, qRgba(200, 100, 30, 128), qRgba(160, 60, 0, 128)}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

/// A picture of 200 × 100 pixels, grey 100 left and white right, with a
/// placed point at (50.5, 50.5).
class ShownPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 255));
        QPainter(&image).fillRect(0, 0, 100, 100, QColor(100, 100, 100));
        picture.setImage(image);
        auto* point = new PointAnnotation(picture.properties());
        point->setPosition(QPointF(50.5, 50.5));
        picture.addAnnotation(point);
    }

    Picture picture;
};

// The export is the whole picture with its colours as set and its
// annotations drawn; the picture's own image (what a save writes) keeps
// its colours, so nothing is applied twice when the flight is read again.
TEST_F(ShownPictureTest, ExportsAsTheScreenShowsWithoutChangingThePicture)
{
    picture.editProperties()->setBrightness(-40);
    picture.editProperties()->setZoomCentre(2, QPointF(0.25, 0.5));
    const ShownPicture shown(picture);
    // Read once: later changes of the picture do not reach it.
    picture.editProperties()->setBrightness(0);

    const QImage exported = shown.exported();
    ASSERT_EQ(exported.size(), QSize(200, 100));
    EXPECT_EQ(exported.pixelColor(10, 90), QColor(60, 60, 60));
    EXPECT_EQ(exported.pixelColor(190, 90), QColor(215, 215, 215));
    // The point's marker, white over black, where it was placed.
    const QColor tick = exported.pixelColor(50, 50 - 20);
    EXPECT_GT(tick.red(), 200) << "the annotation is drawn: " << tick.name().toStdString();

    EXPECT_EQ(picture.resultingImage().pixelColor(10, 90), QColor(100, 100, 100));
    EXPECT_EQ(picture.resultingImage().pixelColor(50, 30), QColor(100, 100, 100));
}

// The screen's images: the view its zoom shows, and the whole picture
// scaled, both in the picture's colours as set and without annotations (the
// screen draws them above).
TEST_F(ShownPictureTest, ViewsAndTilesShowTheColoursAsSet)
{
    picture.editProperties()->setBrightness(-40);
    picture.editProperties()->setContrast(2);
    // 100 → 2 × (100 − 128) + 128 − 40 = 32; 255 → 255 (held).
    const ShownPicture shown(picture);
    const QImage tile = shown.scaled(QSize(100, 0));
    ASSERT_EQ(tile.size(), QSize(100, 50));
    EXPECT_EQ(tile.pixelColor(10, 25), QColor(32, 32, 32));
    EXPECT_EQ(tile.pixelColor(90, 25), QColor(255, 255, 255));
    EXPECT_EQ(tile.pixelColor(25, 5), QColor(32, 32, 32)) << "no annotation on the screen's images";

    // Zoom 2 about the left half's centre: the grey half fills the view.
    picture.editProperties()->setZoomCentre(2, QPointF(0.25, 0.5));
    const QImage view = ShownPicture(picture).view(QSize(100, 50));
    ASSERT_EQ(view.size(), QSize(100, 50));
    EXPECT_EQ(view.pixelColor(5, 25), QColor(32, 32, 32));
    EXPECT_EQ(view.pixelColor(95, 25), QColor(32, 32, 32));
}

TEST(ShownPictureOfNothingTest, MakesNothing)
{
    const ShownPicture none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.exported().isNull());
    EXPECT_TRUE(none.view(QSize(10, 10)).isNull());
    EXPECT_TRUE(none.scaled(QSize(10, 10)).isNull());
    EXPECT_TRUE(ShownPicture(Picture()).isNull());
}

} // namespace
