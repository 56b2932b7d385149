#pragma once

#include <cvcodecs/cvcodecs_export.h>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp> // the capture's property and back-end numbers only

#include <string>
#include <vector>

class QThreadPool;

namespace korv {

/// OpenCV's video capture (`cv::VideoCapture`), the same calls with the same
/// answers, reached through the codecs plug-in, which is loaded the first time
/// a video is opened. When the plug-in cannot be loaded (a warning says why,
/// once), no video opens: `isOpened` and every read answer false, `get` 0.
/// OpenCV's exceptions reach the caller as they would from OpenCV.
///
/// Only a regular file is opened (links followed; `RegularFile`): a named
/// pipe, a device, a folder or a stream address is refused with a warning
/// before OpenCV sees it, and `isOpened` answers false.
class CVCODECS_EXPORT CvVideoCapture
{
public:
    CvVideoCapture() = default;
    explicit CvVideoCapture(const std::string& path, int api = cv::CAP_ANY);
    ~CvVideoCapture();
    CvVideoCapture(const CvVideoCapture&) = delete;
    CvVideoCapture& operator=(const CvVideoCapture&) = delete;

    /// Closes what was open, then opens `path` as `cv::VideoCapture::open`.
    bool open(const std::string& path, int api = cv::CAP_ANY);
    void release();
    bool isOpened() const;
    double get(int property) const;
    bool set(int property, double value);
    bool grab();
    bool retrieve(cv::Mat& frame, int channel = 0);
    bool read(cv::Mat& frame);

private:
    void* m_capture = nullptr;
};

namespace CvCodecs {

/// `cv::imencode` through the plug-in; false when it cannot be loaded.
CVCODECS_EXPORT bool imencode(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes,
                              const std::vector<int>& parameters = {});

/// Whether the plug-in has been loaded (by the first call that needed it).
CVCODECS_EXPORT bool pluginLoaded();

/// Loads the plug-in now, unless it is loaded already, and answers whether
/// it is. Any thread may call it; a call made while another thread loads it
/// waits for that load. Loading brings in many libraries and takes about a
/// second: a caller that will soon need a codec on a thread that must not
/// wait (the GUI thread) calls it on a worker first.
CVCODECS_EXPORT bool load();

/// How many threads `videoPool` runs at most.
constexpr int VideoPoolThreads = 4;

/// The threads that blocking video work runs on: opening videos, reading
/// their frames and what they hold (players, snapshot pictures, readings
/// ahead). An open may wait a long time (a slow or stalled network drive, a
/// file held by another program), so this work has a pool of its own, of at
/// most `VideoPoolThreads` threads: however many opens wait, they never take
/// the threads of Qt's global pool, where the work the window waits for runs
/// (reading a flight file). Work queued here beyond the bound waits its turn.
///
/// The application waits for the pool's work when it ends (as it does for
/// the global pool), so work here may report through the application object.
CVCODECS_EXPORT QThreadPool* videoPool();

} // namespace CvCodecs

} // namespace korv
