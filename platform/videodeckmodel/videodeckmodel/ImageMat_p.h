#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace korv {

/// The pixels of an RGB888 picture as an OpenCV matrix (shared, not copied).
inline cv::Mat matOf(QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC3, image.bits(), static_cast<size_t>(image.bytesPerLine()));
}

} // namespace korv
