/*
 * Builds fisheye camera models and turns a distance into the scene width that one pixel covers. A
 * lookup by type goes through the database, which passes the image size on to the Xacti builder;
 * that builder scales a fixed calibration and calls the full constructor, which derives P. Nothing
 * is cached, so a repeated lookup computes P again.
 */
#include "CameraSpec.h"

#include "DroneSpecLog_p.h"

#include <opencv2/calib3d.hpp>

namespace korv {

Q_LOGGING_CATEGORY(droneSpecLog, "dronespec.default")

CameraSpec::CameraSpec(CameraType type) : m_type(type) {}

CameraSpec::CameraSpec(CameraType type, double fx, double fy, double cx, double cy, const cv::Vec4d& D,
                       double lensToFocalPointDistanceMeters, cv::Size_<double> imageSize, double resolutionFactor)
    : m_type(type),
      m_D(D),
      m_K(fx, 0.0, cx, 0.0, fy, cy, 0.0, 0.0, 1.0),
      m_resolutionFactor(resolutionFactor),
      m_lensToFocalPointDistanceMeters(lensToFocalPointDistanceMeters)
{
    const cv::Size pixels(imageSize); // rounded to the nearest whole pixels
    cv::Mat P;
    // Reads m_K and m_D, so both must already be set by the initialiser list.
    cv::fisheye::estimateNewCameraMatrixForUndistortRectify(m_K, m_D, pixels, cv::noArray(), P, 0.0,
                                                            cv::Size(0, 0), 1.0);
    m_P = cv::Matx33d(P);
}

Length CameraSpec::resolutionPerPx(const Length& distance, const QSize& imageSize) const
{
    // Guards the division below; a default-constructed QSize has width -1 and also ends here.
    if (imageSize.width() <= 0)
        return Length(0.0, distance.unit(), false);
    return Length(m_resolutionFactor * distance.value() / imageSize.width(), distance.unit(), distance.isValid());
}

CameraSpec CameraSpecDatabase::get(CameraType type, const QSize& imageSize)
{
    if (type == CameraType::Xacti)
        return xactiCamera(imageSize);
    qCWarning(droneSpecLog) << "Could not find camera:" << int(type);
    return CameraSpec(CameraType::Unknown);
}

CameraSpec CameraSpecDatabase::xactiCamera(const QSize& imageSize)
{
    // Dividing by 960.0 keeps the fraction: width 480 gives 0.5, where integer division would give
    // 0.
    const double s = imageSize.width() / 960.0;
    return CameraSpec(CameraType::Xacti, 433.7711181640625 * s, 433.75836181640625 * s, 497.23614501953125 * s,
                      277.01373291015625 * s,
                      cv::Vec4d(0.05271610538923452, 0.0236137938627677, -0.01594051300765582, 0.0029765992542867747),
                      0.02123, cv::Size_<double>(imageSize.width(), imageSize.height()), 2.304);
}

} // namespace korv
