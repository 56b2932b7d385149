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
/// A track may be decoded on a worker thread while the GUI thread reads its
/// files and keys: the list of files is changed only by one thread (the one
/// that owns the model), which alone reads it without the lock; decoding
/// holds a lock of its own, so a short read of the files never waits on a
/// decode.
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

    /// Empty paths are left out; files that cannot be read are left out with
    /// a warning. False when the list equals the current one (nothing done).
    bool setFiles(const QStringList& paths);
    QStringList files() const { return m_paths; }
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
    /// invalid key).
    bool holds(const Key& key) const;

private:
    bool decode(const Key& key, const VideoInfo& video);

    QStringList m_paths;
    QList<VideoInfo> m_videos;
    double m_duration = 0;

    // Guards what follows, and the file list's changes against decoding.
    mutable std::mutex m_decodeLock;
    // The file list as decoding sees it (a copy made under the lock).
    QList<VideoInfo> m_decodable;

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
