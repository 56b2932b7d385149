#pragma once

#include <dronespec/CameraType.h>
#include <dronespec/dronespec_export.h>

#include <units/Length.h>

#include <QSize>

#include <opencv2/core.hpp>

namespace korv {

/// The fisheye model of a camera at one image size.
///
/// - `K`: the intrinsic matrix, rows (fx, 0, cx), (0, fy, cy), (0, 0, 1).
/// - `D`: the fisheye distortion coefficients k1 to k4 (OpenCV's fisheye
///   model).
/// - `P`: the camera matrix of the undistorted image, from OpenCV's
///   `cv::fisheye::estimateNewCameraMatrixForUndistortRectify` with K, D, the
///   image size rounded to whole pixels, no rectification, balance 0, new
///   size (0, 0) (the input size) and field-of-view scale 1.
/// - `resolutionFactor`: the scene width the whole image covers per unit of
///   distance.
/// - `lensToFocalPointDistanceMeters`: from the front of the lens to the
///   focal point.
class DRONESPEC_EXPORT CameraSpec
{
public:
    /// A camera of the given type whose numbers are all 0 (K and P are zero
    /// matrices).
    explicit CameraSpec(CameraType type = CameraType::Unknown);
    /// The full model; P is computed here.
    CameraSpec(CameraType type, double fx, double fy, double cx, double cy, const cv::Vec4d& D,
               double lensToFocalPointDistanceMeters, cv::Size_<double> imageSize, double resolutionFactor);

    CameraType type() const { return m_type; }
    const cv::Vec4d& D() const { return m_D; }
    const cv::Matx33d& K() const { return m_K; }
    const cv::Matx33d& P() const { return m_P; }
    double resolutionFactor() const { return m_resolutionFactor; }
    double lensToFocalPointDistanceMeters() const { return m_lensToFocalPointDistanceMeters; }

    /// The scene width one pixel covers at `distance`: resolutionFactor ×
    /// distance / image width, in the distance's unit and with its validity.
    /// The main camera at 2 m on a 1920-pixel-wide image gives 0.0024 m. An
    /// image without width gives an invalid length of 0.
    Length resolutionPerPx(const Length& distance, const QSize& imageSize) const;

private:
    CameraType m_type = CameraType::Unknown;
    cv::Vec4d m_D = cv::Vec4d::all(0.0);
    cv::Matx33d m_K = cv::Matx33d::zeros();
    cv::Matx33d m_P = cv::Matx33d::zeros();
    double m_resolutionFactor = 0.0;
    double m_lensToFocalPointDistanceMeters = 0.0;
};

/// The camera models of the main cameras, built on demand as values.
class DRONESPEC_EXPORT CameraSpecDatabase
{
public:
    CameraSpecDatabase() = delete;

    /// `xactiCamera(imageSize)` for `Xacti`. Any other type logs the warning
    /// "Could not find camera:" with the type number (category
    /// "dronespec.default") and gives a camera of type `Unknown` whose numbers
    /// are all 0.
    static CameraSpec get(CameraType type, const QSize& imageSize);

    /// The Xacti main camera for an image of width W and height H. Its
    /// calibration was made at 960 pixels wide, so fx, fy, cx and cy scale
    /// with s = W / 960 alone; the height enters only through the image size
    /// that P is computed for:
    ///
    /// | value | amount |
    /// |---|---|
    /// | fx | 433.7711181640625 × s |
    /// | fy | 433.75836181640625 × s |
    /// | cx | 497.23614501953125 × s |
    /// | cy | 277.01373291015625 × s |
    /// | D  | (0.05271610538923452, 0.0236137938627677, -0.01594051300765582, 0.0029765992542867747) |
    /// | lens to focal point | 0.02123 m |
    /// | resolution factor | 2.304 |
    static CameraSpec xactiCamera(const QSize& imageSize);
};

} // namespace korv
