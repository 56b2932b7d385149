#include "videodeckmodel/VideoTrack_p.h"

#include "videodeckmodel/Logging_p.h"

#include <coretools/RegularFile.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korv {

namespace {

// A forward step of more than this many seconds is crossed by seeking rather
// than by decoding every frame in between.
constexpr double SeekAfterSeconds = 2.0;

// Why a video that is there was left out, naming it: what stands at its path
// when that is not a regular file, else that it holds no video to read.
QString leftOutReason(const QString& path)
{
    QString refusal;
    if (!RegularFile::check(path, std::numeric_limits<qint64>::max(), &refusal))
        return refusal;
    return QCoreApplication::translate("korv::VideoModel", "%1 cannot be read as a video").arg(path);
}

} // namespace

VideoTrack::VideoTrack(const QStringList& paths) : m_paths(paths)
{
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const VideoInfo info = VideoInfoReader::read(path);
        if (!info.isValid()) {
            qCWarning(videoDeckModelLog) << "Left out the unreadable video" << path;
            if (QFileInfo::exists(path))
                m_leftOut << leftOutReason(path);
            continue;
        }
        m_videos.append(info);
        m_duration += static_cast<double>(info.frameCount) / info.frameRate;
    }
}

double VideoTrack::frameRateAt(double seconds) const
{
    const Key key = keyAt(seconds);
    return key.isValid() ? m_videos[key.file].frameRate : 0;
}

VideoTrack::Key VideoTrack::keyAt(double seconds) const
{
    if (m_videos.isEmpty() || !std::isfinite(seconds) || seconds < 0 || seconds > m_duration)
        return {};
    double start = 0;
    for (int i = 0; i < m_videos.size(); ++i) {
        const VideoInfo& video = m_videos[i];
        const double length = static_cast<double>(video.frameCount) / video.frameRate;
        if (seconds < start + length || i == m_videos.size() - 1) {
            const double index = std::floor((seconds - start) * video.frameRate + 1e-3);
            return Key{i, std::clamp<qint64>(static_cast<qint64>(index), 0, video.frameCount - 1)};
        }
        start += length;
    }
    return {};
}

cv::Mat VideoTrack::frame(const Key& key)
{
    const std::lock_guard<std::mutex> lock(m_decodeLock);
    if (key == m_decoded)
        return m_frame;
    m_decoded = key;
    if (!key.isValid() || key.file >= m_videos.size()) {
        m_frame.release();
        return m_frame;
    }
    const VideoInfo& video = m_videos[key.file];
    bool ok = false;
    try {
        ok = decode(key, video);
    } catch (const cv::Exception& e) {
        qCWarning(videoDeckModelLog) << "Decoding failed:" << e.what();
    }
    if (!ok) {
        m_frame.release();
        // The file's position is unknown after a failure: reopen next time.
        m_capture.reset();
        m_openFile = -1;
        qCWarning(videoDeckModelLog) << "Could not read frame" << key.frame << "of" << video.filePath;
    }
    return m_frame;
}

bool VideoTrack::holds(const Key& key) const
{
    if (!key.isValid())
        return true;
    const std::lock_guard<std::mutex> lock(m_decodeLock);
    return key == m_decoded;
}

bool VideoTrack::decode(const Key& key, const VideoInfo& video)
{
    if (m_openFile != key.file) {
        m_capture = std::make_unique<CvVideoCapture>(video.filePath.toStdString(), cv::CAP_FFMPEG);
        m_openFile = key.file;
        m_next = 0;
        if (!m_capture->isOpened())
            return false;
    }
    if (key.frame < m_next || key.frame - m_next > static_cast<qint64>(SeekAfterSeconds * video.frameRate)) {
        if (!m_capture->set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(key.frame)))
            return false;
        m_next = key.frame;
    }
    for (; m_next < key.frame; ++m_next) {
        if (!m_capture->grab())
            return false;
    }
    // Into new pixels: the last frame's may still be read by a caller.
    cv::Mat decoded;
    if (!m_capture->read(decoded) || decoded.empty())
        return false;
    m_frame = decoded;
    ++m_next;
    return true;
}

} // namespace korv
