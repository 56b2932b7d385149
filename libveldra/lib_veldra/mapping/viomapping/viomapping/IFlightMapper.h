#pragma once

#include <viomapping/VioMapFiles.h>
#include <viomapping/viomapping_export.h>

#include <dronespec/DroneSpecType.h>
#include <tasks/Tasks.h>

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace korv {

class IMappingEngine;

/// Maps one flight: keeps the flight's inputs, turns an options map into one
/// mapping run and relays the run's temporary maps.
///
/// Options keys (absent keys take the default): "robot_id" ("no_robot_id_set"),
/// "flight_uuid" ("flight_uuid"), "start" and "stop" (seconds, 0),
/// "do_calibration" (false), "use_cam_imu_calib_file" (false),
/// "overwrite_export" (true).
class VIOMAPPING_EXPORT IFlightMapper : public QObject
{
    Q_OBJECT
public:
    static const QString RobotIdKey;
    static const QString FlightUuidKey;
    static const QString StartKey;
    static const QString StopKey;
    static const QString DoCalibrationKey;
    static const QString UseCamImuCalibFileKey;
    static const QString OverwriteExportKey;
    static const QString DefaultRobotId;
    static const QString DefaultFlightUuid;

    IFlightMapper(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                  DroneSpecType::Type robotType, QObject* parent = nullptr);
    ~IFlightMapper() override;

    virtual TaskPtr buildMapForFlight(const QVariantMap& options, bool cleanUp) = 0;
    virtual VioMapFiles vioMapFiles() const = 0;
    virtual IMappingEngine* mappingEngine() const = 0;

    QStringList videoFiles() const { return m_videoFiles; }
    QString logFile() const { return m_logFile; }
    QDir vioFolder() const { return m_vioFolder; }
    DroneSpecType::Type robotType() const { return m_robotType; }
    quint16 trackingFailuresCount() const { return m_trackingFailuresCount; }
    void setTrackingFailuresCount(quint16 count) { m_trackingFailuresCount = count; }

    /// Finds a flight folder's one or two videos ("*.MOV", any case, sorted
    /// by name) and its one log ("*.LOG"); false with a debug line otherwise.
    static bool retrieveFlightFiles(const QDir& folder, QStringList& videos, QString& log);

signals:
    void temporaryMapGenerated(const QList<korv::VioMapFiles>& mapFiles);

private:
    QStringList m_videoFiles;
    QString m_logFile;
    QDir m_vioFolder;
    DroneSpecType::Type m_robotType;
    quint16 m_trackingFailuresCount = 0;
};

} // namespace korv
