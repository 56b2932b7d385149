#pragma once

#include <viomapping/MappingTypes.h>
#include <viomapping/MaskedFrame.h>
#include <viomapping/VioMapFiles.h>
#include <viomapping/viomapping_export.h>

#include <dronespec/DroneSpecType.h>
#include <robot/Samples.h>
#include <tasks/Tasks.h>
#include <units/Time.h>

#include <QDir>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <utility>

namespace korv {

namespace detail {
class FrontendLog;
}

class LogFile;
class Robot;
class TaskInfo;

/// The engine behind a flight mapper: prepares the VIO input folder of a run
/// (imu0.csv, camera0.csv, the folder "camera" and frontend.log), drives the
/// back end and reports its progress as signals.
///
/// The static extraction functions read a model-2 flight log or a robot model
/// filled from a packet log; they run on the worker of a mapping run and
/// write their messages into the front-end log stream they are given.
class VIOMAPPING_EXPORT IMappingEngine : public QObject
{
    Q_OBJECT
public:
    /// Window of samples given to the gap repair.
    static const quint16 s_imuFilterSize;
    /// The camera's rolling-shutter duration (16.75 ms).
    static const Time s_camRollingShutterDuration;
    /// A frame step longer than the mean interval plus this is a gap (17 ms).
    static const Time s_camMaxDtFramesAllowed;

    explicit IMappingEngine(bool printProgress, QObject* parent = nullptr);
    ~IMappingEngine() override;

    virtual TaskPtr mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                              const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                              const Time& start, const Time& stop, ushort maxTrackingFailure,
                              ushort optimizationRound, bool calibrationFlight, bool useCamImuCalibFile,
                              bool overwriteExport, bool cleanUp) = 0;
    virtual TaskPtr update() = 0;
    virtual bool checkAvailability(QString& message) = 0;
    virtual QString backendRuntime() const = 0;
    virtual VioMapFiles vioMapFiles() const = 0;

    /// Why the last `mapFlight` answered no task, as a text for the user;
    /// empty when it answered one, or before any call.
    QString refusal() const;

    static QString imuFileName();
    static QString cameraFileName();
    static QString cameraFolderName();
    static QString logFileName();

    /// Names frontend.log in the folder and opens it (truncating); on failure
    /// the engine logs a warning and runs without the file.
    ///
    /// The file has one writer: `log` (any thread) and the text stream of
    /// `logTextStream` (one worker at a time: the step that reads the log)
    /// both write through it, a line at a time under one lock.
    void initLogging(const QDir& vioFolder);
    void log(const QString& message);
    static void log(const QString& message, QTextStream& stream);
    QTextStream& logTextStream();

    /// The console progress bar; nothing when the flag is off or total is 0.
    void printProgress(QString title, quint64 done, quint64 total) const;

    /// Writes imu0.csv whole or not at all. An existing file is kept when
    /// overwrite is false.
    static bool writeImuToFile(bool overwrite, const QDir& vioFolder, const QList<Imu>& samples, QString& error,
                               QSharedPointer<TaskInfo> task);
    /// Writes camera0.csv (image height 540) whole or not at all.
    bool writeVideoFramesToFile(bool overwrite, const QDir& vioFolder, const QList<MaskedFrame>& frames,
                                QString& error) const;

    static Time getImuDeltaTime(const LogFile* file);
    static Time getCameraToImuSync(Time dt);
    static void fixDuplicatedImuTimestamps(Time dt, const QList<Imu>& input, QList<Imu>& output,
                                           QList<Time>& duplicated);
    static bool fixMissingImuData(const Time& dt, unsigned short window, const QList<Imu>& input,
                                  QList<Imu>& output, QList<std::pair<Time, Time>>& missing);

    static bool extractVideoFramesTimestampsFromLog(const LogFile* file, unsigned int cameraStart, QList<Time>& times,
                                                    QTextStream& log);
    static bool extractVideoFramesTimestampsFromRobot(const Robot& robot, const Time& cameraStart,
                                                      QList<Time>& times, QTextStream& log);
    static bool extractServoAngle(const LogFile* file, unsigned int start, unsigned int stop,
                                  QList<MaskedFrame>& samples);
    static int getClosestServoIndexAtTime(const Time& t, const QList<MaskedFrame>& samples, int startIndex);
    static bool retrieveServoAnglesAtFramesTime(const QList<Time>& frameTimes, const QList<MaskedFrame>& samples,
                                                QList<MaskedFrame>& frames);
    static bool extractFramesMaskingDataFromLog(const LogFile* file, unsigned int cameraStart,
                                                const QList<Time>& frameTimes, QList<MaskedFrame>& frames);
    static bool extractFramesMaskingDataFromRobot(const Robot& robot, const Time& cameraStart,
                                                  const QList<Time>& frameTimes, QList<MaskedFrame>& frames);
    /// The summed length of the videos; invalid when one does not open.
    static Time getVideosLength(const QStringList& videos);

    /// Decodes the videos and writes the frames of the window as 960 x 540
    /// grey PNG images into the folder "camera", and camera0.csv.
    bool extractVideoFrames(bool overwrite, const QStringList& videos, const QDir& vioFolder, const Time& start,
                            const Time& stop, const QList<MaskedFrame>& frames, QSharedPointer<TaskInfo> task);

signals:
    void updateEngineStarted(korv::TaskPtr updateTask);
    void processingError(korv::MappingError errorType, const QString& errorMsg);
    void startedTracking();
    void trackingFailure(ushort failureNo, const korv::Time& failTime);
    void trackingComplete(ushort nbFailure, QList<korv::VioMapFiles> mapFiles);
    void startedOpti();
    void optiUpdate(const korv::VioMapFiles& map);
    void singleFlightMappingResults(double quality, const korv::VioMapFiles& map);

protected:
    virtual bool initialize(QSharedPointer<TaskInfo> task) = 0;
    /// Records why `mapFlight` answers no task (an empty text: it answers one).
    void setRefusal(const QString& text);
    virtual void cleanUpResources();

    static bool extractImuFromLog(const LogFile* file, const Time& start, const Time& stop, unsigned int& cameraStart,
                                  QList<Imu>& samples, QTextStream& log);
    static bool extractImuFromRobot(const Robot& robot, const Time& start, const Time& stop, Time& cameraStart,
                                    QList<Imu>& samples, QTextStream& log);
    static bool createMissingImuData(const Imu& before, const Imu& after, const Time& dt, const QVector3D& gyroSlope,
                                     const QVector3D& gyroIntercept, const QVector3D& accSlope,
                                     const QVector3D& accIntercept, QList<Imu>& created);

    static bool extractFlightDataFromLog(const QString& logPath, const QStringList& videos, Time start, Time stop,
                                         QList<Imu>& samples, QList<MaskedFrame>& frames, QString& error,
                                         QSharedPointer<TaskInfo> task, QTextStream& log);
    static bool extractFlightDataFromKvn(const QString& logPath, const QStringList& videos, Time start, Time stop,
                                         QList<Imu>& samples, QList<MaskedFrame>& frames, QString& error,
                                         QSharedPointer<TaskInfo> task, QTextStream& log);
    /// One of the two above, chosen by the log's content
    /// (`detectFlightLogFormat`), whatever the file is called; a log of
    /// neither kind fails with the reading error.
    static bool extractFlightData(const QString& logPath, const QStringList& videos, Time start, Time stop,
                                  QList<Imu>& samples, QList<MaskedFrame>& frames, QString& error,
                                  QSharedPointer<TaskInfo> task, QTextStream& log);

private:
    static bool repairImu(const Time& dt, const QList<Imu>& extracted, QList<Imu>& samples, QTextStream& log);

    bool m_printProgress;
    QString m_refusal;
    std::unique_ptr<detail::FrontendLog> m_log;
    QTextStream m_logStream;
};

} // namespace korv
