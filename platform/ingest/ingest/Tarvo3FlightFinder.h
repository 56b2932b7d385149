#pragma once

#include <ingest/FileManager.h>
#include <ingest/StoragePathTranslation.h>
#include <ingest/ingest_export.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/Tasks.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QSharedPointer>

namespace korv {

class FlightLogbook;

/// Finds the flights of a newer (model-3) drone on its storages, from its
/// flight logbook.
///
/// A logbook entry is the JSON form of the logbook family's flight data. Its
/// "descriptor" gives the uuid ("uid"), the phase (0 idle, 1 flight, 2
/// hand-held), "inspection_name", "flight_name", "flight_number",
/// "flight_count", the start ("datetime_utc", seconds since the epoch), the
/// duration ("duration", seconds) and "mapping"; "robot" the components
/// ("robot", "avionics", "obc", "camera", each {"model", "sn", "fw",
/// "hw"}) and the drone's lifetime counters ("logbook" {"total_flight_time"
/// in seconds, "total_flight_count"}); "time_sync"."video_offset" the video's start on the log's time
/// line (microseconds). Its "files" name the flight's files on the drone,
/// each behind its storage's prefix ("avionics://", "camera://",
/// "obc://"): "av_log" (the flight log), "av_log_debug" (debug log),
/// "obc_bag", "lidar_metadata", "thermal_log" (the thermal frame metadata);
/// the camera's files share "camera_prefix" (without a storage prefix it is
/// read below the camera root): the videos are "<prefix>_001.MP4" up to
/// "rgb_videos_count", the thermal video "<prefix>_thermal.MP4" (when there
/// is a thermal log) and the thumbnail "<prefix>.JPG" (when present).
class INGEST_EXPORT Tarvo3FlightFinder
{
    Q_DECLARE_TR_FUNCTIONS(korv::Tarvo3FlightFinder)

public:
    Tarvo3FlightFinder() = delete;

    /// The flight described by one logbook entry, its paths still behind
    /// their storage prefixes; false (and `data` unchanged) when the entry
    /// has no uuid.
    static bool fromLogbookEntry(const QJsonObject& entry, FlightDescriptorData& data);
    /// Every flight of the logbook with a uuid, in the logbook's order.
    static QList<FlightDescriptorData> logbookFlights(const FlightLogbook& logbook);

    /// The logbook flights whose flight log is on the storages, with their
    /// paths translated to this computer (a path whose prefix has no folder,
    /// that leads out of its storage root, or that is missing is dropped;
    /// a flight without its log is left out with a warning) and their files'
    /// summed size. Idle flights (phase 0) are listed only with `listIdle`.
    /// Reports progress per flight; an abort ends the search with what was
    /// found so far and the result `Aborted`; otherwise the task succeeds.
    static QList<FlightDescriptorData> findFlights(const QList<FlightDescriptorData>& flights,
                                                   const StoragePathTranslation& translation,
                                                   const QString& cameraRoot,
                                                   QSharedPointer<FileManager> files, TaskInfoPtr info,
                                                   bool listIdle);
};

} // namespace korv
