#pragma once

#include <ingest/JsonShape.h>
#include <ingest/ingest_export.h>

#include <robot/FlightDescriptorData.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <functional>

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
/// not stored. Every path read must resolve inside the flight file's folder,
/// symbolic links included (an absolute one that does is accepted): one that
/// leads out (`../x`, `/etc/x`, a link to elsewhere) is dropped with a
/// warning naming its member, and the rest of the descriptor reads as usual.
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
/// Reading is strict: a file that is not a regular file (a pipe, a device, a
/// folder; `RegularFile`), larger than `MaxFileSize`, not JSON, not an
/// object, of another format or of an unknown version, or with a member of
/// the wrong type fails with a message naming the file and the member, and
/// the caller's data is left untouched.
///
/// Reading never builds more than it may: the file is first scanned (its
/// syntax checked, each member's items counted, nothing built), then only the
/// members asked for are parsed, each once. A file whose parts to read would
/// take more than `MaxContentMemory` once parsed and built (`parsedMemory`
/// and the reader's `BuildCost`, with the file's bytes held meanwhile) is
/// refused before anything is parsed (`Reading::tooLarge`). Reading the
/// descriptor alone holds only the descriptor's bytes, whatever the file's
/// size. Missing members keep their defaults,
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

    /// The memory that reading a flight file and building the opened flight
    /// from what was read may take, beyond what the program took before.
    static constexpr qint64 MaxContentMemory = qint64(1) << 30;
    /// What one item of a flight file takes at most once parsed (Qt's JSON
    /// document; measured, with a margin), by kind: an object or a list;
    /// any other value or key; a text (value or key), and each byte of a
    /// text (held as UTF-16 when not Latin-1).
    static constexpr qint64 ParsedContainerMemory = 256;
    static constexpr qint64 ParsedItemMemory = 48;
    static constexpr qint64 ParsedTextMemory = 24;
    static constexpr qint64 ParsedTextByteMemory = 4;
    /// The memory that parsing a part of this shape takes.
    static qint64 parsedMemory(const JsonShape& shape);

    /// The parts of a flight file whose memory is reckoned.
    enum class Part
    {
        Descriptor,
        Flight,
    };
    /// What building a part of this shape takes beyond parsing it: what the
    /// program makes of it (the opened flight, its views). The reader that
    /// builds it knows.
    using BuildCost = std::function<qint64(Part part, const JsonShape& shape)>;

    /// Which parts of a flight file to read.
    enum class Parts
    {
        /// Only its format and version.
        Version,
        /// Also its descriptor.
        Descriptor,
        /// Also its flight part.
        Whole,
    };

    /// What a flight file holds.
    struct Contents
    {
        int version = 0;
        FlightDescriptorData descriptor;
        QJsonObject flight;
    };

    /// What `readFile` found.
    struct Reading
    {
        /// 3 or 2 for a flight file of that version, also when it did not
        /// read further; 0 for any other file.
        int version = 0;
        /// Whether every part asked for was read (of the current version).
        bool ok = false;
        /// Whether it was refused because its parts would take more than
        /// `MaxContentMemory`.
        bool tooLarge = false;
        /// Why it did not read, naming the file.
        QString error;
        /// What was read; the flight part only with `Parts::Whole`.
        Contents contents;
        /// The memory the parts read were reckoned to take.
        qint64 memory = 0;
    };

    FlightFileEnvelope() = delete;

    /// Reads the parts of the flight file at path, from any thread; a set
    /// `cancel` stops a scan under way (the reading then fails). The parts
    /// to read are refused unparsed when their bytes held, their parsed form
    /// and what `cost` says building them takes add up to more than
    /// `MaxContentMemory`.
    static Reading readFile(const QString& path, Parts parts, const std::atomic<bool>* cancel = nullptr,
                            const BuildCost& cost = {});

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
