#pragma once

#include <QString>
#include <QStringList>

namespace korv::testing {

/// Videos made by ffmpeg for the tests, and the outside tools' view of them.
class VideoFixture
{
public:
    /// Makes an H.264 MP4 of ffmpeg's "testsrc" pattern, whose frames carry a
    /// drawn frame counter (no font involved), at `fps` frames per second,
    /// the hue turned by 37 degrees from one frame to the next (neighbouring
    /// frames differ all over, not only in the counter),
    /// its index at the front of the file (a truncated copy still opens).
    static bool makeCounterVideo(const QString& path, double seconds, int fps, int width = 1920, int height = 1080,
                                 QString* error = nullptr);
    /// Makes an H.264 MP4 (lossless) of grey frames, all alike, each a
    /// horizontal ramp: column x has the grey value 255 × x / (width − 1), so
    /// a width of 256 gives column x the value x (as a thermal video holds).
    static bool makeRampVideo(const QString& path, double seconds, int fps, int width, int height,
                              QString* error = nullptr);
    /// ffprobe's duration of the file's container, in seconds; -1 on failure.
    static double probeDuration(const QString& path);
    /// ffmpeg's own frame at `seconds` of the video (accurate seek), as PNG.
    static bool frameAt(const QString& video, double seconds, const QString& png, QString* error = nullptr);
    /// ImageMagick's PSNR (dB) between two images of the same size; 1000 for
    /// equal images, -1 when compare failed.
    static double psnr(const QString& a, const QString& b);
    /// ImageMagick's "format widthxheight" of an image, such as "JPEG 1920x1080".
    static QString identify(const QString& path);
    /// Copies the first `bytes` of a file into another (a truncated file).
    static bool truncatedCopy(const QString& from, const QString& to, qint64 bytes);

    static QString ffmpeg();
    /// Runs a program; answers its standard output, or an empty array with
    /// the error set when it fails.
    static QByteArray run(const QString& program, const QStringList& arguments, QString* error = nullptr);
};

} // namespace korv::testing
