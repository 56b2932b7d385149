/*
 * Turns one flight's log and videos into the IMU samples and frame list that a mapping run works
 * from. extractFlightData picks a reader by the log's detected format, and both readers take the
 * same path: load the log, measure the videos, cap the stop time at the videos' end, extract the
 * IMU samples, then the frame timestamps. The IMU step fills cameraStart, which the timestamp step
 * needs, so their order is fixed. A reader stops at the first step that fails and leaves a
 * translated text in error.
 */
#include "viomapping/IMappingEngine.h"

#include <connection/KelnetEndpoint.h>
#include <logreader/LogDecoder.h>
#include <robot/Robot.h>
#include <telemetryfeed/FlightLogFormat.h>
#include <telemetryfeed/KelnetLogFeed.h>

#include <memory>

namespace korv {

namespace {

// Begins with the full stop that ends the sentence before it, so it is appended straight after a
// path.
QString contactEnding()
{
    return IMappingEngine::tr(".\nContact Korvane Support for more information.");
}

QString readError(const QString& path)
{
    return IMappingEngine::tr("[Mapping engine error] Error while reading the log file.\n") + path + contactEnding();
}

QString imuError(const QString& path)
{
    return IMappingEngine::tr("[Mapping engine error] Error while extracting IMU data from the log file.\n") + path
        + contactEnding();
}

QString timestampsError(const QString& path)
{
    return IMappingEngine::tr("[Mapping engine error] Error while extracting video timestamps from the log file.\n")
        + path + contactEnding();
}

// The videos' length, or false with the error text when a video does not open.
bool videosLength(const QStringList& videos, Time& length, QString& error)
{
    length = IMappingEngine::getVideosLength(videos);
    // An invalid length is how getVideosLength reports videos it could not read.
    if (length.isValid())
        return true;
    error = IMappingEngine::tr(
        "[Mapping engine error] Cannot read video files.\nContact Korvane Support for more information.");
    return false;
}

} // namespace

bool IMappingEngine::extractFlightDataFromLog(const QString& logPath, const QStringList& videos, Time start,
                                              Time stop, QList<Imu>& samples, QList<MaskedFrame>& frames,
                                              QString& error, QSharedPointer<TaskInfo> task, QTextStream& log)
{
    // The parsed log is owned here and lent to the steps below as a plain pointer; a null result
    // counts as a read error.
    const std::unique_ptr<LogFile> file(LogDecoder().parse(logPath, task));
    if (!file) {
        error = readError(logPath);
        return false;
    }
    Time length;
    if (!videosLength(videos, length, error))
        return false;
    const Time end = start + length;
    // A stop of zero means "up to the end of the videos". With start 10 s and 60 s of video, end
    // is 70 s: a stop of 0 or 90 s becomes 70 s, and a stop of 40 s is kept.
    if (stop == Time(0, sec, true) || stop > end)
        stop = end;

    unsigned int cameraStart = 0;
    if (!extractImuFromLog(file.get(), start, stop, cameraStart, samples, log)) {
        error = imuError(logPath);
        return false;
    }
    QList<Time> times;
    if (!extractVideoFramesTimestampsFromLog(file.get(), cameraStart, times, log)) {
        error = timestampsError(logPath);
        return false;
    }
    // Needs the timestamps found just before, since the masking data is matched to those frames.
    if (!extractFramesMaskingDataFromLog(file.get(), cameraStart, times, frames)) {
        error = tr("[Mapping engine error] Error while extracting servo angles from the log file.\n") + logPath
            + contactEnding();
        return false;
    }
    return true;
}

bool IMappingEngine::extractFlightDataFromKvn(const QString& logPath, const QStringList& videos, Time start,
                                              Time stop, QList<Imu>& samples, QList<MaskedFrame>& frames,
                                              QString& error, QSharedPointer<TaskInfo> task, QTextStream& log)
{
    Robot robot;
    KelnetEndpoint endpoint;
    {
        // The feed lives only in this inner block: it is destroyed before the data it loaded into
        // robot is read below.
        KelnetLogFeed feed(&robot, &endpoint);
        if (!feed.load(logPath, task)) {
            error = readError(logPath);
            return false;
        }
    }
    Time length;
    if (!videosLength(videos, length, error))
        return false;
    const Time end = start + length;
    // Here an invalid stop is also taken as no stop given.
    if (!stop.isValid() || stop == Time(0, sec, true) || stop > end)
        stop = end;

    Time cameraStart;
    if (!extractImuFromRobot(robot, start, stop, cameraStart, samples, log)) {
        error = imuError(logPath);
        return false;
    }
    QList<Time> times;
    if (!extractVideoFramesTimestampsFromRobot(robot, cameraStart, times, log)) {
        error = timestampsError(logPath);
        return false;
    }
    // This reader extracts no servo angles, so each frame is made from its timestamp alone.
    for (const Time& t : times)
        frames.append(MaskedFrame(t));
    return true;
}

bool IMappingEngine::extractFlightData(const QString& logPath, const QStringList& videos, Time start, Time stop,
                                       QList<Imu>& samples, QList<MaskedFrame>& frames, QString& error,
                                       QSharedPointer<TaskInfo> task, QTextStream& log)
{
    switch (detectFlightLogFormat(logPath)) {
    case FlightLogFormat::PacketLog:
        return extractFlightDataFromKvn(logPath, videos, start, stop, samples, frames, error, task, log);
    case FlightLogFormat::Tarvo2Log:
        return extractFlightDataFromLog(logPath, videos, start, stop, samples, frames, error, task, log);
    // An unknown format leaves the switch and is reported as a read error.
    case FlightLogFormat::Unknown:
        break;
    }
    error = readError(logPath);
    return false;
}

} // namespace korv
