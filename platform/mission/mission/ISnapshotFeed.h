#pragma once

#include <mission/mission_export.h>

#include <dronespec/CameraType.h>
#include <robot/Samples.h>
#include <units/Length.h>
#include <units/Radiation.h>
#include <units/Time.h>

#include <QImage>
#include <QObject>
#include <QString>

namespace korv {

/// Supplies what a snapshot shows at a time of the flight log: the video
/// frame, the thermal frame and the readings of that moment.
///
/// `fetchData` (log time, camera image) returns the request's number, never
/// 0, and answers with one `fetched`, inside the call or later on the feed's
/// thread: the video frame, the thermal frame (null when the flight has
/// none), two numbers reserved for the frames' own times (0 when not given),
/// the camera's distance to what it looked at, the camera type, the camera's
/// pose, the radiation dose rate and the request's number (an answer given
/// inside the call carries the number the call then returns). The camera
/// image names a picture the camera took itself; an empty text means "take
/// the frame from the video".
class MISSION_EXPORT ISnapshotFeed : public QObject
{
    Q_OBJECT

public:
    ISnapshotFeed();
    ~ISnapshotFeed() override;

    virtual quint64 fetchData(const Time& logTime, const QString& cameraImage) = 0;

signals:
    void fetched(const QImage& videoFrame, const QImage& thermalFrame, double videoFrameTime,
                 double thermalFrameTime, const korv::Length& cameraDistance, korv::CameraType cameraType,
                 const korv::Position& cameraPosition, const korv::RadiationDoseRate& radiationDoseRate,
                 quint64 request);
};

} // namespace korv
