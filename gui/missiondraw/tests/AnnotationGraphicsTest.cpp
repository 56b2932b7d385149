/*
 * Checks the painting of annotations by drawing into a small image and reading back single pixels,
 * label outlines and measurement texts. The shared fixture provides a picture and a blue target of
 * equal size, so the expected pixels follow directly from pen widths and tick lengths.
 * Parametrised fixtures built on it cover the folding of label angles, the measurement text in
 * both unit systems, and exports made while the screen shows another part of the picture.
 */
#include <missiondraw/AnnotationGraphics.h>
#include <missiondraw/MissionDrawUtils.h>

#include <mission/IPicture.h>
#include <unitsview/MeasurementSystemModel.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace korv;

namespace {

// Blue differs from the white, black and grey that are drawn, so a touched pixel shows, and the
// see-through label box can be told from an opaque one by its blue share.
const QColor background(0, 0, 255);

/// A picture of 200 × 200 pixels and a target image of the same size, so
/// that stored picture coordinates are pixels of the target.
class AnnotationGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image = QImage(200, 200, QImage::Format_RGB32);
        image.fill(background);
        // At 1 mm per pixel, the length of a line in pixels is also its length in millimetres.
        picture.editProperties()->setPixelLength(Length(1, mm, true));
    }
    // The unit system is set through a static call and would outlast the test, so each test hands
    // it back as metric.
    void TearDown() override { MeasurementSystemModel::setSystem(MeasurementSystem::Metric); }

    const PictureProperties* properties() const { return picture.properties(); }

    QColor at(int x, int y) const { return image.pixelColor(x, y); }

    /// The pixels that differ from the background.
    int changedPixels() const
    {
        // Adds a bool per pixel, so the result is a plain count, and 0 means that nothing at all
        // was painted.
        int changed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                changed += image.pixelColor(x, y) != background;
        return changed;
    }

    Picture picture{QImage(200, 200, QImage::Format_RGB32)};
    QImage image;
};

// Compares channel by channel; the tolerance absorbs the rounding of antialiasing and blending.
bool near(const QColor& color, int r, int g, int b, int tolerance = 2)
{
    return std::abs(color.red() - r) <= tolerance && std::abs(color.green() - g) <= tolerance
           && std::abs(color.blue() - b) <= tolerance;
}

TEST_F(AnnotationGraphicsTest, MarkerTicksAreBlackOutlinedWhiteWithAWhiteCross)
{
    // The centre of pixel (100, 100): the marker's rows and columns fall on
    // whole pixels.
    PointAnnotation point(properties());
    // Around 100.5 the white pen of 3 covers pixels 99 to 101 exactly and the black pen of 5
    // covers 98 to 102, so no sampled tick edge is half covered.
    point.setPosition(QPointF(100.5, 100.5));
    QPainter painter(&image);
    EXPECT_TRUE(PointAnnotationGraphics::draw(&point, &painter, QSizeF(200, 200)).isEmpty());
    painter.end();

    // Distances 16 to 24 stay within the nominal tick of 15 to 25, clear of its ends.
    for (int distance = 16; distance <= 24; ++distance) {
        SCOPED_TRACE(distance);
        for (const QPoint& direction : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint centre = QPoint(100, 100) + direction * distance;
            // Swapping the coordinates gives the perpendicular direction: (1, 0) becomes (0, 1).
            // One step across is still white, two steps are the black outline.
            const QPoint across(direction.y(), direction.x());
            EXPECT_TRUE(near(at(centre.x(), centre.y()), 255, 255, 255));
            EXPECT_TRUE(near(at((centre + across).x(), (centre + across).y()), 255, 255, 255));
            EXPECT_TRUE(near(at((centre + across * 2).x(), (centre + across * 2).y()), 0, 0, 0));
            EXPECT_TRUE(near(at((centre - across * 2).x(), (centre - across * 2).y()), 0, 0, 0));
        }
    }
    // Inside the ticks only the thin white cross is drawn (antialiased).
    for (int distance : {3, 8, 11}) {
        // The distances stop at 11 because the black tick starts 12.5 from the centre with its
        // cap. The thin cross gets a wider tolerance than the ticks.
        EXPECT_TRUE(near(at(100 + distance, 100), 255, 255, 255, 6)) << distance;
        EXPECT_TRUE(near(at(100, 100 - distance), 255, 255, 255, 6)) << distance;
        EXPECT_EQ(at(100 + distance, 102), background) << distance;
        EXPECT_EQ(at(98, 100 - distance), background) << distance;
    }
    // The marker ends 27.5 from the centre, at 128, so 131 is clear of it; (120, 120) lies between
    // two arms.
    EXPECT_EQ(at(131, 100), background);
    EXPECT_EQ(at(120, 120), background);
}

TEST_F(AnnotationGraphicsTest, UnplacedPointDrawsNothing)
{
    PointAnnotation point(properties());
    // The text is set so that the test would also notice a label drawn for an unplaced point.
    point.setText(QStringLiteral("Point A"));
    QPainter painter(&image);
    EXPECT_TRUE(PointAnnotationGraphics::draw(&point, &painter, QSizeF(200, 200)).isEmpty());
    painter.end();
    EXPECT_EQ(changedPixels(), 0);
}

TEST_F(AnnotationGraphicsTest, LineIsWhiteOverBlack)
{
    LineAnnotation line(properties());
    // Here a whole coordinate is right, since both pens have even widths: white 2 covers rows 99
    // and 100, black 4 covers rows 98 to 101.
    line.setLine(QLineF(20, 100, 180, 100));
    QPainter painter(&image);
    EXPECT_TRUE(LineAnnotationGraphics::draw(&line, &painter, QSizeF(200, 200)).isEmpty());
    painter.end();

    // The end markers reach to 47.5 and from 152.5, so columns 60 to 140 show the line alone.
    for (int x = 60; x <= 140; x += 10) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(near(at(x, 99), 255, 255, 255));
        EXPECT_TRUE(near(at(x, 100), 255, 255, 255));
        EXPECT_TRUE(near(at(x, 98), 0, 0, 0));
        EXPECT_TRUE(near(at(x, 101), 0, 0, 0));
        EXPECT_EQ(at(x, 96), background);
        EXPECT_EQ(at(x, 103), background);
    }
}

TEST_F(AnnotationGraphicsTest, LineWithOneEndShowsOneMarkerAndNoLabel)
{
    LineAnnotation line(properties());
    line.setText(QStringLiteral("Line A"));
    line.setMeasured(true);
    // With p2 at (0, 0) just one end is placed. Text and measuring are both switched on above, so
    // an empty outline shows that the missing end suppresses the label.
    line.setLine(QLineF(QPointF(100.5, 100.5), QPointF(0, 0)));
    QPainter painter(&image);
    EXPECT_TRUE(LineAnnotationGraphics::draw(&line, &painter, QSizeF(200, 200)).isEmpty());
    painter.end();

    EXPECT_TRUE(near(at(120, 100), 255, 255, 255));
    // Nothing beyond the marker of p1: no line towards (0, 0), no marker there
    // and no label above p1.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (std::abs(x - 100) > 28 || std::abs(y - 100) > 28) {
                // An assertion rather than an expectation stops at the first wrong pixel instead
                // of reporting thousands.
                ASSERT_EQ(at(x, y), background) << x << "," << y;
            }
}

TEST_F(AnnotationGraphicsTest, LabelBoxIsBlendedAboveItsAnchor)
{
    PointAnnotation point(properties());
    point.setPosition(QPointF(100, 150));
    point.setText(QStringLiteral("Point A"));
    QPainter painter(&image);
    const QPolygonF outline = PointAnnotationGraphics::draw(&point, &painter, QSizeF(200, 200));
    painter.end();

    ASSERT_FALSE(outline.isEmpty());
    const QRectF box = outline.boundingRect();
    EXPECT_NEAR(box.center().x(), 100, 0.5);
    // The centre is one text height above the anchor at 150, so the lower edge is half a height
    // above it.
    EXPECT_NEAR(box.bottom(), 150 - box.height() / 2, 0.5);
    // The 3-pixel margin left of the text: rgba(50, 50, 50, 180) over blue.
    const double alpha = 180.0 / 255.0;
    // Red and green are 0 in the background, leaving 50 × 180 / 255 ≈ 35. Blue adds 75 from the
    // background and comes to 110.
    const int grey = int(std::lround(50 * alpha));
    const int blue = int(std::lround(50 * alpha + 255 * (1 - alpha)));
    // The outline is that of the text without its margin, so two pixels to its left lie in the box
    // but clear of the letters.
    const QColor margin = at(int(box.left()) - 2, int(box.center().y()));
    EXPECT_TRUE(near(margin, grey, grey, blue)) << margin.name().toStdString();
    // Below the box, at the anchor, the marker is drawn, not the box.
    EXPECT_TRUE(near(at(100, 150 + 20), 255, 255, 255));
}

// Both angles are in degrees and counter-clockwise, as QLineF::angle() gives them.
struct FoldCase
{
    double lineDegrees;
    double labelDegrees;
};

class LabelFoldTest : public AnnotationGraphicsTest, public ::testing::WithParamInterface<FoldCase>
{
};

TEST_P(LabelFoldTest, SteepLinesFoldTheirLabelIntoPlusMinus45Degrees)
{
    const FoldCase fold = GetParam();
    // fromPolar() starts the line at (0, 0), which would count as an unplaced end; moving its
    // middle to (100, 100) places both.
    QLineF line = QLineF::fromPolar(80, fold.lineDegrees);
    line.translate(QPointF(100, 100) - line.center());
    LineAnnotation annotation(properties());
    annotation.setText(QStringLiteral("Line A"));
    annotation.setLine(line);
    QPainter painter(&image);
    const QPolygonF outline = LineAnnotationGraphics::draw(&annotation, &painter, QSizeF(200, 200));
    painter.end();

    ASSERT_GE(outline.size(), 2);
    // The first two corners of a polygon made from a rectangle are its top left and top right, so
    // this edge runs in the reading direction of the text.
    const double topEdge = QLineF(outline.at(0), outline.at(1)).angle();
    const double expected = std::fmod(fold.labelDegrees + 360.0, 360.0);
    // The remainder takes the short way round the circle, so 359.99 against 0 is a difference of
    // −0.01 and not of almost 360.
    const double difference = std::remainder(topEdge - expected, 360.0);
    EXPECT_NEAR(difference, 0.0, 0.01) << topEdge;
}

// The cases fall on both sides of the fold. 135 could fold to 45 or −45, and the lower bound is
// the one expected.
INSTANTIATE_TEST_SUITE_P(Angles, LabelFoldTest,
                         ::testing::Values(FoldCase{0, 0}, FoldCase{30, 30}, FoldCase{60, -30}, FoldCase{90, 0},
                                           FoldCase{135, -45}, FoldCase{170, -10}, FoldCase{-60, 30}));

// The two flags cover the two reasons for an empty text: a line that is not measured, and a
// picture whose pixel length is not known.
struct MeasurementCase
{
    MeasurementSystem::Type system;
    double millimetres;
    bool measured;
    bool known;
    const char* text;
};

class MeasurementTextTest : public AnnotationGraphicsTest, public ::testing::WithParamInterface<MeasurementCase>
{
};

TEST_P(MeasurementTextTest, ReadsInTheCurrentUnitSystem)
{
    const MeasurementCase c = GetParam();
    MeasurementSystemModel::setSystem(c.system);
    // An empty pixel length leaves the line without a valid length, although its ends are placed
    // and it is measured.
    if (!c.known)
        picture.editProperties()->setPixelLength(Length());
    LineAnnotation line(properties());
    line.setMeasured(c.measured);
    line.setLine(QLineF(10, 10, 10 + c.millimetres, 10));
    EXPECT_EQ(LineAnnotationGraphics::getMeasurement(&line), QString::fromUtf8(c.text));
}

// The first case has the 5 mm floor and the second a tenth of the length. In imperial the floor of
// 5 mm is 0.197 in and reads 0.2, and 254 mm reads 10 ±1, so trailing zeros are dropped.
INSTANTIATE_TEST_SUITE_P(
    Lengths, MeasurementTextTest,
    ::testing::Values(MeasurementCase{MeasurementSystem::Metric, 20, true, true, "20 ±5 mm"},
                      MeasurementCase{MeasurementSystem::Metric, 200, true, true, "200 ±20 mm"},
                      MeasurementCase{MeasurementSystem::Metric, 123.4, true, true, "123 ±12 mm"},
                      MeasurementCase{MeasurementSystem::Imperial, 20, true, true, "0.79 ±0.2 in"},
                      MeasurementCase{MeasurementSystem::Imperial, 200, true, true, "7.87 ±0.79 in"},
                      MeasurementCase{MeasurementSystem::Imperial, 254, true, true, "10 ±1 in"},
                      MeasurementCase{MeasurementSystem::Metric, 20, false, true, ""},
                      MeasurementCase{MeasurementSystem::Metric, 20, true, false, ""}));

TEST_F(AnnotationGraphicsTest, TextAndMeasurementMakeATwoLineLabel)
{
    LineAnnotation line(properties());
    line.setLine(QLineF(40, 150, 160, 150));
    line.setText(QStringLiteral("Line A"));
    // Copied before anything is drawn, so the second label also starts on a plain background.
    QImage copy = image;
    QPainter painter(&image);
    const QRectF oneLine = LineAnnotationGraphics::draw(&line, &painter, QSizeF(200, 200)).boundingRect();
    painter.end();
    line.setMeasured(true);
    QPainter second(&copy);
    const QRectF twoLines = LineAnnotationGraphics::draw(&line, &second, QSizeF(200, 200)).boundingRect();
    second.end();
    // The factor stays below 2 because two lines of text need not be exactly twice as high as one.
    EXPECT_GT(twoLines.height(), oneLine.height() * 1.6);
    // The gap to the line follows the height of the whole label, so it grows with the second line.
    EXPECT_NEAR(twoLines.bottom(), 150 - twoLines.height() / 2, 0.5);
}

TEST_F(AnnotationGraphicsTest, DrawAnnotationsSkipsGenericAndCircleTypes)
{
    Annotation generic(Annotation::Generic, properties());
    Annotation circle(Annotation::Circle, properties());
    generic.setText(QStringLiteral("Annotation A"));
    circle.setText(QStringLiteral("Circle B"));
    // The null entry checks that the list may hold one; the texts would show up if the skipped
    // types were labelled.
    PictureGraphics::drawAnnotations(image, {&generic, &circle, nullptr});
    EXPECT_EQ(changedPixels(), 0);

    PointAnnotation point(properties());
    point.setPosition(QPointF(100.5, 100.5));
    // The point stands between skipped types, so the loop must carry on past the first of them.
    PictureGraphics::drawAnnotations(image, {&generic, &point, &circle});
    EXPECT_TRUE(near(at(120, 100), 255, 255, 255));
}

TEST_F(AnnotationGraphicsTest, ZoomMovesTheDrawingButNotTheMarkerSize)
{
    // Zoom 2 about the top-left corner: the picture point (50.25, 50.25) is shown
    // at (100.5, 100.5) of the target.
    picture.editProperties()->setZoom(2, QPointF(0, 0));
    PointAnnotation point(properties());
    point.setPosition(QPointF(50.25, 50.25));
    QPainter painter(&image);
    PointAnnotationGraphics::draw(&point, &painter, QSizeF(200, 200));
    painter.end();
    EXPECT_TRUE(near(at(120, 100), 255, 255, 255));
    EXPECT_TRUE(near(at(120, 102), 0, 0, 0));
    // A marker enlarged with the zoom would have ticks from 30 to 50 and cover this pixel.
    EXPECT_EQ(at(130, 100), background);
}


/// How the picture is shown on screen while its annotations are exported.
struct ShownView
{
    const char* name;
    double zoom;
    QPointF centre; ///< the relative picture point in the middle of the view
};

// GoogleTest finds this function by the argument's type and prints the name in messages instead of
// the raw bytes.
void PrintTo(const ShownView& view, std::ostream* out)
{
    *out << view.name;
}

class ExportedAnnotationsTest : public AnnotationGraphicsTest, public ::testing::WithParamInterface<ShownView>
{
};

// An export burns the annotations into the picture in the picture's own
// pixels: panning or zooming the picture on screen moves nothing in the
// exported image.
TEST_P(ExportedAnnotationsTest, DrawnInThePicturesOwnPixelsWhateverTheScreenShows)
{
    PointAnnotation point(properties());
    point.setPosition(QPointF(60.5, 140.5));
    point.setText(QStringLiteral("Crack"));
    LineAnnotation line(properties());
    line.setLine(QLineF(30, 50, 170, 80));
    line.setText(QStringLiteral("Gap"));
    line.setMeasured(true);
    const QList<Annotation*> annotations{&point, &line};

    PictureGraphics::drawAnnotations(image, annotations);
    // The copy shares its pixels until the fill below detaches them, so it keeps the first result.
    const QImage unmoved = image;

    image.fill(background);
    picture.editProperties()->setZoomCentre(GetParam().zoom, GetParam().centre);
    // Guards the comparison: if the view had not really changed, equal images would prove nothing.
    // The panned case keeps zoom 1 and passes through its offset.
    ASSERT_TRUE(picture.properties()->zoom() != 1.0 || picture.properties()->offset() != QPointF());
    PictureGraphics::drawAnnotations(image, annotations);
    EXPECT_TRUE(image == unmoved);
    // The marker of the point sits where it was placed.
    EXPECT_TRUE(near(at(80, 140), 255, 255, 255));
}

// The names become part of the test names, which allow only letters and digits here, hence no
// spaces in them.
INSTANTIATE_TEST_SUITE_P(Views, ExportedAnnotationsTest,
                         ::testing::Values(ShownView{"Panned", 1.0, QPointF(0.3, 0.7)},
                                           ShownView{"Zoomed", 3.0, QPointF(0.5, 0.5)},
                                           ShownView{"ZoomedAndPanned", 2.0, QPointF(0.8, 0.2)}),
                         [](const ::testing::TestParamInfo<ShownView>& info) { return std::string(info.param.name); });

} // namespace
