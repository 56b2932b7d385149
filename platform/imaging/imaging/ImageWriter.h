#pragma once

#include <imaging/imaging_export.h>

#include <QString>

namespace cv {
class Mat;
}

namespace korv {

/// Writes images to files. `write` takes the file path, the image (one 8-bit
/// grey channel or three BGR channels) and the format as its extension
/// (".png"); it answers whether the whole file was written, whole or not at
/// all (`WholeFileWriter`: an earlier file stays as it was on failure), and
/// gives the reason of a failure in `error` (the system's words for a file
/// that cannot be written).
class IMAGING_EXPORT ImageWriter
{
public:
    static bool write(const QString& path, const cv::Mat& image, const QString& format, QString* error = nullptr);
};

} // namespace korv
