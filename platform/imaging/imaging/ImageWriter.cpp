/*
 * Encodes the image completely in memory and only then hands the bytes to the file writer, so an
 * encoding failure returns before the target file is touched.
 */
#include "imaging/ImageWriter.h"

#include <coretools/WholeFileWriter.h>


#include <cvcodecs/CvCodecs.h>

#include <vector>

namespace korv {

bool ImageWriter::write(const QString& path, const cv::Mat& image, const QString& format, QString* error)
{
    // Callers may pass no `error`; the result is false either way.
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (image.empty() || path.isEmpty())
        return failed(QStringLiteral("no image or no path"));
    std::vector<uchar> bytes;
    try {
        if (!CvCodecs::imencode(format.toStdString(), image, bytes))
            return failed(QStringLiteral("the image cannot be encoded as %1").arg(format));
    } catch (const cv::Exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    // `fromRawData` does not copy, so `bytes` must stay alive and unchanged until the write
    // returns.
    return WholeFileWriter::writeFile(
        path, QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), error);
}

} // namespace korv
