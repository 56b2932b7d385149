#pragma once

#include <robotlinkfakes/robotlinkfakes_export.h>

#include <robotlink/IRobotDetector.h>

namespace korv {

/// A drone detector driven by the test: it polls nothing, and detections
/// come only from `fakeDetectRobot` / `fakeUndetectRobot`.
///
/// A detection is on loopback: target 127.0.0.1 port 12340, local 127.0.0.1
/// port 12341. Unlike the real detector the id is the one given, so a
/// repeated id is detected again.
class ROBOTLINKFAKES_EXPORT TestRobotDetector : public IRobotDetector
{
    Q_OBJECT

public:
    static constexpr ushort targetPort = 12340;
    static constexpr ushort localPort = 12341;

    explicit TestRobotDetector(QObject* parent);
    TestRobotDetector();
    ~TestRobotDetector() override;

    void fakeDetectRobot(int id);
    void fakeUndetectRobot(int id);

signals:
    /// Emitted by every `startDetection` (spelled as callers know it).
    void startDectectionCalled();

public slots:
    void startDetection() override;
    /// Does nothing.
    void detectRobots() override;

protected:
    TestRobotDetector(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
