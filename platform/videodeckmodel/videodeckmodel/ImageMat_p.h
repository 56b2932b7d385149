#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace korv {

/// The pixels of an RGB888 or RGBX8888 picture as an OpenCV matrix of three
/// or four channels (shared, not copied).
inline cv::Mat matOf(QImage& image)
{
    const int type = image.format() == QImage::Format_RGBX8888 ? CV_8UC4 : CV_8UC3;
    return cv::Mat(image.height(), image.width(), type, image.bits(), static_cast<size_t>(image.bytesPerLine()));
}

} // namespace korv
