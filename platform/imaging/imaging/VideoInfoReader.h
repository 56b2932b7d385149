#pragma once

#include <imaging/imaging_export.h>

#include <units/Time.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace korv {

/// What a video file holds, as its container and first video stream tell.
struct IMAGING_EXPORT VideoInfo
{
    QString filePath;
    /// The frame count divided by the frame rate; invalid when the file could
    /// not be read.
    Time duration;
    double frameRate = 0;
    qint64 frameCount = 0;
    int width = 0;
    int height = 0;

    bool isValid() const { return duration.isValid(); }
};

/// Reads the length, rate and size of video files (OpenCV's FFmpeg reader).
class IMAGING_EXPORT VideoInfoReader
{
public:
    VideoInfoReader() = delete;

    /// One entry per path, in the given order. A file that cannot be opened,
    /// or whose stream gives no frame rate or frame count, has an invalid
    /// duration and zero for every number; a warning is logged.
    static QList<VideoInfo> read(const QStringList& paths);
    static VideoInfo read(const QString& path);
    /// Reads the files on the threads of blocking video work
    /// (`CvCodecs::videoPool`), quietly, and keeps what reads: a later `read`
    /// of a file that has not changed since (its size and time of change)
    /// answers at once.
    static void readAhead(const QStringList& paths);
};

} // namespace korv
