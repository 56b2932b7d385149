#pragma once

#include <viomapping/IMappingEngine.h>
#include <viomapping/MaplabCom.h>
#include <viomapping/viomapping_export.h>

#include <tasks/Tasks.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVersionNumber>

class QTimer;

namespace korv {

/// The mapping engine of a back end reached over the MaplabCom protocol.
///
/// `mapFlight` prepares one run and answers its main task; starting that
/// task builds the tree of four steps (each a `ConcurrentTask<bool>` on the
/// global thread pool, a sub-task of the main task):
///
/// | identifier               | title                     | weight | work                          |
/// |--------------------------|---------------------------|--------|-------------------------------|
/// | "maplab_initialization"  | "VIO engine initialization" | 1    | `initialize`                  |
/// | "maplab_extraction"      | "IMU data extraction"     | 1      | `exportImuData`               |
/// | "maplab_visual_tracking" | "Visual tracking"         | 50     | `extractVideoFrames`          |
/// | "maplab_optimization"    | "Map optimization"        | 50     | `startFlightMappingPipeline`  |
///
/// Initialisation, then extraction, then tracking and optimisation side by
/// side. The main task succeeds once the optimisation step succeeded and the
/// tracking step has ended; a step that fails or is aborted ends it the same
/// way, and asks the other steps at work to stop. The run ends (clean-up, then
/// the main task's `Task::finished`) once every started step has returned, so
/// the front-end log holds each step's result and nothing is removed while a
/// step still writes. The main task's information may record its outcome
/// earlier (a step's failure reaches it at once).
///
/// An engine destroyed before its run ended (an owner may delete it as soon
/// as the outcome is known) stops the steps still at work, waits for them
/// while the event loop turns, then ends the run the same way: clean-up, and
/// `Task::finished` of a main task it records aborted when it has no outcome
/// yet. An implementation whose `initialize` uses its own members calls
/// `endRunBeforeDestruction` first in its destructor. An engine serves one
/// run: a second `mapFlight` is refused, also after the first run ended.
///
/// The VIO folder: a folder a run used carries a marker file
/// (`vioFolderMarkerName`) that lists the entries the runs wrote there (the
/// files and folders named in it, one a line, after a "#" header line). An
/// existing folder is used only when it carries the marker and is not the
/// flight's input folder or a parent of it: with the export overwritten the
/// listed entries are removed, and only those, so what a user put there
/// stays; otherwise they are reused. An empty or new folder is used and
/// marked. The home folder and a file-system root are never used, even empty;
/// any other folder refuses the run (null task, critical log naming it).
///
/// Optimisation: the step sends the request and waits until the back end's
/// verdict (the message slots set it), a lost connection or a protocol-version
/// error (the step fails with a "[Communication error] …" text naming it), or
/// an abort, noticed within 200 ms (the step ends aborted).
///
/// Calibration files live in `cameraCalibrationFolder`, one per drone
/// ("<drone id>.yaml"). A drone identifier that is not a plain file name
/// (`FilesUtils::validateName`) is never used in a path: nothing is read or
/// saved for it, with a warning. Saving goes through a temporary copy in the
/// same folder, so a failed copy keeps the previous calibration.
///
/// What an implementation provides (the back end's place): `update`,
/// `checkAvailability`, `backendRuntime`, `initialize` (start the back end
/// through `startBackend`, then `startMapcom`, failing the step when either
/// fails) and `startBackend`; it creates the client with `setClient` (which
/// wires the client's signals to the slots here) and chooses the port with
/// `setPort` before `startMapcom`.
///
/// Threads: the engine, its client, tasks and their information objects live
/// on the engine's thread; the work functions run on workers and hand every
/// outgoing message to that thread through `sendMsgFromRootThread`.
class VIOMAPPING_EXPORT IMaplabEngine : public IMappingEngine
{
    Q_OBJECT
public:
    /// Waits of a run.
    static const int s_abortCheckIntervalMs;   ///< 200
    static const int s_optiProgressIntervalMs; ///< 1000

    explicit IMaplabEngine(bool printProgress, QObject* parent = nullptr);
    ~IMaplabEngine() override;

    TaskPtr mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                      const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                      const Time& start, const Time& stop, ushort maxTrackingFailure, ushort optimizationRound,
                      bool calibrationFlight, bool useCamImuCalibFile, bool overwriteExport, bool cleanUp) override;
    VioMapFiles vioMapFiles() const override;
    /// "/workspace_" and 32 lower-case hexadecimal digits: the VIO folder as
    /// the back end sees it.
    QString containerWorkspaceFolder() const;

    /// The application's local data folder, then "camera-calibrations".
    static QString cameraCalibrationFolder();
    static QVersionNumber compatBackendVersion();
    static QVersionNumber engineFrontendVersion();
    /// The file this engine leaves in each VIO folder it makes.
    static QString vioFolderMarkerName();
    /// Where the back end writes the calibration of a calibration flight,
    /// relative to the VIO folder.
    static QString newCalibrationPath();

signals:
    /// A protocol message to send, emitted by a step on its worker.
    void sendMsgFromRootThread(const QString& msg);

protected:
    void cleanUpResources() override;
    virtual bool startBackend(QSharedPointer<TaskInfo> task) = 0;

    /// Makes `client` (a child of this engine) the engine's client and
    /// connects its message signals to the "onRecv…" slots and
    /// `sendMsgFromRootThread` to `onSendMsgFromRootThread`.
    void setClient(MaplabCom* client);
    MaplabCom* client() const;
    void setPort(quint16 port);
    quint16 port() const;

    /// Connects the client to localhost on the port and waits for the
    /// handshake (on a worker). False on a communication error, when the
    /// client gave up, or when the initialisation step is asked to abort.
    bool startMapcom();
    /// Ends a run still under way as the destructor would (see above); does
    /// nothing when there is no run or it has ended. Idempotent.
    void endRunBeforeDestruction();
    bool exportImuData(bool overwrite, const QString& logFile, const QStringList& videoFiles, const QDir& vioFolder,
                       const Time& start, const Time& stop, QSharedPointer<TaskInfo> task, QTextStream& log);
    bool startFlightMappingPipeline(const QString& flightId, DroneSpecType::Type robotType, const Time& start,
                                    const Time& stop, ushort maxTrackingFailure, ushort optimizationRound,
                                    bool calibrationFlight, const QString& calibrationFile,
                                    QSharedPointer<TaskInfo> task);
    void finishedTask(quint64 uid);
    TaskPtr taskFromId(quint64 uid) const;
    bool startProcessing() const;
    QString includeCalibrationFile(const QString& droneId);
    bool retrieveImuCamCalibFile(const QString& droneId, QFileInfo& file);
    bool saveCalibrationFile();
    void logMappingParameters(const QDir& vioFolder, const QString& flightId, DroneSpecType::Type robotType,
                              const QString& calibrationFile, const Time& start, const Time& stop,
                              ushort maxTrackingFailure, ushort optimizationRound, bool calibrationFlight);
    void showProgressVideoExtraction(quint64 done, quint64 total) const;
    void showProgressMapOptimization(quint64 done, quint64 total) const;

protected slots:
    void onSendMsgFromRootThread(const QString& msg) const;
    void onRecvParsingError(const QString& message);
    void onRecvProcessingError(int errorType, const QString& errorMsg);
    void onRecvStartedTracking();
    void onRecvTrackingFailure(ushort failureNo, const korv::Time& failTime);
    void onRecvTrackingComplete(ushort mapNo, const QList<korv::VioMapFiles>& mapFiles);
    void onRecvStartedOpti();
    void onRecvOptiUpdate(const korv::VioMapFiles& map);
    void onRecvSingleFlightMappingResults(double quality, const korv::VioMapFiles& map);
    bool updateOptiProgress() const;

protected:
    /// State of the run, readable by implementations.
    QPointer<MaplabCom> m_client;
    quint16 m_port = 0;
    QDir m_vioFolder;
    bool m_cleanUp = false;
    bool m_calibrationFlight = false;
    QString m_droneId;
    VioMapFiles m_finalMap;
    QList<MaskedFrame> m_tiltSamples;
    TaskPtr m_mainTask;
    TaskPtr m_initTask;
    TaskPtr m_extractionTask;
    TaskPtr m_trackingTask;
    TaskPtr m_optimizationTask;
    QSharedPointer<TaskInfo> m_optiInfo;
    Time m_expectedOptiTime;
    QElapsedTimer m_optiClock;

private:
    struct RunArguments;
    bool prepareVioFolder(const QDir& vioFolder, const QString& logFile, const QStringList& videoFiles,
                          bool overwriteExport);
    void buildTree(const RunArguments& run);
    void finishMainTaskWhenDone();
    bool startStep(const TaskPtr& step) const;
    void handleFinishedStep(quint64 uid);
    void endRunWhenStepsReturned();
    void endRun();
    void recordRunEntries();

    const QString m_workspaceFolder;
    QTimer* m_optiTimer = nullptr;
    bool m_optimizationSucceeded = false;
    mutable QSet<quint64> m_unfinishedSteps; // started steps whose work has not returned
    bool m_mainEnded = false;
    bool m_runEnded = false;
    bool m_stopping = false;          // destroyed during the run: no further step starts
    QSet<QString> m_userEntries;      // entries of the VIO folder that no run wrote
    QStringList m_markerEntries;      // entries the marker lists
};

} // namespace korv
