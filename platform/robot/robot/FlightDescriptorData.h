#pragma once

#include <robot/Identification.h>
#include <robot/Statistics.h>
#include <robot/robot_export.h>

#include <units/Time.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace korv {

/// The description of one recorded flight, as the flight list, importer,
/// flight files and exports pass it around (by value, also in queued signals:
/// registered as the meta-type "korv::FlightDescriptorData" when the library
/// loads).
///
/// It holds the flight's identity (uuid, the drone's identification, date,
/// duration, phase), its mission fields (inspection name, flight name, flight
/// number and count, from which the display text is made), what it holds
/// (map, thermal, radiation, lidar) and the absolute paths of its files: the
/// flight file (".ekvo") first, then the flight log, the videos, the thermal
/// video and its metadata, the thumbnail, debug files, the onboard computer's
/// bag file and the lidar metadata files.
class ROBOT_EXPORT FlightDescriptorData
{
public:
    FlightDescriptorData() = default;
    /// An empty description of the flight with this uuid (may be empty).
    explicit FlightDescriptorData(const QString& uuid) : m_uuid(uuid) {}

    const QString& uuid() const { return m_uuid; }
    void setUuid(const QString& uuid) { m_uuid = uuid; }

    /// The drone that flew the flight.
    const Identification& robot() const { return m_robot; }
    Identification* editRobot() { return &m_robot; }
    void setRobot(const Identification& robot) { m_robot = robot; }
    /// The drone's lifetime counters when it flew the flight (empty when
    /// unknown).
    const Statistics& robotStatistics() const { return m_robotStatistics; }
    void setRobotStatistics(const Statistics& statistics) { m_robotStatistics = statistics; }

    /// When the flight started (UTC); invalid when unknown.
    const QDateTime& dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime& dateTime) { m_dateTime = dateTime; }
    const Time& duration() const { return m_duration; }
    void setDuration(const Time& duration) { m_duration = duration; }
    /// Where the video starts on the log's time line; invalid when unknown.
    const Time& videoOffset() const { return m_videoOffset; }
    void setVideoOffset(const Time& offset) { m_videoOffset = offset; }
    /// 0 idle, 1 in flight, 2 hand-held; -1 unknown.
    int phase() const { return m_phase; }
    void setPhase(int phase) { m_phase = phase; }

    const QString& inspectionName() const { return m_inspectionName; }
    const QString& flightName() const { return m_flightName; }
    /// -1 when not set.
    int flightNumber() const { return m_flightNumber; }
    /// The date the mission fields were given for (the flight's date by default).
    const QDateTime& missionDate() const { return m_missionDate; }
    /// Sets the four mission fields at once.
    void setMission(const QString& inspectionName, const QString& flightName, int flightNumber,
                    const QDateTime& date);
    /// How many flights the inspection has; -1 when not set.
    int flightCount() const { return m_flightCount; }
    void setFlightCount(int count) { m_flightCount = count; }
    /// The text naming the flight in lists: the inspection name, the flight
    /// name and "#<number>" (each only when set), joined by " - "; the
    /// flight's date as "yyyy-MM-dd hh:mm" when none is set; the uuid when
    /// the date is unknown too.
    QString flightDisplay() const;

    bool hasMap() const { return m_hasMap; }
    void setHasMap(bool has) { m_hasMap = has; }
    bool hasThermal() const { return m_hasThermal; }
    void setHasThermal(bool has) { m_hasThermal = has; }
    bool hasRadiation() const { return m_hasRadiation; }
    void setHasRadiation(bool has) { m_hasRadiation = has; }
    bool hasLidar() const { return m_hasLidar; }
    void setHasLidar(bool has) { m_hasLidar = has; }
    /// Whether the drone built a map during the flight.
    bool isMapping() const { return m_isMapping; }
    void setIsMapping(bool mapping) { m_isMapping = mapping; }

    const QDateTime& lastOpenedDateTimeUtc() const { return m_lastOpened; }
    void setLastOpenedDateTimeUtc(const QDateTime& dateTime) { m_lastOpened = dateTime; }

    /// The flight file (".ekvo") that holds this description.
    const QString& ekvoFilePath() const { return m_ekvoFilePath; }
    void setEkvoFilePath(const QString& path) { m_ekvoFilePath = path; }
    const QString& flightLogFilePath() const { return m_flightLogFilePath; }
    void setFlightLogFilePath(const QString& path) { m_flightLogFilePath = path; }
    const QStringList& videoFilesPaths() const { return m_videoFilesPaths; }
    void setVideoFilesPaths(const QStringList& paths) { m_videoFilesPaths = paths; }
    const QString& thermalVideoFilePath() const { return m_thermalVideoFilePath; }
    void setThermalVideoFilePath(const QString& path) { m_thermalVideoFilePath = path; }
    const QString& thermalVideoMetaDataFilePath() const { return m_thermalVideoMetaDataFilePath; }
    void setThermalVideoMetaDataFilePath(const QString& path) { m_thermalVideoMetaDataFilePath = path; }
    const QString& thumbnailFilePath() const { return m_thumbnailFilePath; }
    void setThumbnailFilePath(const QString& path) { m_thumbnailFilePath = path; }
    const QStringList& debugFilesPaths() const { return m_debugFilesPaths; }
    void setDebugFilesPaths(const QStringList& paths) { m_debugFilesPaths = paths; }
    const QString& obcBagFilePath() const { return m_obcBagFilePath; }
    void setObcBagFilePath(const QString& path) { m_obcBagFilePath = path; }
    const QStringList& lidarMetadataFilesPaths() const { return m_lidarMetadataFilesPaths; }
    void setLidarMetadataFilesPaths(const QStringList& paths) { m_lidarMetadataFilesPaths = paths; }

    /// Every file path of the flight that is set, in the order of the class
    /// comment, the flight file first.
    QStringList flightFiles() const;
    /// The summed size in bytes of the flight's files, as last computed by
    /// whoever set it; 0 until then.
    qint64 flightFilesSize() const { return m_flightFilesSize; }
    void setFlightFilesSize(qint64 size) { m_flightFilesSize = size; }

    bool operator==(const FlightDescriptorData& other) const;
    bool operator!=(const FlightDescriptorData& other) const { return !(*this == other); }

private:
    QString m_uuid;
    Identification m_robot;
    Statistics m_robotStatistics;
    QDateTime m_dateTime;
    Time m_duration;
    Time m_videoOffset;
    int m_phase = -1;
    QString m_inspectionName;
    QString m_flightName;
    int m_flightNumber = -1;
    QDateTime m_missionDate;
    int m_flightCount = -1;
    bool m_hasMap = false;
    bool m_hasThermal = false;
    bool m_hasRadiation = false;
    bool m_hasLidar = false;
    bool m_isMapping = false;
    QDateTime m_lastOpened;
    QString m_ekvoFilePath;
    QString m_flightLogFilePath;
    QStringList m_videoFilesPaths;
    QString m_thermalVideoFilePath;
    QString m_thermalVideoMetaDataFilePath;
    QString m_thumbnailFilePath;
    QStringList m_debugFilesPaths;
    QString m_obcBagFilePath;
    QStringList m_lidarMetadataFilesPaths;
    qint64 m_flightFilesSize = 0;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::FlightDescriptorData)
