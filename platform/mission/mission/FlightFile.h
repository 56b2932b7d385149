#pragma once

#include <mission/mission_export.h>

#include <robot/FlightDescriptorData.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

namespace korv {

class Flight;
struct StagedFlight;

/// Reads and writes flight files (".ekvo", the envelope of
/// `FlightFileEnvelope` in `ingest`). Every operation is static and answers
/// true on success; failures are logged with the file and the reason.
///
/// The envelope's "flight" member holds what an opened flight keeps:
/// - "pois": the points of interest, each {"id", "name", "comment", "tags",
///   "criticality" (0 to 4), "enabled", "snapshots"}, and each snapshot
///   {"id", "source_flight", "camera_image", "log_time_s", "distance_m",
///   "position" [x, y, z, w, qx, qy, qz], "dose_rate_usvh", "comment",
///   "context_pictures", "picture"}. A picture is {"file" (relative to the
///   flight file's folder), "properties" {...}, "next_annotation_id",
///   "annotations" [{"type" 0 to 3, "text", "position" [x, y] or "line"
///   [x1, y1, x2, y2], "measured"}]}. Absent readings ("log_time_s",
///   "distance_m", "dose_rate_usvh") are invalid values.
/// - "maps": each {"id", "name", "path", "active", "transform" (16 numbers,
///   row by row), "source", "temporary", "removable", "point_clouds",
///   "trajectories"}, the elements {"id", "name", "file", "active"}.
///   Temporary maps are not saved.
/// - "visual_parameters": {"associated_data", "auto_associate",
///   "radiation_auto_bounds", "radiation_lower_usvh", "radiation_upper_usvh"}.
/// - "pois_imported": whether the drone's points were taken in.
///
/// A save writes the flight file and new files only: it never removes,
/// renames or writes over a file it did not make itself. A picture whose
/// file holds it still (as read, or as written since) keeps that file,
/// whatever its name and wherever it lies in the flight's folder (beside the
/// flight file, in a folder of the user's, or named by another flight too);
/// nothing is copied or decoded for it. A picture whose image no file holds
/// (taken from the video, or changed since it was read or written) is
/// written as a PNG file in the folder "snapshots" beside the flight file,
/// named after its snapshot id (which must be a valid file name,
/// `FilesUtils::validateName`) where no file stands at that name and no
/// snapshot of the flight names it, or else "<id>-1.png", "<id>-2.png"...:
/// the file is made anew, never over one that stands there (a file the
/// picture was written to that holds those very bytes already is kept
/// instead). A save that fails removes the files it made.
///
/// Every path a flight file names (pictures, map folders, map elements) and
/// every file a save writes must resolve inside the flight's folder, symbolic
/// links included: a link inside that leads to another place inside is fine,
/// one that leads out (even to nothing yet) is not. Pictures must be regular
/// files when they exist (a device or a pipe would keep their reader
/// waiting). Numbers must lie within single precision's range, so that what
/// was read is written back as numbers (`JsonFields`).
///
/// A map element whose file is there but cannot be read (a device or a pipe,
/// a trajectory its reader refuses) is left out: the flight loads without its
/// data, the element stays in its map (and in the file when it is saved), and
/// the reading names it with the reason (`Reading::leftOut`). So is a
/// snapshot's picture that is no regular file: the snapshot opens without it,
/// and the file stays named.
///
/// Snapshots' context pictures must resolve inside the flight's folder too:
/// one that leads out is dropped with a warning naming it, and the flight
/// still loads.
///
/// Loading is whole or nothing: the file is read and every member checked
/// before anything is handed to the flight; on any fault the flight is left
/// as it was and marked as failed to load (and is then never saved over).
/// The file is read once (`read`, on any thread: its objects are made there
/// and handed to the flight's thread), and refused unread when building it
/// would take more memory than the envelope allows
/// (`FlightFileEnvelope::MaxContentMemory`); refused also, once its
/// pictures' headers are read, when their decoded pixels would take it
/// beyond that (`pictureMemory`).
/// Saving checks every path first: a path out of the folder fails the save
/// with a message naming it, and nothing is written.
class MISSION_EXPORT FlightFile
{
    Q_DECLARE_TR_FUNCTIONS(korv::FlightFile)

public:
    static const QString PicturesFolderName;

    /// What `read` found of a flight file.
    struct Reading
    {
        /// 3 or 2 for a flight file of that version, else 0.
        int version = 0;
        /// Whether the descriptor was read (the flight part may still have
        /// failed: `flight` is then null and `error` says why).
        bool descriptorRead = false;
        /// Refused: it would take more memory than allowed.
        bool tooLarge = false;
        FlightDescriptorData descriptor;
        /// Why the file, or its flight part, did not read; names the file.
        QString error;
        /// The flight part made into objects, for `loadFlight`; null when
        /// it did not read.
        std::shared_ptr<StagedFlight> flight;
        /// The map elements and pictures left out, each as the reason that
        /// names its file ("<file> is a named pipe, not a regular file").
        QStringList leftOut;
        /// What `editableContents` answers for an empty flight once `flight`
        /// is loaded into it, told on the reading's thread.
        QJsonObject editable;
    };

    /// What the program makes of a flight file's items once it opens the
    /// flight, beyond their parsed form: the flight's objects and the views
    /// that show them (measured with the program, with a margin). A file
    /// whose items would take more than the envelope allows is refused
    /// unread (`Reading::tooLarge`). By item: a point of interest, a
    /// snapshot, its picture (not its image file), an annotation, a map, a
    /// map element (not its file), any other object, and a byte of text
    /// (names and comments are laid out for display). A picture's image is
    /// counted apart, by its pixels (`pictureMemory`).
    static constexpr qint64 PoiMemory = qint64(384) << 10;
    static constexpr qint64 SnapshotMemory = qint64(256) << 10;
    static constexpr qint64 PictureMemory = qint64(64) << 10;
    static constexpr qint64 AnnotationMemory = qint64(16) << 10;
    static constexpr qint64 MapMemory = qint64(256) << 10;
    static constexpr qint64 MapElementMemory = qint64(128) << 10;
    static constexpr qint64 ObjectMemory = qint64(4) << 10;
    static constexpr qint64 TextByteMemory = 128;

    /// What the decoded images of pictures of these sizes take at once: four
    /// bytes a pixel, all of them at most what the `PictureCache` keeps and
    /// the largest picture beyond it (one being decoded or shown). A picture
    /// larger than the image reader decodes is never decoded: it counts
    /// nothing.
    static qint64 pictureMemory(const QList<QSize>& sizes);

    FlightFile() = delete;

    /// Reads the flight file at path once, on any thread: the objects of
    /// its flight part are made on the calling thread and then moved to
    /// `thread`, the flight's. A set `cancel` stops the reading (it then
    /// fails). A reading that is dropped unused deletes what it made.
    static Reading read(const QString& path, QThread* thread, const std::atomic<bool>* cancel = nullptr);
    /// Hands what `reading` read to the flight, on the flight's thread; when
    /// its flight part did not read, the flight is marked as failed to load
    /// with the reading's message. A reading is handed over once.
    static bool loadFlight(Flight* flight, Reading& reading, QString* error = nullptr);

    /// 3 for a flight file of the current version, 2 for the older version,
    /// 0 when the file is not a flight file or cannot be read.
    static int findVersion(const QString& path);
    /// Reads the descriptor of the flight file at path into `data` (its file
    /// path set to `path`); `data` is unchanged on failure, and `error`
    /// (when given) says why.
    static bool loadFlightDescriptor(FlightDescriptorData& data, const QString& path, QString* error = nullptr);
    /// Reads the flight file of the flight's descriptor into the flight.
    static bool loadFlight(Flight* flight, QString* error = nullptr);
    /// Writes the flight (descriptor and contents) to its flight file, whole
    /// or not at all; refused for a flight whose file failed to load.
    static bool saveFlight(Flight* flight, QString* error = nullptr);
    /// Writes the flight as `saveFlight` does, but to `path`, a file in the
    /// folder of its flight file (which is left as it is).
    static bool saveFlight(Flight* flight, const QString& path, QString* error = nullptr);
    /// Writes the flight as `saveFlight` does, but to a new file beside its
    /// flight file (which is left as it is): "<name>-1.ekvo", or the first
    /// of "<name>-2.ekvo"... at which nothing stands; `written` gets its path.
    static bool saveFlightBeside(Flight* flight, QString* written, QString* error = nullptr);
    /// What a user can change of the flight's "flight" member, as a save
    /// would write it, but without what the program reads from the flight's
    /// log and videos (a snapshot's position, distance and dose rate; its
    /// picture's pixels, pixel length and thermal layer) and without the
    /// pictures' files: nothing is decoded, checked or written. Two answers
    /// differ when the user changed something the file keeps in between.
    static QJsonObject editableContents(const Flight& flight);
    /// `editableContents` with each point of interest told by its id alone:
    /// quick to take around a change the program makes (`takeProgramChange`).
    static QJsonObject editableOutline(const Flight& flight);
    /// Takes into `contents` (an answer of `editableContents`) the change
    /// the program made to the flight since `outline` (`editableOutline`):
    /// the members it changed take their new value, the points of interest
    /// it added are described into it and those it took out go; what else
    /// differs in `contents` (the user's changes) stays. Only the points of
    /// interest it added are described, so it takes no time with many
    /// points. A point the program changed is not seen (its change would
    /// count as the user's).
    static void takeProgramChange(QJsonObject& contents, const Flight& flight, const QJsonObject& outline);

    /// What the "flight" member of a flight file names on disk.
    struct NamedPaths
    {
        /// Snapshot pictures, context pictures and map element files.
        QStringList files;
        /// Map folders.
        QStringList folders;
    };
    /// The paths that the flight file at `path` names besides its
    /// descriptor's, as absolute, cleaned paths; only those that resolve
    /// inside the flight's folder (links included) are listed, the others
    /// are left out with a warning. Members of the wrong type are passed
    /// over: this lists what can be found, it does not check the file. False
    /// with `error` set (when given) when the file cannot be read;
    /// `named` is then empty.
    static bool namedPaths(const QString& path, NamedPaths& named, QString* error = nullptr);
};

} // namespace korv
