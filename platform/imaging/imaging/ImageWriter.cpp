#include "imaging/ImageWriter.h"

#include <QFile>

#include <cvcodecs/CvCodecs.h>

#include <vector>

namespace korv {

bool ImageWriter::write(const QString& path, const cv::Mat& image, const QString& format)
{
    if (image.empty() || path.isEmpty())
        return false;
    std::vector<uchar> bytes;
    try {
        if (!CvCodecs::imencode(format.toStdString(), image, bytes))
            return false;
    } catch (const cv::Exception&) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = static_cast<qint64>(bytes.size());
    const bool written = file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

} // namespace korv
