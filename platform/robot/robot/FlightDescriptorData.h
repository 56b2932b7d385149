#pragma once

#include <robot/Identification.h>
#include <robot/Statistics.h>
#include <robot/robot_export.h>

#include <units/Time.h>

#include <QDateTime>
#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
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
    FlightDescriptorData();
    /// An empty description of the flight with this uuid (may be empty).
    explicit FlightDescriptorData(const QString& uuid);
    /// Copies share their data until one of them changes; a copy is never
    /// left empty, so there are no moves.
    FlightDescriptorData(const FlightDescriptorData& other);
    FlightDescriptorData& operator=(const FlightDescriptorData& other);
    ~FlightDescriptorData();

    const QString& uuid() const { return d->m_uuid; }
    void setUuid(const QString& uuid) { d->m_uuid = uuid; }

    /// The drone that flew the flight.
    const Identification& robot() const { return d->m_robot; }
    Identification* editRobot() { return &d->m_robot; }
    void setRobot(const Identification& robot) { d->m_robot = robot; }
    /// The drone's lifetime counters when it flew the flight (empty when
    /// unknown).
    const Statistics& robotStatistics() const { return d->m_robotStatistics; }
    void setRobotStatistics(const Statistics& statistics) { d->m_robotStatistics = statistics; }

    /// When the flight started (UTC); invalid when unknown.
    const QDateTime& dateTime() const { return d->m_dateTime; }
    void setDateTime(const QDateTime& dateTime) { d->m_dateTime = dateTime; }
    const Time& duration() const { return d->m_duration; }
    void setDuration(const Time& duration) { d->m_duration = duration; }
    /// Where the video starts on the log's time line; invalid when unknown.
    const Time& videoOffset() const { return d->m_videoOffset; }
    void setVideoOffset(const Time& offset) { d->m_videoOffset = offset; }
    /// 0 idle, 1 in flight, 2 hand-held; -1 unknown.
    int phase() const { return d->m_phase; }
    void setPhase(int phase) { d->m_phase = phase; }

    const QString& inspectionName() const { return d->m_inspectionName; }
    const QString& flightName() const { return d->m_flightName; }
    /// -1 when not set.
    int flightNumber() const { return d->m_flightNumber; }
    /// The date the mission fields were given for (the flight's date by default).
    const QDateTime& missionDate() const { return d->m_missionDate; }
    /// Sets the four mission fields at once.
    void setMission(const QString& inspectionName, const QString& flightName, int flightNumber,
                    const QDateTime& date);
    /// How many flights the inspection has; -1 when not set.
    int flightCount() const { return d->m_flightCount; }
    void setFlightCount(int count) { d->m_flightCount = count; }
    /// The text naming the flight in lists: the inspection name, the flight
    /// name and "#<number>" (each only when set), joined by " - "; the
    /// flight's date as "yyyy-MM-dd hh:mm" when none is set; the uuid when
    /// the date is unknown too.
    QString flightDisplay() const;

    bool hasMap() const { return d->m_hasMap; }
    void setHasMap(bool has) { d->m_hasMap = has; }
    bool hasThermal() const { return d->m_hasThermal; }
    void setHasThermal(bool has) { d->m_hasThermal = has; }
    bool hasRadiation() const { return d->m_hasRadiation; }
    void setHasRadiation(bool has) { d->m_hasRadiation = has; }
    bool hasLidar() const { return d->m_hasLidar; }
    void setHasLidar(bool has) { d->m_hasLidar = has; }
    /// Whether the drone built a map during the flight.
    bool isMapping() const { return d->m_isMapping; }
    void setIsMapping(bool mapping) { d->m_isMapping = mapping; }

    const QDateTime& lastOpenedDateTimeUtc() const { return d->m_lastOpened; }
    void setLastOpenedDateTimeUtc(const QDateTime& dateTime) { d->m_lastOpened = dateTime; }

    /// The flight file (".ekvo") that holds this description.
    const QString& ekvoFilePath() const { return d->m_ekvoFilePath; }
    void setEkvoFilePath(const QString& path) { d->m_ekvoFilePath = path; }
    const QString& flightLogFilePath() const { return d->m_flightLogFilePath; }
    void setFlightLogFilePath(const QString& path) { d->m_flightLogFilePath = path; }
    const QStringList& videoFilesPaths() const { return d->m_videoFilesPaths; }
    void setVideoFilesPaths(const QStringList& paths) { d->m_videoFilesPaths = paths; }
    const QString& thermalVideoFilePath() const { return d->m_thermalVideoFilePath; }
    void setThermalVideoFilePath(const QString& path) { d->m_thermalVideoFilePath = path; }
    const QString& thermalVideoMetaDataFilePath() const { return d->m_thermalVideoMetaDataFilePath; }
    void setThermalVideoMetaDataFilePath(const QString& path) { d->m_thermalVideoMetaDataFilePath = path; }
    const QString& thumbnailFilePath() const { return d->m_thumbnailFilePath; }
    void setThumbnailFilePath(const QString& path) { d->m_thumbnailFilePath = path; }
    const QStringList& debugFilesPaths() const { return d->m_debugFilesPaths; }
    void setDebugFilesPaths(const QStringList& paths) { d->m_debugFilesPaths = paths; }
    const QString& obcBagFilePath() const { return d->m_obcBagFilePath; }
    void setObcBagFilePath(const QString& path) { d->m_obcBagFilePath = path; }
    const QStringList& lidarMetadataFilesPaths() const { return d->m_lidarMetadataFilesPaths; }
    void setLidarMetadataFilesPaths(const QStringList& paths) { d->m_lidarMetadataFilesPaths = paths; }

    /// Every file path of the flight that is set, in the order of the class
    /// comment, the flight file first.
    QStringList flightFiles() const;
    /// The summed size in bytes of the flight's files, as last computed by
    /// whoever set it; 0 until then.
    qint64 flightFilesSize() const { return d->m_flightFilesSize; }
    void setFlightFilesSize(qint64 size) { d->m_flightFilesSize = size; }

    bool operator==(const FlightDescriptorData& other) const;
    bool operator!=(const FlightDescriptorData& other) const { return !(*this == other); }

private:
    // Shared between copies until one of them changes: a descriptor is
    // copied at every step of its way (lists, queued signals, models), and
    // its drone's identification is a QObject.
    struct Data : QSharedData
    {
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
    /// What every empty descriptor shares until it is given something:
    /// lists and rows make many, and each would make its own identification.
    static const QSharedDataPointer<Data>& emptyData();

    QSharedDataPointer<Data> d;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::FlightDescriptorData)
