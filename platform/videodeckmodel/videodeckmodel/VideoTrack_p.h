#pragma once

#include <imaging/VideoInfoReader.h>

#include <QList>
#include <QStringList>

#include <cvcodecs/CvCodecs.h>

#include <opencv2/core.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace korv {

/// Video files played one after the other as one timeline, decoded with
/// OpenCV's FFmpeg reader. The frame shown at time t of a file is frame
/// floor(t × rate) (a thousandth of a frame of tolerance absorbs rounding);
/// the end of the timeline shows the last frame. One file is open at a time;
/// the next frame is read on, a short step forward decoded through, anything
/// else sought.
///
/// A track's files are read when it is made and never change: other files
/// make another track. So its files and keys are read by any thread without
/// a lock, and a track is made where opening files may wait (a worker, never
/// the thread that owns a player: the video library keeps one lock across
/// every open, which a slow file holds). Decoding holds a lock of its own.
class VideoTrack
{
public:
    /// Which frame of which file.
    struct Key
    {
        int file = -1;
        qint64 frame = -1;

        bool isValid() const { return file >= 0; }
        bool operator==(const Key& other) const { return file == other.file && frame == other.frame; }
        bool operator!=(const Key& other) const { return !(*this == other); }
    };

    /// A track without files.
    VideoTrack() = default;
    /// Reads the files now, on the calling thread. Empty paths are left out;
    /// files that cannot be read are left out with a warning.
    explicit VideoTrack(const QStringList& paths);

    /// The paths the track was made of, as given.
    QStringList files() const { return m_paths; }
    /// The files that are there but were left out, each as the reason that
    /// names it ("<file> is a named pipe, not a regular file", "<file>
    /// cannot be read as a video"); a path where nothing is is not listed.
    QStringList leftOut() const { return m_leftOut; }
    bool isEmpty() const { return m_videos.isEmpty(); }
    /// The sum of the readable files' durations, in seconds.
    double duration() const { return m_duration; }
    /// The frame rate of the file that holds the time (0 when none).
    double frameRateAt(double seconds) const;
    /// The frame shown at the time; invalid before 0, past the end or when
    /// the track is empty.
    Key keyAt(double seconds) const;

    /// The decoded frame (BGR) of the key, empty when it cannot be read (a
    /// warning is logged once per key). Any thread; the pixels are the
    /// caller's to keep: a later decode never writes into them.
    cv::Mat frame(const Key& key);
    /// Whether `frame` answers the key without decoding (always for an
    /// invalid key). It waits while a decode runs.
    bool holds(const Key& key) const;

private:
    bool decode(const Key& key, const VideoInfo& video);

    // Set when the track is made, then only read.
    QStringList m_paths;
    QList<VideoInfo> m_videos;
    QStringList m_leftOut;
    double m_duration = 0;

    // Guards what follows.
    mutable std::mutex m_decodeLock;
    std::unique_ptr<CvVideoCapture> m_capture;
    int m_openFile = -1;
    qint64 m_next = 0; // the frame that read() would give
    Key m_decoded;     // the key that m_frame holds (valid or not)
    cv::Mat m_frame;
};

/// One track's frame that a picture needs.
struct TrackFrame
{
    std::shared_ptr<VideoTrack> track;
    VideoTrack::Key key;
};

} // namespace korv
