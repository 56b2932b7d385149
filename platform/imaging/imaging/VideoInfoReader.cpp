/*
 * Reads a video's rate, frame count and size through OpenCV and keeps valid results in a
 * process-wide table keyed by path. Direct reads and reads ahead on the video pool share one
 * lookup, which compares the file's present size and modification time with those stored. A mutex
 * guards the table but is not held while a file is being opened. Failed readings are not kept, so
 * the next request tries again.
 */
#include "imaging/VideoInfoReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QThreadPool>

#include <cvcodecs/CvCodecs.h>

#include <cmath>

namespace korv {

Q_LOGGING_CATEGORY(imagingLog, "imaging.default")

namespace {

// Readings of files as they were: a file's size and time of change tell a
// reading that still holds from one of a file since rewritten.
struct Reading
{
    qint64 size = 0;
    QDateTime modified;
    VideoInfo info;
};

constexpr int ReadingsKept = 256;

QMutex& readingsLock()
{
    static QMutex lock;
    return lock;
}

// Callers must hold `readingsLock()` while they use the returned reference, because pool threads
// use the same table.
QHash<QString, Reading>& readings()
{
    static QHash<QString, Reading> kept;
    return kept;
}

/// Opens the file and reads its stream; `quiet` logs nothing when it cannot.
VideoInfo readFile(const QString& path, bool quiet)
{
    VideoInfo info;
    info.filePath = path;
    try {
        CvVideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
        if (capture.isOpened()) {
            const double rate = capture.get(cv::CAP_PROP_FPS);
            const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
            // Both values go into the duration, which in turn decides validity, so a zero,
            // negative or non-finite one leaves `info` with its defaults and the path alone.
            if (std::isfinite(rate) && rate > 0 && std::isfinite(count) && count > 0) {
                info.frameRate = rate;
                info.frameCount = static_cast<qint64>(std::llround(count));
                info.width = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
                info.height = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
                // Uses the rounded count: 45 frames at 30 per second give 1.5 s.
                info.duration = Time(static_cast<double>(info.frameCount) / rate, sec, true);
                return info;
            }
        }
    } catch (const cv::Exception& e) {
        if (!quiet)
            qCWarning(imagingLog) << "Reading video" << path << "failed:" << e.what();
    }
    // Reached after an exception as well, so that case logs two warnings: the cause, then this
    // one.
    if (!quiet)
        qCWarning(imagingLog) << "Could not read video information of" << path;
    return info;
}

/// The file's information, from a reading that still holds, or read now
/// (and kept when it reads).
VideoInfo readKept(const QString& path, bool quiet)
{
    const QFileInfo file(path);
    // Without a regular file there is no size or time to compare, so the table is bypassed.
    if (path.isEmpty() || !file.isFile())
        return readFile(path, quiet);
    // Taken before the file is read: if it changes during the reading, the stored values are the
    // old ones and the next lookup reads it again.
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    {
        const QMutexLocker lock(&readingsLock());
        const auto kept = readings().constFind(path);
        if (kept != readings().cend() && kept->size == size && kept->modified == modified)
            return kept->info;
    }
    const VideoInfo info = readFile(path, quiet);
    if (info.isValid()) {
        const QMutexLocker lock(&readingsLock());
        // A full table is emptied rather than trimmed, which bounds it at 256 entries; the cost is
        // reading files again.
        if (readings().size() >= ReadingsKept)
            readings().clear();
        readings().insert(path, Reading{size, modified, info});
    }
    return info;
}

} // namespace

VideoInfo VideoInfoReader::read(const QString& path)
{
    if (path.isEmpty()) {
        // An empty path gives an invalid result without opening anything or logging.
        VideoInfo info;
        return info;
    }
    return readKept(path, false);
}

void VideoInfoReader::readAhead(const QStringList& paths)
{
    // The list is captured by value because the task can run after this call has returned.
    CvCodecs::videoPool()->start([paths] {
        for (const QString& path : paths) {
            if (!path.isEmpty())
                readKept(path, true);
        }
    });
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
