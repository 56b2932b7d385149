#include "SnapshotFeed.h"

#include "MissionLog_p.h"

#include <coretools/RegularFile.h>
#include <mission/IPicture.h>
#include <robot/IRobot.h>

#include <cvcodecs/CvCodecs.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {

/// How far past a video's last instant a time still shows its last picture:
/// rounding of the times only.
constexpr double EndTolerance = 1e-6;

QImage toImage(const cv::Mat& frame)
{
    if (frame.empty() || frame.type() != CV_8UC3)
        return {};
    cv::Mat rgb;
    cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
    return QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888).copy();
}

/// A camera image, read only while it is a regular file of at most a
/// picture's cap; null otherwise.
QImage cameraPicture(const QString& path)
{
    QFile file;
    QString error;
    if (!RegularFile::open(file, path, Picture::MaxFileSize, &error)) {
        qCWarning(lcMission).noquote() << "Camera image not read:" << error;
        return {};
    }
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcMission) << "Camera image not read:" << path << reader.errorString();
    return image;
}

/// One request: what it reads and the readings it answers with.
struct Request
{
    quint64 number = 0;
    QString cameraImage;
    QStringList videoFiles;
    double videoTime = 0;
    QString thermalFile;
    double thermalTime = 0;
    Length distance;
    CameraType cameraType = CameraType::Unknown;
    Position position;
    RadiationDoseRate rate;

    bool readsAFile() const
    {
        return !cameraImage.isEmpty() || (!videoFiles.isEmpty() && videoTime >= 0)
               || (!thermalFile.isEmpty() && thermalTime >= 0);
    }
};

} // namespace

/// The requests still to read, taken in turn by one worker at a time.
struct SnapshotFeed::Requests
{
    QMutex mutex;
    QList<Request> waiting;
    bool reading = false;
};

SnapshotFeed::SnapshotFeed() : m_requests(std::make_shared<Requests>()) {}

// The worker reading a request is not waited for: what was still to read is
// dropped, and its answer finds the feed gone.
SnapshotFeed::~SnapshotFeed()
{
    const QMutexLocker lock(&m_requests->mutex);
    m_requests->waiting.clear();
}

void SnapshotFeed::setRobot(const IRobot* robot)
{
    m_robot = robot;
}

QImage SnapshotFeed::readFrame(const QStringList& videoFiles, double seconds)
{
    if (seconds < 0)
        return {};
    double start = 0;
    for (const QString& file : videoFiles) {
        CvVideoCapture capture(file.toStdString());
        if (!capture.isOpened()) {
            qCWarning(lcMission) << "Cannot read video:" << file;
            return {};
        }
        const double fps = capture.get(cv::CAP_PROP_FPS);
        const double frames = capture.get(cv::CAP_PROP_FRAME_COUNT);
        const double length = fps > 0 ? frames / fps : 0;
        if (seconds < start + length || &file == &videoFiles.last()) {
            // The player shows the last picture up to the video's very end.
            if (frames <= 0 || seconds - start > length + EndTolerance)
                return {};
            const double frame = std::min(std::floor((seconds - start) * fps + 1e-6), frames - 1);
            capture.set(cv::CAP_PROP_POS_FRAMES, frame);
            cv::Mat image;
            if (!capture.read(image))
                return {};
            return toImage(image);
        }
        start += length;
    }
    return {};
}

quint64 SnapshotFeed::fetchData(const Time& logTime, const QString& cameraImage)
{
    const Time videoOffset = m_robot ? m_robot->videoOffset() : Time(0, sec, true);
    const Time thermalOffset = m_robot ? m_robot->thermalOffset() : Time(0, sec, true);
    Request request;
    request.number = ++m_lastRequest;
    request.cameraImage = cameraImage;
    if (cameraImage.isEmpty())
        request.videoFiles = m_videoFiles;
    request.videoTime = (logTime - videoOffset).value(sec);
    request.thermalFile = m_thermalVideoFile;
    request.thermalTime = (logTime - thermalOffset).value(sec);
    request.cameraType = m_cameraType;
    if (m_robot) {
        request.distance = m_robot->cameraRange()->valueAt(logTime, TimeData<CameraRange>::Nearest).distance();
        request.position = m_robot->cameraPosition()->valueAt(logTime, TimeData<Position>::Nearest);
        request.rate = m_robot->radiationLevel()->valueAt(logTime, TimeData<RadiationLevel>::Nearest).doseRate();
    }
    const auto answer = [](SnapshotFeed* feed, const Request& request, const QImage& video, const QImage& thermal) {
        emit feed->fetched(video, thermal, request.videoTime, request.thermalTime, request.distance,
                           request.cameraType, request.position, request.rate, request.number);
    };
    if (!request.readsAFile()) {
        answer(this, request, QImage(), QImage());
        return request.number;
    }
    {
        const QMutexLocker lock(&m_requests->mutex);
        m_requests->waiting.append(request);
        if (m_requests->reading)
            return request.number;
        m_requests->reading = true;
    }
    CvCodecs::videoPool()->start([requests = m_requests, feed = QPointer<SnapshotFeed>(this), answer] {
        for (;;) {
            Request next;
            {
                const QMutexLocker lock(&requests->mutex);
                if (requests->waiting.isEmpty()) {
                    requests->reading = false;
                    return;
                }
                next = requests->waiting.takeFirst();
            }
            const QImage video =
                next.cameraImage.isEmpty() ? readFrame(next.videoFiles, next.videoTime) : cameraPicture(next.cameraImage);
            const QImage thermal = next.thermalFile.isEmpty() ? QImage() : readFrame({next.thermalFile}, next.thermalTime);
            // Through the application object, on the feed's (the GUI)
            // thread: it outlives the video pool's workers, which it waits
            // for when it goes.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [feed, next, video, thermal, answer] {
                    if (feed)
                        answer(feed, next, video, thermal);
                },
                Qt::QueuedConnection);
        }
    });
    return request.number;
}

} // namespace korv
