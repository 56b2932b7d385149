/*
 * Checks the camera models against fixed calibration numbers, against OpenCV's Python binding and
 * against OpenCV's own point functions. The first tests cover the zero model, scaling with the
 * width, the warning for unknown types, pixel resolution, copying and the rounding of the image
 * size. The later ones test P: one runs a Python script in a child process and compares its nine
 * numbers, the other sends points through distortion and back. The parameterised tests share one
 * case type that holds a size and its expected scale.
 */
#include <dronespec/CameraSpec.h>

#include <veldratest/LogCapture.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <opencv2/calib3d.hpp>

#include <cmath>
#include <vector>

using namespace korv;

namespace {

// The calibration at 960 pixels wide, repeated here so that a changed number in the library fails
// the tests instead of changing both sides.
const double kFx = 433.7711181640625;
const double kFy = 433.75836181640625;
const double kCx = 497.23614501953125;
const double kCy = 277.01373291015625;

void expectZero(const cv::Matx33d& m)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.val[i], 0.0) << "entry " << i;
}

// Giving a type alone does not look up its calibration: the type is kept, while the numbers stay
// at their defaults.
TEST(CameraSpecTest, TypeOnlyHasZeroNumbers)
{
    const CameraSpec camera(CameraType::Xacti);
    EXPECT_EQ(camera.type(), CameraType::Xacti);
    expectZero(camera.K());
    expectZero(camera.P());
    EXPECT_EQ(camera.D(), cv::Vec4d(0, 0, 0, 0));
    EXPECT_EQ(camera.resolutionFactor(), 0.0);
    EXPECT_EQ(camera.lensToFocalPointDistanceMeters(), 0.0);
}

// The scale is written out as the expected width / 960, not computed, so the tests do not repeat
// the library's formula.
struct XactiCase
{
    int width;
    int height;
    double scale;
};

class XactiCameraTest : public ::testing::TestWithParam<XactiCase>
{
};

TEST_P(XactiCameraTest, IntrinsicsScaleWithTheWidth)
{
    const XactiCase c = GetParam();
    const CameraSpec camera = CameraSpecDatabase::xactiCamera(QSize(c.width, c.height));
    EXPECT_EQ(camera.type(), CameraType::Xacti);
    const cv::Matx33d expected(kFx * c.scale, 0, kCx * c.scale, 0, kFy * c.scale, kCy * c.scale, 0, 0, 1);
    // Exact equality holds because 1, 2 and 0.5 are exact doubles, so both sides form the same
    // products.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(camera.K().val[i], expected.val[i]) << "entry " << i;
    EXPECT_EQ(camera.D(), cv::Vec4d(0.05271610538923452, 0.0236137938627677, -0.01594051300765582,
                                  0.0029765992542867747));
    EXPECT_EQ(camera.lensToFocalPointDistanceMeters(), 0.02123);
    EXPECT_EQ(camera.resolutionFactor(), 2.304);
    // Just a plausibility check; the values of P are compared in the FisheyeCheckTest cases.
    EXPECT_GT(camera.P()(0, 0), 0.0);
    EXPECT_EQ(camera.P()(2, 2), 1.0);

    // get() of Xacti is the same camera.
    const CameraSpec viaGet = CameraSpecDatabase::get(CameraType::Xacti, QSize(c.width, c.height));
    EXPECT_EQ(viaGet.K(), camera.K());
    EXPECT_EQ(viaGet.P(), camera.P());
}

// The last case has twice the width but the base height: cy must still double, to
// 554.0274658203125, which shows that the height does not scale it.
INSTANTIATE_TEST_SUITE_P(Sizes, XactiCameraTest,
                         ::testing::Values(XactiCase{960, 540, 1.0}, XactiCase{1920, 1080, 2.0},
                                           XactiCase{480, 270, 0.5}, XactiCase{1920, 540, 2.0}));

TEST(CameraSpecTest, XactiAt960And1920)
{
    const CameraSpec small = CameraSpecDatabase::xactiCamera(QSize(960, 540));
    EXPECT_EQ(small.K()(0, 0), 433.7711181640625);
    EXPECT_EQ(small.K()(0, 2), 497.23614501953125);
    const CameraSpec large = CameraSpecDatabase::xactiCamera(QSize(1920, 1080));
    // Doubling changes just the exponent of a double, so no tolerance is needed.
    EXPECT_EQ(large.K()(0, 0), 2 * 433.7711181640625);
    EXPECT_EQ(large.K()(1, 1), 2 * 433.75836181640625);
    EXPECT_EQ(large.K()(0, 2), 2 * 497.23614501953125);
    EXPECT_EQ(large.K()(1, 2), 2 * 277.01373291015625);
}

TEST(CameraSpecTest, UnknownCameraWarnsAndIsZero)
{
    // Must exist before the lookup below, which logs the warning as it runs.
    veldratest::LogCapture log;
    const CameraSpec camera = CameraSpecDatabase::get(CameraType::Unknown, QSize(1920, 1080));
    EXPECT_EQ(camera.type(), CameraType::Unknown);
    expectZero(camera.K());
    expectZero(camera.P());
    EXPECT_EQ(camera.D(), cv::Vec4d(0, 0, 0, 0));
    const auto warnings = log.find(QtWarningMsg, QStringLiteral("Could not find camera:"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().category, QStringLiteral("dronespec.default"));
    EXPECT_EQ(warnings.first().text, QStringLiteral("Could not find camera: 0"));

    // 5 names no enumerator, but an enum class has int as its fixed underlying type, so the
    // conversion is well defined. The lookup takes the same path as for Unknown and logs the
    // number it was given.
    const CameraSpec other = CameraSpecDatabase::get(CameraType(5), QSize(960, 540));
    EXPECT_EQ(other.type(), CameraType::Unknown);
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Could not find camera: 5")).size(), 1);
}

struct ResolutionCase
{
    double distance;
    const Unit<LengthDimension>* unit;
    int width;
    double expected;
};

TEST(CameraSpecTest, ResolutionPerPixel)
{
    const CameraSpec camera = CameraSpecDatabase::xactiCamera(QSize(1920, 1080));
    // The expected values are 0.0024, 2.4 and 0.0048: the result stays in the unit of the
    // distance, and half the width doubles what a pixel covers.
    const ResolutionCase cases[] = {
        {2.0, m, 1920, 2.304 * 2.0 / 1920},
        {2000.0, mm, 1920, 2.304 * 2000.0 / 1920},
        {2.0, m, 960, 2.304 * 2.0 / 960},
    };
    for (const ResolutionCase& c : cases) {
        const Length px = camera.resolutionPerPx(Length(c.distance, c.unit, true), QSize(c.width, 1080));
        EXPECT_EQ(px.unit(), c.unit);
        EXPECT_TRUE(px.isValid());
        EXPECT_DOUBLE_EQ(px.value(), c.expected);
    }
    EXPECT_NEAR(camera.resolutionPerPx(Length(2.0, m, true), QSize(1920, 1080)).value(m), 0.0024, 1e-15);

    // Validity is carried over from the distance, whatever the width.
    EXPECT_FALSE(camera.resolutionPerPx(Length(2.0, m, false), QSize(1920, 1080)).isValid());
    // Without the guard for the width this would divide by zero; the result is an invalid 0
    // instead.
    const Length noWidth = camera.resolutionPerPx(Length(2.0, m, true), QSize(0, 1080));
    EXPECT_FALSE(noWidth.isValid());
    EXPECT_EQ(noWidth.value(), 0.0);
}

TEST(CameraSpecTest, CopiesAndMovesKeepEveryNumber)
{
    const CameraSpec source = CameraSpecDatabase::xactiCamera(QSize(1920, 1080));
    CameraSpec copy(source);
    CameraSpec assigned;
    // Assign from the copy before it is moved from on the next line; the source stays untouched as
    // the reference for both.
    assigned = copy;
    CameraSpec moved(std::move(copy));
    for (const CameraSpec* camera : {&assigned, &moved}) {
        EXPECT_EQ(camera->type(), source.type());
        EXPECT_EQ(camera->K(), source.K());
        EXPECT_EQ(camera->P(), source.P());
        EXPECT_EQ(camera->D(), source.D());
        EXPECT_EQ(camera->resolutionFactor(), source.resolutionFactor());
        EXPECT_EQ(camera->lensToFocalPointDistanceMeters(), source.lensToFocalPointDistanceMeters());
    }
}

// 959.6 × 540.4 rounds to 960 × 540, where cutting off the fraction would give 959. K and D are
// equal in both cameras, so P can differ through the size alone.
TEST(CameraSpecTest, FractionalImageSizeIsRoundedForP)
{
    const cv::Vec4d D(0.05271610538923452, 0.0236137938627677, -0.01594051300765582, 0.0029765992542867747);
    const CameraSpec fractional(CameraType::Xacti, kFx, kFy, kCx, kCy, D, 0.02123,
                                cv::Size_<double>(959.6, 540.4), 2.304);
    const CameraSpec whole(CameraType::Xacti, kFx, kFy, kCx, kCy, D, 0.02123, cv::Size_<double>(960, 540), 2.304);
    EXPECT_EQ(fractional.P(), whole.P());
}

// P computed by OpenCV's Python binding for the same K, D and size.
cv::Matx33d pythonP(const CameraSpec& camera, int width, int height, QString* error)
{
    QStringList arguments{QStringLiteral(DRONESPEC_FISHEYE_SCRIPT)};
    // The script takes its arguments by position: fx, fy, cx, cy, k1 to k4, then width and height.
    // Seventeen significant digits bring a double back unchanged, so Python starts from the same
    // inputs.
    for (double v : {camera.K()(0, 0), camera.K()(1, 1), camera.K()(0, 2), camera.K()(1, 2), camera.D()[0], camera.D()[1],
                     camera.D()[2], camera.D()[3]})
        arguments << QString::number(v, 'g', 17);
    arguments << QString::number(width) << QString::number(height);
    QProcess python;
    python.start(QStringLiteral(DRONESPEC_CV2_PYTHON), arguments);
    cv::Matx33d P = cv::Matx33d::zeros();
    // waitForFinished also returns false when the process could not start or needs more than 60
    // seconds.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return P;
    }
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One number per line is expected; checking the count first keeps the indexing below within
    // the list.
    if (lines.size() != 9) {
        *error = QStringLiteral("expected nine numbers, got: ") + lines.join(QLatin1Char(' '));
        return P;
    }
    for (int i = 0; i < 9; ++i)
        P.val[i] = lines.at(i).toDouble();
    return P;
}

// A fixture of its own, so these checks run with their own list of sizes; they do not use the
// scale of the case.
class FisheyeCheckTest : public ::testing::TestWithParam<XactiCase>
{
};

TEST_P(FisheyeCheckTest, PEqualsWhatOpenCvPythonComputes)
{
    ASSERT_STRNE(DRONESPEC_CV2_PYTHON, "") << "no Python with cv2 (install python3-opencv)";
    const XactiCase c = GetParam();
    const CameraSpec camera = CameraSpecDatabase::xactiCamera(QSize(c.width, c.height));
    QString error;
    const cv::Matx33d expected = pythonP(camera, c.width, c.height, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The tolerance is absolute near 0 and relative for large entries: an entry of 500 may differ
    // by about 5e-7.
    for (int i = 0; i < 9; ++i) {
        // The same library does the same arithmetic: equal to a few ulps.
        EXPECT_NEAR(camera.P().val[i], expected.val[i], 1e-9 * (1.0 + std::abs(expected.val[i])))
            << "entry " << i;
    }
    EXPECT_EQ(camera.P()(0, 1), 0.0);
    EXPECT_EQ(camera.P()(1, 0), 0.0);
    EXPECT_EQ(camera.P()(2, 2), 1.0);
}

// A round trip: pixels of the undistorted image become rays, are distorted with K and D, and must
// return to the same pixels when undistorted with P.
TEST_P(FisheyeCheckTest, UndistortingWithPLandsOnThePinholeProjection)
{
    const XactiCase c = GetParam();
    const CameraSpec camera = CameraSpecDatabase::xactiCamera(QSize(c.width, c.height));
    const cv::Matx33d P = camera.P();

    // Pinhole image points through P over most of the undistorted image, their
    // rays, then the fisheye image points of those rays through K and D.
    std::vector<cv::Point2d> pinhole;
    std::vector<cv::Point2d> rays;
    // Nine steps each way give 81 points from 10 to 90 percent of the image; at 960 × 540 the
    // first is (96, 54).
    for (int i = 1; i < 10; ++i) {
        for (int j = 1; j < 10; ++j) {
            const cv::Point2d p(c.width * i / 10.0, c.height * j / 10.0);
            pinhole.push_back(p);
            // Inverts the pinhole projection without a skew term, which fits because P(0, 1) is 0.
            // distortPoints expects such normalised coordinates, not pixels.
            rays.emplace_back((p.x - P(0, 2)) / P(0, 0), (p.y - P(1, 2)) / P(1, 1));
        }
    }
    std::vector<cv::Point2d> distorted;
    cv::fisheye::distortPoints(rays, distorted, camera.K(), camera.D());
    std::vector<cv::Point2d> undistorted;
    // Passing P makes the result pixels; without it the call would return normalised coordinates.
    // The empty array stands for no rotation.
    cv::fisheye::undistortPoints(distorted, undistorted, camera.K(), camera.D(), cv::noArray(), P);
    // The loop below indexes both vectors together, so a difference in size has to stop the test
    // here.
    ASSERT_EQ(undistorted.size(), pinhole.size());
    for (size_t k = 0; k < pinhole.size(); ++k) {
        // A thousandth of a pixel leaves room for undistortPoints, which finds the angle of a ray
        // by iteration.
        EXPECT_NEAR(undistorted[k].x, pinhole[k].x, 1e-3) << k;
        EXPECT_NEAR(undistorted[k].y, pinhole[k].y, 1e-3) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FisheyeCheckTest,
                         ::testing::Values(XactiCase{960, 540, 1.0}, XactiCase{1920, 1080, 2.0}));

} // namespace
