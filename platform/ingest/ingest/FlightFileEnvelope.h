#pragma once

#include <ingest/ingest_export.h>

#include <robot/FlightDescriptorData.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

class QDir;

namespace korv {

/// The envelope of a flight file (".ekvo"), the one file that describes a
/// flight in its folder.
///
/// A flight file is a UTF-8 JSON object, written compact, with four members
/// (in this order, which is also their key order):
/// - "descriptor": the flight's description (`FlightDescriptorData`, below);
/// - "flight": what the opened flight keeps (points of interest, maps, ...),
///   an object whose members belong to the mission library's `FlightFile`;
///   an empty object when the flight was never opened;
/// - "format": the text "ekvo";
/// - "version": the format version, `CurrentVersion` (3).
///
/// The descriptor's members: "uuid"; "robot" {"type" (drone type number),
/// "robot", "avionics", "obc", "camera", each {"serial", "firmware",
/// "hardware", "model"}, and the drone's lifetime counters
/// "total_flight_s" (absent when unknown) and "total_flight_count"}; "date", "mission_date", "last_opened" (ISO 8601 in
/// UTC with milliseconds); "duration_s", "video_offset_s" (seconds; absent
/// when unknown);
/// "phase", "flight_number", "flight_count" (integers, -1 when not set);
/// "inspection_name", "flight_name"; "has_map", "has_thermal",
/// "has_radiation", "has_lidar", "is_mapping"; "files_size" (bytes); and the
/// paths "log", "videos", "thermal_video", "thermal_metadata", "thumbnail",
/// "debug", "obc_bag", "lidar_metadata" (texts or lists of texts). Paths are
/// written relative to the flight file's folder and read back as absolute,
/// cleaned paths; the flight file's own path is where it was read from and is
/// not stored.
///
/// Version 2 (`OlderVersion`), written by earlier releases, is recognised
/// and read only to be converted (`FlightConverter`). Its root has the
/// members "flight_descriptor", "flight_data", "format" ("ekvo") and
/// "version" (2):
/// - "flight_descriptor" holds the descriptor's members under their older
///   names: "id" (uuid), "drone" (robot), "start" (date), "duration"
///   (duration_s), "video_offset" (video_offset_s), "inspection"
///   (inspection_name), "name" (flight_name), "number" (flight_number),
///   "count" (flight_count), "map", "thermal", "radiation", "lidar",
///   "mapping" (has_map ... is_mapping), "size" (files_size), "log_file",
///   "video_files", "thermal_video_file", "thermal_metadata_file",
///   "thumbnail_file", "debug_files", "bag_file", "lidar_metadata_files"
///   (the paths); "phase", "mission_date" and "last_opened" keep their names.
/// - "flight_data" holds the flight part with its points of interest under
///   "points_of_interest" (not "pois") and its display settings under
///   "display" (not "visual_parameters"); a snapshot's picture carries its
///   image inline, as the Base64 text of its PNG bytes in "png_base64",
///   where version 3 names a PNG file beside the flight file ("file").
///   Everything else is as in version 3.
///
/// Reading is strict: a file larger than `MaxFileSize`, not JSON, not an
/// object, of another format or of an unknown version, or with a member of
/// the wrong type fails with a message naming the file and the member, and
/// the caller's data is left untouched. Missing members keep their defaults,
/// so older writers of version 3 stay readable. Numbers beyond single
/// precision's range are refused like wrong types (`JsonFields`). Writing goes
/// through `WholeFileWriter`: a file is replaced whole or not at all (a
/// failure says why in the system's words), and never through a symbolic
/// link that leads out of the file's folder.
class INGEST_EXPORT FlightFileEnvelope
{
    Q_DECLARE_TR_FUNCTIONS(korv::FlightFileEnvelope)

public:
    static constexpr int CurrentVersion = 3;
    static constexpr int OlderVersion = 2;
    static constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;

    /// What a flight file holds.
    struct Contents
    {
        int version = 0;
        FlightDescriptorData descriptor;
        QJsonObject flight;
    };

    FlightFileEnvelope() = delete;

    /// The format version of the file at path: 3 or 2; 0 when it cannot be
    /// read or is not a flight file.
    static int findVersion(const QString& path);
    /// Reads a flight file of the current version. The descriptor's flight
    /// file path is set to `path`. False with `error` set (when given) on any
    /// fault; `contents` is then unchanged.
    static bool read(const QString& path, Contents& contents, QString* error = nullptr);
    /// The same over bytes already read; `path` names the file in messages
    /// and anchors relative paths.
    static bool readBytes(const QByteArray& bytes, const QString& path, Contents& contents,
                          QString* error = nullptr);
    /// Reads a flight file of the older version 2: the descriptor is read
    /// as for version 3 from its older member names; `flight` is the file's
    /// "flight_data", in the older layout, unchecked. Files of other
    /// versions fail.
    static bool readOlderBytes(const QByteArray& bytes, const QString& path, Contents& contents,
                               QString* error = nullptr);
    /// Writes the flight file at path, whole or not at all.
    static bool write(const QString& path, const FlightDescriptorData& descriptor, const QJsonObject& flight,
                      QString* error = nullptr);
    /// The bytes `write` writes; with `OlderVersion`, the bytes of a version-2
    /// file (descriptor members renamed, `flight` stored as "flight_data").
    static QByteArray toBytes(const QString& path, const FlightDescriptorData& descriptor, const QJsonObject& flight,
                              int version = CurrentVersion);

    static QJsonObject descriptorToJson(const FlightDescriptorData& descriptor, const QDir& folder);
    /// Reads a descriptor written by `descriptorToJson`; false with `error`
    /// naming the member on a wrong type (`descriptor` is then unchanged).
    static bool descriptorFromJson(const QJsonObject& object, const QDir& folder, FlightDescriptorData& descriptor,
                                   QString* error = nullptr);

    /// Writes a flight file, at either version (a version-2 file in its own
    /// layout, `flight` then given in the older layout): tests make their
    /// fixtures with it.
    static bool writeFixture(const QString& path, const FlightDescriptorData& descriptor,
                             int version = CurrentVersion, const QJsonObject& flight = QJsonObject());
};

} // namespace korv
