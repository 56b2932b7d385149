/*
 * Turns a test's calls straight into detector signals and keeps no record of the ids, so repeated
 * detections and undetections of unknown ids are emitted as well.
 */
#include "robotlinkfakes/TestRobotDetector.h"

namespace korv {

TestRobotDetector::TestRobotDetector(QObject* parent)
    : IRobotDetector(parent)
{
}

TestRobotDetector::TestRobotDetector()
    : IRobotDetector()
{
}

TestRobotDetector::TestRobotDetector(QObjectPrivate& dd, QObject* parent)
    : IRobotDetector(dd, parent)
{
}

TestRobotDetector::~TestRobotDetector() = default;

void TestRobotDetector::fakeDetectRobot(int id)
{
    emit robotDetected(id, QHostAddress(QHostAddress::LocalHost), targetPort, QHostAddress(QHostAddress::LocalHost),
                       localPort);
}

void TestRobotDetector::fakeUndetectRobot(int id)
{
    emit robotUndetected(id);
}

void TestRobotDetector::startDetection()
{
    // The signal is the whole effect; no detection follows from it.
    emit startDectectionCalled();
}

void TestRobotDetector::detectRobots()
{
}

} // namespace korv
