#pragma once

#include <imaging/imaging_export.h>

#include <QString>

namespace cv {
class Mat;
}

namespace korv {

/// Writes images to files. `write` takes the file path, the image (one 8-bit
/// grey channel or three BGR channels) and the format as its extension
/// (".png"); it answers whether the whole file was written. A file that could
/// not be written completely is removed.
class IMAGING_EXPORT ImageWriter
{
public:
    static bool write(const QString& path, const cv::Mat& image, const QString& format);
};

} // namespace korv
