#include <core/DroneModelReader_p.h>

#include <core/CoreLogging_p.h>
#include <core/FlightManager.h>

#include <connection/KelnetEndpoint.h>
#include <robot/Robot.h>
#include <scenedata/VideoMetaDataFileManager.h>
#include <tasks/TaskInfo.h>
#include <telemetryfeed/FlightLogFormat.h>
#include <telemetryfeed/KelnetLogFeed.h>
#include <telemetryfeed/Tarvo2LogFeed.h>

#include <QCoreApplication>
#include <QThread>

namespace korv {

Robot* readDroneModel(const QString& logPath, const QString& thermalMetadataPath, const TaskInfoPtr& info)
{
    auto* robot = new Robot;
    const TaskInfoPtr reading =
        info->addSubTask(FlightManager::tr("Reading flight log"), QString(), QStringLiteral("read_flight_log"));
    switch (detectFlightLogFormat(logPath)) {
    case FlightLogFormat::PacketLog: {
        KelnetEndpoint endpoint;
        KelnetLogFeed feed(robot, &endpoint);
        feed.load(logPath, reading);
        break;
    }
    case FlightLogFormat::Tarvo2Log: {
        Tarvo2LogFeed feed(robot);
        feed.load(logPath, reading);
        break;
    }
    case FlightLogFormat::Unknown:
        qCWarning(lcCore) << "Flight log of no known kind, not read:" << logPath;
        reading->setFailed(FlightManager::tr("The flight log cannot be read: %1").arg(logPath));
        break;
    }
    if (!thermalMetadataPath.isEmpty()) {
        const TimeVector<ThermalFrameInfo> frames = VideoMetaDataFileManager::read(thermalMetadataPath);
        for (int i = 0; i < frames.size(); ++i)
            robot->editThermalFramesInfo()->append(frames.at(i));
    }
    robot->computeThermalVideoMinMax();
    robot->moveToThread(QCoreApplication::instance()->thread());
    info->setSucceeded(QString());
    return robot;
}

} // namespace korv
