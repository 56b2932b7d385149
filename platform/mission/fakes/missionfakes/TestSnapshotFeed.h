#pragma once

#include <missionfakes/missionfakes_export.h>

#include <mission/ISnapshotFeed.h>

namespace korv {

/// A snapshot feed that answers what it was given: `fetchData` ignores its
/// arguments and emits `fetched` at once with the video frame, the thermal
/// frame, 0.0, 0.0, the camera distance, the camera type, the camera pose and
/// the dose rate, each as last set (null images and default values at
/// first; the camera type starts as `CameraType::Unknown`), and the
/// request's number (1, 2, ... in the order of the calls).
class MISSIONFAKES_EXPORT TestSnapshotFeed : public ISnapshotFeed
{
    Q_OBJECT

public:
    TestSnapshotFeed();
    ~TestSnapshotFeed() override;

    quint64 fetchData(const Time& logTime, const QString& cameraImage) override;

    void setVideoFrame(const QImage& frame) { m_videoFrame = frame; }
    void setThermalFrame(const QImage& frame) { m_thermalFrame = frame; }
    void setCameraDistance(const Length& distance) { m_cameraDistance = distance; }
    void setCameraType(const CameraType& type) { m_cameraType = type; }
    void setCameraPosition(const Position& position) { m_cameraPosition = position; }
    void setRadiationDoseRate(const RadiationDoseRate& rate) { m_radiationDoseRate = rate; }

private:
    QImage m_videoFrame;
    QImage m_thermalFrame;
    Length m_cameraDistance;
    CameraType m_cameraType = CameraType::Unknown;
    Position m_cameraPosition;
    RadiationDoseRate m_radiationDoseRate;
    quint64 m_requests = 0;
};

} // namespace korv
