/*
 * Tests the image helpers in two halves. The comparison is run over pairs of images, with captured
 * log output showing when a warning appears and what it says. The camera model is checked against
 * a table of scaled intrinsics, and its undistorted matrix against the one a Python script
 * computes with OpenCV in a separate process. That last test needs the interpreter and script
 * paths compiled in as macros.
 */
#include <imagingfakes/TestHelper.h>

#include <veldratest/LogCapture.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

using korv::CameraSpec;

namespace {

// A new `QImage` has uninitialised pixels, so the fill is what makes two images of one colour
// compare equal.
QImage filled(int width, int height, QRgb color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

struct CompareCase
{
    const char* name;
    QImage lhs;
    QImage rhs;
    bool equal;
};

class Compare : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(Compare, ComparesArgbValuesWarningOnlyOnAPixelDifference)
{
    const CompareCase& c = GetParam();
    veldratest::LogCapture log;
    EXPECT_EQ(TestHelper::imageCompare(c.lhs, c.rhs), c.equal);
    // The swapped call checks that the answer does not depend on which image comes first.
    EXPECT_EQ(TestHelper::imageCompare(c.rhs, c.lhs), c.equal);
    // Covers both calls above. The cases are either equal or rejected for a null image or a size,
    // so none of them may reach the warning in the pixel loop.
    EXPECT_EQ(log.count(QtWarningMsg), 0) << qPrintable(log.texts().join(QLatin1Char('\n')));
}

const QImage oneNull;

// The transposed pair has 6 pixels on each side, so comparing pixel counts instead of both
// dimensions would miss it. The cases with another format use a colour of alpha 0xff because RGB32
// and RGB888 hold no alpha and read back as opaque.
INSTANTIATE_TEST_SUITE_P(
    TestHelper, Compare,
    ::testing::Values(
        CompareCase{"twoNull", QImage(), QImage(), false},
        CompareCase{"nullAgainstItself", oneNull, oneNull, false},
        CompareCase{"nullAgainstAnImage", QImage(), filled(2, 2, 0xff102030), false},
        CompareCase{"widthDiffers", filled(3, 2, 0xff102030), filled(2, 2, 0xff102030), false},
        CompareCase{"heightDiffers", filled(2, 3, 0xff102030), filled(2, 2, 0xff102030), false},
        CompareCase{"transposedSize", filled(2, 3, 0xff102030), filled(3, 2, 0xff102030), false},
        CompareCase{"samePixels", filled(4, 3, 0xff102030), filled(4, 3, 0xff102030), true},
        CompareCase{"otherFormatSameArgb", filled(4, 3, 0xff102030), filled(4, 3, 0xff102030, QImage::Format_RGB32), true},
        CompareCase{"rgb888SameArgb", filled(4, 3, 0xff102030), filled(4, 3, 0xff102030, QImage::Format_RGB888), true},
        CompareCase{"sameImage", filled(1, 1, 0x80ffffff), filled(1, 1, 0x80ffffff), true}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(TestHelper, FirstDifferenceIsFoundColumnByColumnAndNamed)
{
    QImage lhs = filled(2, 2, 0xff000000);
    QImage rhs = lhs.copy();
    // The two changed pixels separate the visiting orders: going down column 0 first meets (0, 1),
    // whereas going row by row would meet (1, 0) first.
    rhs.setPixel(1, 0, 0xffabcdef);
    rhs.setPixel(0, 1, 0xff123456);
    veldratest::LogCapture log;
    EXPECT_FALSE(TestHelper::imageCompare(lhs, rhs));
    const QList<veldratest::LogCapture::Entry> warnings = log.find(QtWarningMsg, QString());
    // Two pixels differ but one warning is expected, as the comparison returns at the first
    // difference.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().text, QStringLiteral("Images differ at x 0 y 1 : ff000000 != ff123456"));

    // Transparency counts: same colour, other alpha.
    EXPECT_FALSE(TestHelper::imageCompare(filled(1, 1, 0x00102030), filled(1, 1, 0xff102030)));
}

struct SpecCase
{
    int width;
    int height;
    double fx;
    double fy;
    double cx;
    double cy;
};

class CameraSpecs : public ::testing::TestWithParam<SpecCase>
{
};

// The pixels of the image are never filled, since the model depends on its width and height alone.
TEST_P(CameraSpecs, XactiScaledByWidthWithTheTestLensDistance)
{
    const SpecCase& c = GetParam();
    const CameraSpec camera = TestHelper::cameraSpec(QImage(c.width, c.height, QImage::Format_RGB32));
    EXPECT_EQ(camera.type(), korv::CameraType::Xacti);
    EXPECT_DOUBLE_EQ(camera.K()(0, 0), c.fx);
    EXPECT_DOUBLE_EQ(camera.K()(1, 1), c.fy);
    EXPECT_DOUBLE_EQ(camera.K()(0, 2), c.cx);
    EXPECT_DOUBLE_EQ(camera.K()(1, 2), c.cy);
    // The distortion coefficients are the same for each size in the table; only the intrinsics
    // scale with the width.
    EXPECT_EQ(camera.D(), cv::Vec4d(0.05271610538923452, 0.0236137938627677, -0.01594051300765582, 0.0029765992542867747));
    EXPECT_EQ(camera.lensToFocalPointDistanceMeters(), 2.0);
    EXPECT_EQ(camera.resolutionFactor(), 2.304);
}

// The 960 row has scale 1 and so shows the base values; the others are its double and its half,
// for example 433.7711181640625 * 2 = 867.542236328125.
INSTANTIATE_TEST_SUITE_P(
    TestHelper, CameraSpecs,
    ::testing::Values(SpecCase{960, 540, 433.7711181640625, 433.75836181640625, 497.23614501953125, 277.01373291015625},
                      SpecCase{1920, 1080, 867.542236328125, 867.5167236328125, 994.4722900390625, 554.0274658203125},
                      SpecCase{480, 270, 216.88555908203125, 216.87918090820312, 248.61807250976562, 138.50686645507812}));

/// P as OpenCV's Python binding computes it for the given K, D and size.
bool pythonP(const QList<double>& kd, int width, int height, cv::Matx33d* P, QString* error)
{
    // The script gets its arguments by position: the values of `kd` in the order given, then width
    // and height.
    QStringList arguments{QStringLiteral(IMAGINGFAKES_FISHEYE_SCRIPT)};
    // Seventeen significant digits carry a double through text unchanged. The default of six would
    // lose more than the tolerance of the final comparison allows.
    for (double v : kd)
        arguments << QString::number(v, 'g', 17);
    arguments << QString::number(width) << QString::number(height);
    QProcess python;
    python.start(QStringLiteral(IMAGINGFAKES_CV2_PYTHON), arguments);
    // The wait also fails when Python cannot be started or takes longer than 60 seconds; the error
    // text is then whatever reached standard error, possibly nothing.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return false;
    }
    // Skipping empty parts drops the piece after the final newline, which would otherwise count as
    // a tenth line.
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() != 9) {
        *error = QStringLiteral("expected nine numbers, got: ") + lines.join(QLatin1Char(' '));
        return false;
    }
    for (int i = 0; i < 9; ++i)
        P->val[i] = lines.at(i).toDouble();
    return true;
}

TEST(TestHelper, UndistortedMatrixIsWhatOpenCvPythonGivesFor1920)
{
    ASSERT_STRNE(IMAGINGFAKES_CV2_PYTHON, "") << "no Python with cv2 (install python3-opencv)";
    const CameraSpec camera = TestHelper::cameraSpec(QImage(1920, 1080, QImage::Format_RGB32));
    // The numbers given to Python are the table's, not read back from the camera model under test.
    cv::Matx33d expected;
    QString error;
    ASSERT_TRUE(pythonP({867.542236328125, 867.5167236328125, 994.4722900390625, 554.0274658203125,
                         0.05271610538923452, 0.0236137938627677, -0.01594051300765582, 0.0029765992542867747},
                        1920, 1080, &expected, &error))
        << qPrintable(error);
    // The tolerance is absolute near zero and relative for large entries: 1e-9 where 0 is
    // expected, about 1e-6 where 999 is.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(camera.P().val[i], expected.val[i], 1e-9 * (1.0 + std::abs(expected.val[i]))) << "entry " << i;
    // Rules out agreement on a degenerate matrix, since two all-zero results would pass the loop
    // above.
    EXPECT_GT(camera.P()(0, 0), 0.0);
}

} // namespace
