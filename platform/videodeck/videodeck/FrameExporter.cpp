/*
 * Turns times on a timeline of videos into JPEG files. mapTimes first gives each time to a video
 * and makes it relative to that video's start; exportFrames then takes one such group, decodes its
 * frames in rising order and writes each under its name. While writing, it marks in the caller's
 * group which files it created, and abortExportedFrames later deletes by these marks alone. The
 * group passed to the cleanup must therefore be the exported one, not a copy made before the
 * export.
 */
#include "videodeck/FrameExporter.h"

#include <coretools/StagedFiles.h>
#include <coretools/WholeFileWriter.h>

#include <QFileInfo>
#include <QLoggingCategory>

#include <cvcodecs/CvCodecs.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp> // the encoder's parameter numbers only

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace korv {

Q_LOGGING_CATEGORY(videoDeckLog, "videodeck.default")

namespace {

constexpr int JpegQuality = 95;

// A forward gap of more frames than this is crossed by seeking rather than by
// decoding every frame in between.
constexpr double SeekAfterSeconds = 3.0;

// How far past a video's end a time still shows its last frame: rounding of
// the times only.
constexpr double EndToleranceSeconds = 1e-6;

// The tolerance is a share of a frame, not of a second: at 25 frames per second 2.03997 s still
// gives frame 51, while 2.03 s gives 50. The result is not limited to the frames that exist, so
// the end of a 100-frame video gives 100 and the caller has to clamp it.
qint64 frameIndex(const Time& time, double rate)
{
    return static_cast<qint64>(std::floor(time.value(sec) * rate + 1e-3));
}

// An encoder can refuse by its return value or by throwing; both end as false with a text in
// error, which must not be null.
bool writeJpeg(const QString& path, const cv::Mat& image, QString* error)
{
    std::vector<uchar> bytes;
    try {
        if (!CvCodecs::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, JpegQuality})) {
            *error = QStringLiteral("the frame cannot be encoded");
            return false;
        }
    } catch (const cv::Exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    // fromRawData does not copy, so the bytes must outlive the write, as they do here until the
    // function returns.
    return WholeFileWriter::writeFile(
        path, QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), error);
}

// Logs the text, records it in the task information if there is one, and answers false, so that a
// caller can report and leave in one statement.
bool fail(const TaskInfoPtr& info, const QString& text)
{
    qCWarning(videoDeckLog).noquote() << text;
    if (info)
        info->setFailed(text);
    return false;
}

} // namespace

QList<FrameExporter::Video> FrameExporter::mapTimes(const QList<Frame>& frames, const QList<VideoInfo>& videos)
{
    // Every video gets a group at first, even if it stays empty, because the walk below adds up
    // the lengths of all of them to find where each starts.
    QList<Video> groups;
    for (const VideoInfo& info : videos)
        groups.append(Video{info, {}});
    for (const Frame& frame : frames) {
        if (!frame.time.isValid() || frame.time.value(sec) < 0) {
            qCWarning(videoDeckLog) << "Frame" << frame.fileName << "has no valid time, left out";
            continue;
        }
        // Starts again at the first video for each frame, so the request may be in any order.
        double start = 0;
        bool placed = false;
        for (Video& group : groups) {
            if (!group.info.isValid()) {
                group.frames.append(Frame{Time(frame.time.value(sec) - start, sec, true), frame.fileName, false});
                placed = true;
                break;
            }
            const double length = group.info.duration.value(sec);
            const double t = frame.time.value(sec);
            // The end of a video is the start of the next; the last one's
            // end shows its last frame.
            const bool last = &group == &groups.constLast();
            // With videos of 4 and 2 s, 3.99 s stays in the first, while 4 s fails the test there
            // and becomes 0 in the second. 6 s is accepted only because the second is the last.
            if (t < start + length || (last && t <= start + length + EndToleranceSeconds)) {
                group.frames.append(Frame{Time(t - start, sec, true), frame.fileName, false});
                placed = true;
                break;
            }
            start += length;
        }
        if (!placed)
            qCWarning(videoDeckLog) << "Frame" << frame.fileName << "at" << frame.time.value(sec)
                                    << "s lies past the videos' end, left out";
    }
    // remove_if keeps the remaining groups in their order.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const Video& v) { return v.frames.isEmpty(); }),
                 groups.end());
    return groups;
}

bool FrameExporter::exportFrames(Video& video, const QDir& folder, const TaskInfoPtr& info, StagedFiles* staged)
{
    const QString path = video.info.filePath;
    const qint64 total = video.frames.size();
    if (info)
        info->setProgress(0, static_cast<quint64>(total));
    // Comes before the validity check, so an unreadable video with nothing asked of it counts as a
    // success.
    if (total == 0) {
        if (info)
            info->setSucceeded(QString());
        return true;
    }
    if (!video.info.isValid())
        return fail(info, QStringLiteral("Could not read the video %1").arg(path));
    const double rate = video.info.frameRate;

    // Decode in the order of the video, write in the order of the request's
    // indices; each frame is decoded once.
    std::vector<int> order(static_cast<size_t>(total));
    std::iota(order.begin(), order.end(), 0);
    // Compares frame numbers rather than times: times within one frame count as equal and keep the
    // request's order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return frameIndex(video.frames[a].time, rate) < frameIndex(video.frames[b].time, rate);
    });

    try {
        CvVideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
        if (!capture.isOpened())
            return fail(info, QStringLiteral("Could not open the video %1").arg(path));
        qint64 next = 0; // the index of the frame that read() would give
        qint64 decodedIndex = -1;
        cv::Mat image;
        quint64 done = 0;
        for (int i : order) {
            // Leaves without recording an outcome, unlike the failures below.
            if (info && info->isAbortRequested())
                return false;
            Frame& frame = video.frames[i];
            const double seconds = frame.time.value(sec);
            // Checked here too, since a group can be filled without mapTimes. The tolerance is the
            // same, so a time accepted there is not refused here.
            if (seconds < 0 || seconds > video.info.duration.value(sec) + EndToleranceSeconds)
                return fail(info, QStringLiteral("Frame time %1 s lies outside the video %2").arg(seconds).arg(path));
            // The last frame shows up to the video's end.
            const qint64 index = std::min(frameIndex(frame.time, rate), video.info.frameCount - 1);
            // Times that fall on the same frame reuse the decoded image; 3.96 s and 4 s of a 4 s
            // video both give frame 99, which is read once.
            if (index != decodedIndex) {
                // At 25 frames per second the limit is 75 frames: a first request for frame 99
                // seeks, one for frame 51 grabs its way there.
                if (index < next || index - next > static_cast<qint64>(SeekAfterSeconds * rate)) {
                    if (!capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index)))
                        return fail(info, QStringLiteral("Could not seek to frame %1 of %2").arg(index).arg(path));
                    next = index;
                }
                for (; next < index; ++next) {
                    if (!capture.grab())
                        return fail(info, QStringLiteral("Could not read frame %1 of %2").arg(next).arg(path));
                }
                if (!capture.read(image) || image.empty())
                    return fail(info, QStringLiteral("Could not read frame %1 of %2").arg(index).arg(path));
                // The read moved the capture on by one; without this step the next gap would be
                // counted from the wrong frame.
                ++next;
                decodedIndex = index;
            }
            // An empty name equals its own file name part, so it needs a test of its own;
            // "../x.jpg" differs from its part "x.jpg" and is refused.
            if (frame.fileName.isEmpty() || QFileInfo(frame.fileName).fileName() != frame.fileName)
                return fail(info, QStringLiteral("Refused the frame name \"%1\"").arg(frame.fileName));
            const QString target = folder.filePath(frame.fileName);
            // Asked before the write, after which the file is there in any case. exists() follows
            // links, so a link to nothing is found only by the second test.
            const bool existed = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
            QString reason;
            const QString path = staged ? staged->stage(target, &reason)
                                        : StagedFiles::checkTarget(target, &reason) ? target : QString();
            if (path.isEmpty() || !writeJpeg(path, image, &reason))
                return fail(info, QStringLiteral("Could not write the frame %1: %2").arg(target, reason));
            // Once set, the mark stays: if the same group is exported again, the file already
            // exists but still came from this export.
            frame.created = frame.created || (!staged && !existed);
            if (info)
                info->setProgress(++done, static_cast<quint64>(total));
        }
    } catch (const cv::Exception& e) {
        return fail(info, QStringLiteral("Reading the video %1 failed: %2").arg(path, QString::fromUtf8(e.what())));
    }
    if (info)
        info->setSucceeded(QString());
    return true;
}

bool FrameExporter::abortExportedFrames(const QList<Video>& videos, const QDir& folder)
{
    bool removed = true;
    for (const Video& video : videos) {
        for (const Frame& frame : video.frames) {
            if (!frame.created)
                continue;
            const QString path = folder.filePath(frame.fileName);
            // A file that is already gone counts as removed. After a failed removal the loop goes
            // on, so one stuck file does not keep the others.
            if (QFileInfo::exists(path) && !QFile::remove(path)) {
                qCWarning(videoDeckLog) << "Could not remove the exported frame" << path;
                removed = false;
            }
        }
    }
    return removed;
}

} // namespace korv
