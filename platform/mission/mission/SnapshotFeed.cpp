#include "SnapshotFeed.h"

#include "MissionLog_p.h"

#include <coretools/RegularFile.h>
#include <mission/IPicture.h>
#include <robot/IRobot.h>

#include <cvcodecs/CvCodecs.h>

#include <QFile>
#include <QImageReader>

#include <opencv2/imgproc.hpp>

namespace korv {

namespace {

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

} // namespace

SnapshotFeed::SnapshotFeed() = default;

SnapshotFeed::~SnapshotFeed() = default;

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
            const double frame = std::floor((seconds - start) * fps + 1e-6);
            if (frame >= frames)
                return {};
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

void SnapshotFeed::fetchData(const Time& logTime, const QString& cameraImage)
{
    const Time videoOffset = m_robot ? m_robot->videoOffset() : Time(0, sec, true);
    const Time thermalOffset = m_robot ? m_robot->thermalOffset() : Time(0, sec, true);
    const double videoTime = (logTime - videoOffset).value(sec);
    const double thermalTime = (logTime - thermalOffset).value(sec);

    QImage video = cameraImage.isEmpty() ? readFrame(m_videoFiles, videoTime) : cameraPicture(cameraImage);
    QImage thermal = m_thermalVideoFile.isEmpty() ? QImage() : readFrame({m_thermalVideoFile}, thermalTime);

    Length distance;
    Position position;
    RadiationDoseRate rate;
    if (m_robot) {
        distance = m_robot->cameraRange()->valueAt(logTime, TimeData<CameraRange>::Nearest).distance();
        position = m_robot->cameraPosition()->valueAt(logTime, TimeData<Position>::Nearest);
        rate = m_robot->radiationLevel()->valueAt(logTime, TimeData<RadiationLevel>::Nearest).doseRate();
    }
    emit fetched(video, thermal, videoTime, thermalTime, distance, m_cameraType, position, rate);
}

} // namespace korv
