#pragma once

#include <telemetryfeed/RobotDataFeed.h>
#include <telemetryfeed/telemetryfeed_export.h>

#include <robot/FlightInfo.h>
#include <robot/Identification.h>
#include <robot/RadiationSensor.h>
#include <robot/Samples.h>
#include <tasks/TaskInfo.h>

#include <QImage>
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace korv {

class LogFile;
class LogVariable;

/// The feed of a model-2 drone's flight log (and, optionally, its thermal
/// log), read by the log reader library: the groups and variables of the log
/// become the robot's series and values, and the robot becomes a Tarvo2.
///
/// - Series are read column by column and end at the shortest column; a
///   missing group or variable leaves its series empty.
/// - Times are milliseconds; angles of the state estimation are radians, the
///   camera servo angle degrees; ranges are millimetres.
/// - A log whose start time ("start_time_ms") is not a number or beyond what
///   a date and time can hold fails the load (the task fails with a text)
///   and leaves the robot untouched; `extractFlightInfo` gives such a log an
///   invalid start.
/// - The log gives no video offset: the robot's video offset is a valid zero
///   (its video starts with its log), so a time of the video is a valid time
///   of the log.
/// - Invalid radiation samples are kept, invalid, at -1.
/// - A thermal frame is stored big-endian; `readImage` copies at most the
///   19,200 pixels of the 160 × 120 image, fewer leave the rest zero.
///
/// Runs wholly on the thread that calls `load`; nothing is locked.
class TELEMETRYFEED_EXPORT Tarvo2LogFeed : public RobotDataFeed
{
public:
    static constexpr int ImageWidth = 160;
    static constexpr int ImageHeight = 120;

    explicit Tarvo2LogFeed(Robot* robot, QObject* parent = nullptr);

    bool load(const QString& path, QSharedPointer<TaskInfo> task) const;
    /// Loads the flight log and then the thermal log, each in a sub-task of
    /// its own; a thermal log that fails does not fail the load.
    bool load(const QString& logPath, const QString& thermalLogPath, QSharedPointer<TaskInfo> task) const;
    bool loadFlight(const QString& path, QSharedPointer<TaskInfo> task) const;
    bool loadThermal(const QString& path, QSharedPointer<TaskInfo> task) const;

protected:
    static FlightInfo extractFlightInfo(const LogFile& file);
    static Time extractFlightDuration(const LogFile& file);
    static Identification extractIdentification(const LogFile& file);
    static QList<Attitude> extractAttitude(const LogFile& file);
    static QList<Altitude> extractAltitude(const LogFile& file);
    static QList<TimeStampedData<Angle>> extractYawReference(const LogFile& file);
    static QList<TimeStampedData<Length>> extractAltitudeReference(const LogFile& file);
    static QList<TimeStampedData<Angle>> extractCameraPitch(const LogFile& file);
    static QList<CameraRange> extractCameraRange(const LogFile& file);
    static QList<VideoSync> extractVideoSync(const LogFile& file);
    static QList<TimeStamped> extractPointsOfInterest(const LogFile& file);
    static Time extractTotalFlightTime(const LogFile& file);
    static RadiationSensor extractRadiationSensor(const LogFile& file);
    static QList<RadiationLevel> extractRadiationLevel(const LogFile& file, bool& hasRadiation);
    static QList<VideoFrame> extractThermalFrames(const LogFile& file);

    static int findAccuracy(quint8 status, const Length& range, const Length& sigma);
    static QImage readImage(const LogVariable& variable, int index);
    static void swapBytes(quint16& value);
};

} // namespace korv
