#pragma once

#include <videodeck/videodeck_export.h>

#include <imaging/VideoInfoReader.h>
#include <tasks/TaskInfo.h>
#include <units/Time.h>

#include <QDir>
#include <QList>
#include <QString>

namespace korv {

class StagedFiles;

/// Saves single frames of videos as JPEG pictures.
///
/// A frame's time picks the frame that is shown at that time: frame
/// floor(time × rate) of its video (a thousandth of a frame of tolerance
/// absorbs rounding, so 2.04 s at 25 frames per second is frame 51). The
/// last frame shows up to the video's very end: a time at or past its start
/// and not past the video's duration (give or take a microsecond of
/// rounding) picks the last frame.
/// Pictures are JPEG at quality 95, with the video's own size, each written
/// whole (a temporary file renamed into place) or not at all.
class VIDEODECK_EXPORT FrameExporter
{
public:
    FrameExporter() = delete;

    /// One picture to save: its time (on the clock of the list of videos in
    /// `mapTimes`, on its own video's clock in a `Video`) and its file name.
    struct Frame
    {
        Time time;
        QString fileName;
        /// Set by `exportFrames` when it made the file in place (no file of
        /// that name was there before, and it was not staged): only these
        /// are removed by `abortExportedFrames`.
        bool created = false;
    };

    /// One video file with the frames that fall into it, in the request's
    /// order, their times on the video's own clock.
    struct Video
    {
        VideoInfo info;
        QList<Frame> frames;
    };

    /// Splits frames over videos played one after the other: a frame at time
    /// t belongs to the video whose span [start, start + duration) holds t,
    /// its time made relative to that video's start; the last video's span
    /// holds its end too. Frames with an invalid or negative time, or past
    /// the last video's end, are left out with a warning.
    /// A video without a valid duration (unreadable) takes every frame from
    /// its start on, since where later videos start is unknown: exporting
    /// that group then fails. Only videos that received frames are answered,
    /// in the videos' order.
    static QList<Video> mapTimes(const QList<Frame>& frames, const QList<VideoInfo>& videos);

    /// Saves the video's frames into the folder under their file names,
    /// replacing files of those names; a name that is not a regular file
    /// there (a device, a named pipe, a link to one) is never written into
    /// and fails the frame. With `staged`, each frame is written beside its
    /// file and put in place only by the set's commit, with the rest of the
    /// export. Progress goes to the task information
    /// (when given) per frame; an abort request ends the export before the
    /// next frame with false. Any frame that cannot be read (a video that
    /// cannot be opened, a time past its end, a truncated file) or written
    /// ends the export with false and a warning; the frames saved before it
    /// stay (staged, they wait for the commit). The task information records
    /// the outcome (success, or a failure with its reason), except after an
    /// abort.
    static bool exportFrames(Video& video, const QDir& folder, const TaskInfoPtr& info,
                             StagedFiles* staged = nullptr);

    /// Removes the frames of the groups that an export created in the folder;
    /// files that were there before stay. True when each of them is gone.
    static bool abortExportedFrames(const QList<Video>& videos, const QDir& folder);
};

} // namespace korv
