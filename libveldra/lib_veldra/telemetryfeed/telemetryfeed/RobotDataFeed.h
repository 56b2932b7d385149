#pragma once

#include <telemetryfeed/telemetryfeed_export.h>

#include <QObject>

namespace korv {

class Robot;

/// The base of every feed that fills a robot data model. The feed never owns
/// the robot, which must outlive it.
class TELEMETRYFEED_EXPORT RobotDataFeed : public QObject
{
public:
    RobotDataFeed(Robot* robot, QObject* parent);

    Robot* robot() const { return m_robot; }

private:
    Robot* m_robot;
};

} // namespace korv
