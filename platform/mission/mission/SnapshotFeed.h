#pragma once

#include <mission/ISnapshotFeed.h>
#include <mission/mission_export.h>

#include <QPointer>
#include <QStringList>

#include <memory>

namespace korv {

class IRobot;

/// The snapshot feed of an opened flight: frames from the flight's videos
/// (read with OpenCV), readings from its robot data model.
///
/// For a log time t, the video time is t minus the robot's video offset (t
/// itself without robot); the videos count as one stream, each after the
/// previous one. The thermal frame comes from the thermal video at t minus
/// the robot's thermal offset. A camera image, when given, replaces the
/// video frame: it is read as a picture file, only while it is a regular file
/// of at most `Picture::MaxFileSize` bytes (`RegularFile`). Frames that cannot be read
/// are null images. The readings are the robot's samples nearest to t:
/// camera distance, camera pose and radiation dose rate (defaults without
/// robot or samples), taken when `fetchData` is called.
///
/// The frames and the camera image are read on a worker, one request after
/// the other in the order asked, so the calling thread never opens a file;
/// `fetched` follows on the feed's thread, once per call, and not at all
/// once the feed is gone. A request that has no file to read (no video at
/// a time before its start, no camera image) is answered inside `fetchData`.
class MISSION_EXPORT SnapshotFeed : public ISnapshotFeed
{
    Q_OBJECT

public:
    SnapshotFeed();
    ~SnapshotFeed() override;

    void setVideoFiles(const QStringList& videoFiles) { m_videoFiles = videoFiles; }
    void setThermalVideoFile(const QString& file) { m_thermalVideoFile = file; }
    void setCameraType(CameraType type) { m_cameraType = type; }
    /// The robot the readings come from (not owned; may be null).
    void setRobot(const IRobot* robot);

    quint64 fetchData(const Time& logTime, const QString& cameraImage) override;

    /// The frame at `seconds` of the videos taken as one stream: the picture
    /// shown from its start until the next one starts, the last picture up
    /// to the end of the last video (10.000 s of a 30 pictures a second video
    /// of 300 pictures gives the 300th). Null before the start, past the end,
    /// or when none can be read there.
    static QImage readFrame(const QStringList& videoFiles, double seconds);

private:
    struct Requests;

    QStringList m_videoFiles;
    QString m_thermalVideoFile;
    CameraType m_cameraType = CameraType::Unknown;
    QPointer<const IRobot> m_robot;
    quint64 m_lastRequest = 0;
    // Shared with the worker that reads them, which may outlive the feed.
    std::shared_ptr<Requests> m_requests;
};

} // namespace korv
