#include "imaging/VideoInfoReader.h"

#include <QLoggingCategory>

#include <cvcodecs/CvCodecs.h>

#include <cmath>

namespace korv {

Q_LOGGING_CATEGORY(imagingLog, "imaging.default")

VideoInfo VideoInfoReader::read(const QString& path)
{
    VideoInfo info;
    info.filePath = path;
    if (path.isEmpty())
        return info;
    try {
        CvVideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
        if (capture.isOpened()) {
            const double rate = capture.get(cv::CAP_PROP_FPS);
            const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
            if (std::isfinite(rate) && rate > 0 && std::isfinite(count) && count > 0) {
                info.frameRate = rate;
                info.frameCount = static_cast<qint64>(std::llround(count));
                info.width = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
                info.height = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
                info.duration = Time(static_cast<double>(info.frameCount) / rate, sec, true);
                return info;
            }
        }
    } catch (const cv::Exception& e) {
        qCWarning(imagingLog) << "Reading video" << path << "failed:" << e.what();
    }
    qCWarning(imagingLog) << "Could not read video information of" << path;
    return info;
}

QList<VideoInfo> VideoInfoReader::read(const QStringList& paths)
{
    QList<VideoInfo> infos;
    infos.reserve(paths.size());
    for (const QString& path : paths)
        infos.append(read(path));
    return infos;
}

} // namespace korv
