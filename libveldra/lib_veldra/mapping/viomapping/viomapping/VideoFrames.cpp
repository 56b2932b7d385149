/*
 * Turns a flight's videos and recorded data into grey images with a matching frame list. Frame
 * times come from a log file or from the robot model, and get a camera tilt where servo samples
 * exist. extractVideoFrames takes the resulting MaskedFrames, cuts them to the wanted window and
 * decodes the videos in order. Images and frames are paired by position alone, not by the videos'
 * own time stamps, so the frames must ascend in time. The functions that fill lists append to them
 * and do not clear them first.
 */
#include "viomapping/IMappingEngine.h"

#include "viomapping/Logging_p.h"

#include <coretools/FilesUtils.h>
#include <imaging/ImageWriter.h>
#include <logreader/LogFile.h>
#include <robot/Robot.h>
#include <tasks/TaskInfo.h>

#include <cvcodecs/CvCodecs.h>

#include <QDebug>
#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace korv {

namespace {

const LogVariable* nonEmptyVariable(const LogFile* file, const char* group, const char* variable)
{
    const LogVariable* v = file->findVariableByName(QLatin1String(group), QLatin1String(variable));
    return v && v->samplesCount() > 0 ? v : nullptr;
}

// A time of 0 counts as not given, just like an invalid one.
bool givenTime(const Time& t) { return t.isValid() && std::fabs(t.value()) >= 1e-9; }

// The exposure in force at t: the value of the last sample at or before it.
Time exposureAt(const TimeData<TimeStampedData<Time>>* exposure, const Time& t)
{
    if (!exposure || exposure->isEmpty() || exposure->first().timeStamp() > t)
        return Time();
    if (t > exposure->last().timeStamp())
        return exposure->last().value();
    return exposure->at(exposure->bracket(t).first).value();
}

// Asks the capture for upright frames. OpenCV 4.6 reads a stream's display
// matrix with the wrong sign, so its automatic orientation gives a video that
// is shown a quarter turn one way a quarter turn the other way: upside down
// against what ffmpeg and players show. With that version the frames are read
// as stored and the returned turn (a cv::RotateFlags, or -1 for none) is
// applied by the caller; there the orientation property holds the display
// matrix's counter-clockwise angle.
int uprightFrames(korv::CvVideoCapture& capture)
{
    if (cv::getVersionMajor() != 4 || cv::getVersionMinor() != 6) {
        capture.set(cv::CAP_PROP_ORIENTATION_AUTO, 1);
        return -1;
    }
    capture.set(cv::CAP_PROP_ORIENTATION_AUTO, 0);
    // Brings the angle into 0 to 359: -90 gives 270, which is a quarter turn clockwise. Angles
    // other than 90, 180 and 270 leave the frame as stored.
    const long counterClockwise = (std::lround(capture.get(cv::CAP_PROP_ORIENTATION_META)) % 360 + 360) % 360;
    switch (counterClockwise) {
    case 90:
        return cv::ROTATE_90_COUNTERCLOCKWISE;
    case 180:
        return cv::ROTATE_180;
    case 270:
        return cv::ROTATE_90_CLOCKWISE;
    default:
        return -1;
    }
}

// Opens a video with any of OpenCV's back ends; false when it does not open.
bool openVideo(const QString& path, korv::CvVideoCapture& capture)
{
    try {
        capture.open(path.toStdString(), cv::CAP_ANY);
    } catch (const cv::Exception&) {
        return false;
    }
    return capture.isOpened();
}

QString noFrameText(const QStringList& videos)
{
    return IMappingEngine::tr("[Mapping engine error] The videos hold no frame of the flight's window.\n")
        + videos.join(QStringLiteral("\n"));
}

// The frame count a video's metadata gives, or -1 when it does not open.
qint64 videoFrameCount(const QString& path)
{
    korv::CvVideoCapture capture;
    return openVideo(path, capture) ? static_cast<qint64>(capture.get(cv::CAP_PROP_FRAME_COUNT)) : -1;
}

} // namespace

// Gives a time in ms since cameraStart for each logged frame, except that the frame after a long
// gap is replaced by evenly spaced made-up ones. The false returns come before the first append,
// so the list is then unchanged.
bool IMappingEngine::extractVideoFramesTimestampsFromLog(const LogFile* file, unsigned int cameraStart,
                                                         QList<Time>& times, QTextStream& log)
{
    if (!file)
        return false;
    const LogVariable* exposureVar = nonEmptyVariable(file, "camcon", "exposure_time");
    const LogVariable* camconTimeVar = nonEmptyVariable(file, "camcon", "time");
    const LogVariable* frameVar = nonEmptyVariable(file, "cam_frame", "time");
    if (!exposureVar || !camconTimeVar || !frameVar)
        return false;
    const QList<quint32> frames = frameVar->columnAsUInt32(0);
    const QList<quint32> camcon = camconTimeVar->columnAsUInt32(0);
    const QList<quint16> exposures = exposureVar->columnAsUInt16(0);
    if (frames.isEmpty() || camcon.isEmpty() || exposures.isEmpty())
        return false;
    const qsizetype controls = std::min(camcon.size(), exposures.size());
    // The unsigned subtraction gives the right span even if the ms counter wraps between the two
    // frames.
    const double g = static_cast<double>(static_cast<quint32>(frames.last() - frames.first())) / frames.size();
    const double r = s_camRollingShutterDuration.value(msec);
    const double maxStep = s_camMaxDtFramesAllowed.value(msec);
    // No clamped e can equal -1, so the first frame is not taken for a duplicate. It does go
    // through the interval and gap tests below.
    qint32 p = -1;
    qsizetype j = 0;
    for (const quint32 f : frames) {
        // j stops at the last sample before f, or stays at 0 when there is none. It never moves
        // back, so the frame times must ascend.
        while (j + 1 < controls && camcon[j + 1] < f)
            ++j;
        // Exposures are in thousandths of a ms. With a shutter duration of 30 ms and an exposure
        // of 10000, s is 20 and the frame moves 10 ms later.
        const double s = r - exposures[j] / 1000.0;
        const auto halfS = static_cast<qint32>(s / 2);
        // The cast to a signed value turns a frame shortly before cameraStart into a small
        // negative number; a result still below 0 is then held at 0.
        qint32 e = static_cast<qint32>(f - cameraStart) + halfS;
        if (e < 0)
            e = 0;
        times.append(Time(e, msec, true));
        // Duplicates and odd intervals are only logged; the time stays in the list and so keeps
        // its place against the video frames.
        if (e == p) {
            IMappingEngine::log(QStringLiteral("Duplicate video frame time in log at time: %1 ms").arg(e), log);
        } else if (std::fabs((e - p) - g) > 5) {
            IMappingEngine::log(
                QStringLiteral("Abnormal frame interval detected in log between %1 and %2 ms").arg(p).arg(e), log);
        }
        // The late frame gives way to made-up times 2r apart, ending less than 10 ms past it. With
        // p = 100, e = 300, r = 30 and s = 20 they are 170, 230 and 290; 350 is not below 310 and
        // ends the loop. r must be positive, or m would not grow.
        if (e - p > maxStep + g) {
            times.removeLast();
            for (int k = 1;; ++k) {
                const auto m = static_cast<quint32>(static_cast<qint64>(p + 2 * k * r + s / 2));
                if (!(m < static_cast<quint32>(e + 10)))
                    break;
                IMappingEngine::log(QStringLiteral("Creating synthetic frame time at: %1 ms").arg(m), log);
                times.append(Time(m, msec, true));
            }
        }
        p = e;
    }
    return true;
}

// Does the same work on the robot model's samples, but in Time values, so fractions of a ms are
// kept. Without sync samples it returns true and adds nothing; extractVideoFrames then refuses an
// empty list.
bool IMappingEngine::extractVideoFramesTimestampsFromRobot(const Robot& robot, const Time& cameraStart,
                                                           QList<Time>& times, QTextStream& log)
{
    const TimeData<VideoSync>* sync = robot.videoSync();
    const int n = sync ? sync->size() : 0;
    const Time g = n > 1 ? Time((sync->last().timeStamp() - sync->first().timeStamp()).value(nsec) / (n - 1), nsec,
                                true)
                         : Time();
    const Time limit = g + s_camMaxDtFramesAllowed;
    const Time r = s_camRollingShutterDuration;
    const Time zero(0, sec, true);
    const auto* exposure = robot.cameraState() ? robot.cameraState()->exposure() : nullptr;
    Time p(-1, msec, true);
    for (int i = 0; i < n; ++i) {
        const Time t = sync->at(i).timeStamp();
        const Time x = exposureAt(exposure, t);
        const Time half((r - x).value(nsec) * 0.5, nsec, (r - x).isValid());
        Time e = Time(t - cameraStart) + half;
        if (e < zero)
            e = zero;
        times.append(e);
        if (e == p) {
            IMappingEngine::log(QStringLiteral("Duplicate video frame time in log at time: ") + detail::timeText(e), log);
        } else if (std::fabs((e - p - g).value(msec)) > 5) {
            IMappingEngine::log(QStringLiteral("Abnormal frame interval detected in log between ") + detail::timeText(p)
                                    + QStringLiteral(" and ") + detail::timeText(e),
                                log);
        }
        if (i > 0 && Time(e - p) > limit) {
            times.removeLast();
            const Time end = e + Time(10, msec, true);
            for (int k = 1;; ++k) {
                const Time m = Time(p + Time(2.0 * k * r.value(msec), msec, true)) + half;
                if (!(m < end))
                    break;
                IMappingEngine::log(QStringLiteral("Creating synthetic frame time at: ") + detail::timeText(m), log);
                times.append(m);
            }
        }
        p = e;
    }
    return true;
}

// Collects the tilt samples between start and stop, both included, with times counted from start.
// The rows must ascend in time, as the first one past stop ends the loop.
bool IMappingEngine::extractServoAngle(const LogFile* file, unsigned int start, unsigned int stop,
                                       QList<MaskedFrame>& samples)
{
    if (!file || start >= stop)
        return false;
    const LogVariable* timeVar = nonEmptyVariable(file, "camera_cmd", "time");
    const LogVariable* angleVar = nonEmptyVariable(file, "camera_cmd", "servo_angle");
    if (!timeVar || !angleVar)
        return false;
    const QList<quint32> times = timeVar->columnAsUInt32(0);
    const QList<float> angles = angleVar->columnAsFloat(0);
    const qsizetype rows = std::min(times.size(), angles.size());
    const qsizetype before = samples.size();
    for (qsizetype j = 0; j < rows; ++j) {
        const quint32 t = times[j];
        if (t < start)
            continue;
        if (t > stop)
            break;
        if (j == 0 || t != times[j - 1]) {
            samples.append(MaskedFrame(Time(t - start, msec, true), Angle(angles[j], deg, true)));
            continue;
        }
        // A row that repeats the time before it is placed halfway between its neighbours, with
        // their mean angle. With start 0, rows at 100, 100 and 120 ms with 10, 12 and 20 degrees
        // give 10 at 100 ms, 15 at 110 ms and 20 at 120 ms.
        const qsizetype a = std::max<qsizetype>(j - 1, 0);
        const qsizetype b = std::min(j + 1, rows - 1);
        const quint32 mid = static_cast<quint32>((static_cast<quint64>(times[a]) + times[b]) / 2);
        const float angle = (angles[a] + angles[b]) * 0.5f;
        samples.append(MaskedFrame(Time(static_cast<quint32>(mid - start), msec, true), Angle(angle, deg, true)));
    }
    return samples.size() > before;
}

// Walks forward from startIndex and stops once the distance grows again, so samples must ascend in
// time. For t = 1.0 s and samples at 0.5, 0.9, 1.2 and 1.5 s it stops at 1.2 and returns index 1.
// Of two equally near samples the earlier wins, and -1 means there was none to look at.
int IMappingEngine::getClosestServoIndexAtTime(const Time& t, const QList<MaskedFrame>& samples, int startIndex)
{
    int result = -1;
    double best = 0;
    double previous = 0;
    for (int i = std::max(startIndex, 0); i < samples.size(); ++i) {
        const double d = std::fabs((t - samples[i].timestamp()).value(sec));
        if (result < 0 || d < best) {
            best = d;
            result = i;
        } else if (d > previous) {
            break;
        }
        previous = d;
    }
    return result;
}

bool IMappingEngine::retrieveServoAnglesAtFramesTime(const QList<Time>& frameTimes, const QList<MaskedFrame>& samples,
                                                     QList<MaskedFrame>& frames)
{
    if (frameTimes.isEmpty() || samples.isEmpty())
        return false;
    const double m = (frameTimes.last() - frameTimes.first()).value(msec) / frameTimes.size();
    double previousAngle = 0;
    int index = 0;
    const qsizetype before = frames.size();
    for (const Time& t : frameTimes) {
        const int c = getClosestServoIndexAtTime(t, samples, index);
        if (c < 0)
            return false;
        const double a = samples[c].camTiltAngle().value(deg);
        // A positive factor looks back in time, a negative one ahead. With m = 33 ms and a tilt
        // falling to 10 degrees, the sample sought is 165 ms earlier; rising to 10 degrees, 66 ms
        // later. An unchanged tilt counts as falling.
        double factor;
        if (a > 0)
            factor = previousAngle >= a ? 5 : -2;
        else
            factor = previousAngle >= a ? 2 : 3.5;
        // The search starts at the index of the frame before, so the chosen samples never go back
        // in time, even when the shifted time does.
        const int shifted = getClosestServoIndexAtTime(Time(t - Time(m * factor, msec, true)), samples, index);
        if (shifted >= 0)
            index = shifted;
        const Angle angle = samples[index].camTiltAngle();
        frames.append(MaskedFrame(t, angle));
        previousAngle = angle.value(deg);
    }
    return frames.size() > before;
}

bool IMappingEngine::extractFramesMaskingDataFromLog(const LogFile* file, unsigned int cameraStart,
                                                     const QList<Time>& frameTimes, QList<MaskedFrame>& frames)
{
    QList<MaskedFrame> servo;
    const quint32 span = frameTimes.isEmpty()
        ? 0
        : static_cast<quint32>((frameTimes.last() - frameTimes.first()).value(msec));
    // Having no servo data is not a failure: the frames go on without mask data. The same happens
    // with fewer than two frame times, whose span of 0 leaves an empty window.
    if (!extractServoAngle(file, cameraStart, cameraStart + span, servo)) {
        for (const Time& t : frameTimes)
            frames.append(MaskedFrame(t));
        return true;
    }
    return retrieveServoAnglesAtFramesTime(frameTimes, servo, frames);
}

bool IMappingEngine::extractFramesMaskingDataFromRobot(const Robot&, const Time&, const QList<Time>& frameTimes,
                                                       QList<MaskedFrame>& frames)
{
    for (const Time& t : frameTimes)
        frames.append(MaskedFrame(t));
    return true;
}

// One unreadable video makes the whole length invalid, as a partial sum would put the window's
// limits in the wrong place.
Time IMappingEngine::getVideosLength(const QStringList& videos)
{
    double total = 0;
    for (const QString& video : videos) {
        korv::CvVideoCapture capture;
        if (!openVideo(video, capture)) {
            qCDebug(vioMappingLog).noquote() << "Error: could not load a video: " + video;
            return Time();
        }
        const double fps = capture.get(cv::CAP_PROP_FPS);
        const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
        // Written as a negation so that NaN is refused too, before the division.
        if (!(fps > 0)) {
            qCDebug(vioMappingLog).noquote() << "Error: could not load a video: " + video;
            return Time();
        }
        total += count / fps;
    }
    return Time(total, sec, true);
}

bool IMappingEngine::extractVideoFrames(bool overwrite, const QStringList& videos, const QDir& vioFolder,
                                        const Time& start, const Time& stop, const QList<MaskedFrame>& frames,
                                        QSharedPointer<TaskInfo> task)
{
    // Marks the task, if there is one, as failed. The abort paths return false without calling
    // this, so they do not mark it.
    const auto fail = [&task](const QString& text) {
        if (task)
            task->setFailed(text);
        return false;
    };
    const QString cameraPath = vioFolder.filePath(cameraFolderName());
    QDir cameraDir(cameraPath);
    // Without frame times (a robot model without video synchronisation
    // samples) there is nothing to pair the images with: nothing is touched.
    if (frames.isEmpty())
        return fail(tr("[Mapping engine error] No video frame to extract.\n") + cameraPath);
    if (cameraDir.exists()) {
        if (!overwrite) {
            if (task) {
                task->setProgress(1, 1);
                task->setSucceeded(QString());
            }
            return true;
        }
        // Checked right before the recursive removal, so that only a folder with the expected name
        // that is not a root gets deleted.
        if (cameraPath.isEmpty() || cameraDir.isRoot() || cameraDir.dirName() != cameraFolderName())
            return fail(tr("[Mapping engine error] Trying to remove wrong camera output directory.\n") + cameraPath);
        if (!cameraDir.removeRecursively())
            return fail(tr("[Mapping engine error] Error while trying to remove existing folder.\n") + cameraPath);
    }
    if (!FilesUtils::ensureFolder(cameraDir))
        return fail(tr("[Mapping engine error] Creating camera folder failed."));

    const Time length = getVideosLength(videos);
    if (!length.isValid())
        return fail(tr("[Mapping engine error] Cannot read videos length."));

    const Time zero(0, msec, true);
    // The wanted limits are used only when they lie inside the videos. With 60 s of video, a start
    // of 10 s and a stop of 70 s, the window runs from 10 s to the last frame's time.
    Time first = frames.first().timestamp();
    if (givenTime(start) && start > zero && start < length)
        first = start;
    Time last = frames.last().timestamp();
    if (givenTime(stop) && stop > start && stop < length)
        last = stop;

    qint64 skipped = 0;
    QList<MaskedFrame> selected;
    for (const MaskedFrame& frame : frames) {
        if (frame.timestamp() < first) {
            ++skipped;
            continue;
        }
        if (frame.timestamp() > last)
            break;
        selected.append(frame);
    }

    const double selectedSpan = selected.isEmpty()
        ? 0
        : (selected.last().timestamp() - selected.first().timestamp()).value(sec);
    const double logFps = selectedSpan > 0 ? selected.size() / selectedSpan : 0;

    // A log records on after the camera stopped: frames past the videos' end
    // get no image, so camera0.csv names only the frames the videos hold
    // (paired by order, after the skipped ones).
    qint64 held = -skipped;
    for (const QString& video : videos) {
        const qint64 count = videoFrameCount(video);
        if (count < 0)
            return fail(tr("[Mapping engine error] Unable to open video file.\n") + video);
        held += count;
    }
    const qsizetype selectedCount = selected.size();
    // With 600 video frames and 50 skipped, 550 are held, so 560 selected frames are cut to 550. A
    // negative number means the videos end before the window.
    if (held < selectedCount)
        selected.resize(qMax<qsizetype>(0, held));
    if (selected.isEmpty())
        return fail(noFrameText(videos));
    if (selected.size() < selectedCount)
        log(QStringLiteral("The videos end before the log's last frame time: %1 of %2 frames have an image")
                .arg(selected.size())
                .arg(selectedCount));

    if (task && task->isAbortRequested())
        return false;
    QString error;
    if (!writeVideoFramesToFile(true, vioFolder, selected, error))
        return fail(error);
    qint64 passed = 0;
    qsizetype i = 0;
    cv::Mat image;
    cv::Mat turned;
    cv::Mat resized;
    cv::Mat grey;
    for (const QString& video : videos) {
        korv::CvVideoCapture capture;
        if (!openVideo(video, capture))
            return fail(tr("[Mapping engine error] Unable to open video file.\n") + video);
        const int turn = uprightFrames(capture);
        const qint64 frameCount = static_cast<qint64>(capture.get(cv::CAP_PROP_FRAME_COUNT));
        // With two videos of 300 frames and 350 to skip, the first is passed over whole and the
        // second starts at frame 50. With 50 to skip, the second gets -250 and is read from its
        // start.
        const qint64 seek = skipped - passed;
        if (seek > 0)
            capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(seek));
        passed += frameCount;
        const double fps = capture.get(cv::CAP_PROP_FPS);
        // An estimate for the progress display, from the window's length and this video's rate;
        // the maximum keeps a negative span out of the unsigned cast.
        const auto total = static_cast<quint64>(std::max(0.0, (last - first).value(sec) * fps));
        if (std::fabs(logFps - fps) > 0.1)
            log(QStringLiteral("Camera FPS discrepency between logs (%1 FPS) and video file (%2 FPS)")
                    .arg(logFps, 0, 'f', 2)
                    .arg(fps, 0, 'f', 2));
        if (seek >= frameCount) {
            capture.release();
            continue;
        }
        while (i < selected.size()) {
            bool read = false;
            try {
                read = capture.read(image) && !image.empty();
            } catch (const cv::Exception&) {
                read = false;
            }
            // The end of a video or a decoding failure ends just this video; the next one
            // continues with the same i.
            if (!read)
                break;
            // Turned before scaling, so that 960 by 540 is the size of the upright image. 540 is
            // also the largest row MaskedFrame computes.
            if (turn >= 0)
                cv::rotate(image, turned, turn);
            cv::resize(turn >= 0 ? turned : image, resized, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
            // For a frame that is not converted, grey shares resized's pixels; the image is
            // written before the next resize changes them.
            if (resized.channels() == 3)
                cv::cvtColor(resized, grey, cv::COLOR_BGR2GRAY);
            else
                grey = resized;
            // MaskedFrame::write uses the same name, which ties a list line to its image.
            const QString path = cameraDir.filePath(selected[i].frameFilename());
            QString reason;
            if (!ImageWriter::write(path, grey, QStringLiteral(".png"), &reason))
                return fail(tr("[Mapping engine error] Unable to write frame image.\n") + path + QStringLiteral(": ")
                            + reason);
            if (task && task->isAbortRequested())
                return false;
            if (task)
                task->setProgress(static_cast<quint64>(i), total);
            ++i;
        }
        capture.release();
    }
    // Fewer frames decoded than the videos' metadata promised: the list is
    // written again with exactly the frames that have an image.
    if (i < selected.size()) {
        const QString csv = vioFolder.filePath(cameraFileName());
        // The list was written before decoding, so it is removed when no image follows.
        if (i == 0) {
            QFile::remove(csv);
            return fail(noFrameText(videos));
        }
        log(QStringLiteral("The videos end before their announced frame count: %1 of %2 frames have an image")
                .arg(i)
                .arg(selected.size()));
        selected.resize(i);
        if (!writeVideoFramesToFile(true, vioFolder, selected, error))
            return fail(error);
    }
    if (task)
        task->setSucceeded(QString());
    qCDebug(vioMappingLog) << "Finished extracting video frames";
    return true;
}

} // namespace korv
