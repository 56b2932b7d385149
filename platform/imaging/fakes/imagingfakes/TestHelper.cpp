/*
 * Supplies image tests with a camera model sized to an image and a pixel comparison that logs
 * where two images first differ.
 */
#include "imagingfakes/TestHelper.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcImagingFakes, "imagingfakes.default")
} // namespace

korv::CameraSpec TestHelper::cameraSpec(const QImage& image)
{
    // Only the width sets the scale: 1920 pixels give 2.0, so the first focal length becomes about
    // 867.54. The height enters just the image size passed on.
    const double s = double(image.width()) / 960.0;
    return korv::CameraSpec(korv::CameraType::Xacti, s * 433.7711181640625, s * 433.75836181640625,
                            s * 497.23614501953125, s * 277.01373291015625,
                            cv::Vec4d(0.05271610538923452, 0.0236137938627677, -0.01594051300765582,
                                      0.0029765992542867747),
                            2.0, cv::Size_<double>(image.width(), image.height()), 2.304);
}

bool TestHelper::imageCompare(const QImage& lhs, const QImage& rhs)
{
    // Two null images are both 0 by 0, so without this check they would pass the size test, skip
    // the loops and count as equal.
    if (lhs.isNull() || rhs.isNull())
        return false;
    if (lhs.height() != rhs.height() || lhs.width() != rhs.width())
        return false;
    for (int x = 0; x < lhs.width(); ++x) {
        for (int y = 0; y < lhs.height(); ++y) {
            const QRgb left = lhs.pixel(x, y);
            const QRgb right = rhs.pixel(x, y);
            if (left != right) {
                qCWarning(lcImagingFakes).noquote()
                    << "Images differ at x" << x << "y" << y << ":" << QString::number(left, 16) << "!="
                    << QString::number(right, 16);
                return false;
            }
        }
    }
    return true;
}
