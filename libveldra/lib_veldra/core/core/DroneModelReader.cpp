/*
 * Fills a new drone model from a flight log and optional thermal metadata, then hands it to the
 * application's thread. The detected format picks the feed that reads the log under a sub-task,
 * and whether that reading worked decides the outcome of `info`. A failed reading still returns a
 * model, so the caller takes it over in either case.
 */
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
    bool read = false;
    QString why;
    switch (detectFlightLogFormat(logPath, &why)) {
    case FlightLogFormat::PacketLog: {
        // Declared before the feed that holds its address, so it is destroyed after it.
        KelnetEndpoint endpoint;
        KelnetLogFeed feed(robot, &endpoint);
        read = feed.load(logPath, reading);
        break;
    }
    case FlightLogFormat::Tarvo2Log: {
        Tarvo2LogFeed feed(robot);
        read = feed.load(logPath, reading);
        break;
    }
    case FlightLogFormat::Unknown:
        qCWarning(lcCore).noquote() << "Flight log of no known kind, not read:" << (why.isEmpty() ? logPath : why);
        break;
    }
    // Only a feed that gave no failure of its own gets this general text, as the sub-task's
    // message is passed on to `info` below. An abort is not turned into a failure.
    if (!read && !info->isAbortRequested() && reading->result() != Tasks::Failure)
        reading->setFailed(FlightManager::tr("The flight log cannot be read: %1").arg(why.isEmpty() ? logPath : why));
    if (!thermalMetadataPath.isEmpty()) {
        QString error;
        const TimeVector<ThermalFrameInfo> frames = VideoMetaDataFileManager::read(thermalMetadataPath, &error);
        // An error only warns: frames that did come back are still appended, and the task's
        // outcome stays as the log left it.
        if (!error.isEmpty())
            qCWarning(lcCore).noquote() << "Thermal metadata not read:" << error;
        for (int i = 0; i < frames.size(); ++i)
            robot->editThermalFramesInfo()->append(frames.at(i));
    }
    robot->computeThermalVideoMinMax();
    // Qt lets an object be pushed only from the thread it lives in, so this has to happen here on
    // the worker. It comes after the last change to the model, which the worker must not touch
    // afterwards.
    robot->moveToThread(QCoreApplication::instance()->thread());
    // A log that did not read fails the task with the reason; the drone
    // model is still given (empty) so the flight stays usable.
    if (read)
        info->setSucceeded(QString());
    else if (!info->isAbortRequested())
        info->setFailed(reading->message());
    return robot;
}

} // namespace korv
