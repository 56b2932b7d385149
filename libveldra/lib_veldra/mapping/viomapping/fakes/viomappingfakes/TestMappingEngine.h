#pragma once

#include <viomappingfakes/viomappingfakes_export.h>

#include <viomapping/IMappingEngine.h>

namespace korv {

/// A mapping engine that maps nothing.
///
/// - `mapFlight` ignores its arguments but the VIO folder and returns a task
///   that does nothing until started; when its scheduler starts it,
///   `trackingComplete(0, one map "vio/pointcloud.pcd",
///   "vio/trajectory.traj", "vio")` comes within the start (relative paths),
///   and one event-loop turn later the task succeeds and finishes. Like the
///   real engine it refuses a folder that holds entries but no run marker
///   (`IMaplabEngine::vioFolderMarkerName`): no task, and `refusal` names the
///   folder. It writes and removes nothing.
/// - `update` returns a task that finishes one event-loop turn later, started
///   or not: failed (result 2) when `setFailUpdate(true)` holds at that
///   moment, else succeeded (1). `updateEngineStarted` is not emitted.
/// - `checkAvailability` succeeds unless `setUnavailable` gave a text, which
///   it then answers; `initialize` succeeds; the back-end runtime is
///   "not_set"; `vioMapFiles` stays empty.
/// - The `public...` calls reach the engine's protected extraction helpers
///   unchanged, for tests.
class VIOMAPPINGFAKES_EXPORT TestMappingEngine : public IMappingEngine
{
    Q_OBJECT

public:
    explicit TestMappingEngine(QObject* parent);
    ~TestMappingEngine() override;

    TaskPtr mapFlight(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                      const QString& flightId, const QString& droneId, DroneSpecType::Type robotType,
                      const Time& start, const Time& stop, ushort maxTrackingFailure, ushort optimizationRound,
                      bool calibrationFlight, bool useCamImuCalibFile, bool overwriteExport, bool cleanUp) override;
    TaskPtr update() override;
    bool checkAvailability(QString& error) override;
    QString backendRuntime() const override;
    VioMapFiles vioMapFiles() const override;

    bool publicExtractServoAngle(const LogFile* file, uint startMs, uint stopMs, QList<MaskedFrame>& samples) const;
    int publicGetClosestServoIndexAtTime(const Time& t, const QList<MaskedFrame>& samples, int startIndex) const;
    bool publicRetrieveServoAnglesAtFramesTime(const QList<Time>& frameTimes, const QList<MaskedFrame>& samples,
                                               QList<MaskedFrame>& frames) const;

    /// Makes every update that finishes afterwards fail (true) or succeed.
    static void setFailUpdate(bool fail);
    /// Makes every later `checkAvailability` fail with this text; an empty
    /// text makes it succeed again.
    static void setUnavailable(const QString& error);

protected:
    bool initialize(QSharedPointer<TaskInfo> task) override;

private:
    QString m_backendRuntime;
    static bool m_failUpdate;
    static QString m_unavailable;
};

} // namespace korv
