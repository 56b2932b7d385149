#pragma once

#include <ingest/ingest_export.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/Tasks.h>

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <optional>

namespace korv {

/// Finds the flights of the older (model-2) drone in folders of this
/// computer: its log drive and its camera's media drive, as removable
/// drives or folders the user chose.
///
/// The drone writes each flight's log (the container of `LogDecoder`, name
/// ending ".vlog") into the folder "LOGS" of its log drive, and the camera
/// writes the flight's videos into the folder "DCIM" of the media drive,
/// named after the log with a suffix: the log "FLT0003_20240305_101500.vlog"
/// goes with "FLT0003_20240305_101500_001.MP4", "..._002.MP4", ... (MP4 or
/// MOV, any case).
class INGEST_EXPORT Tarvo2FlightFinder
{
    Q_DECLARE_TR_FUNCTIONS(korv::Tarvo2FlightFinder)

public:
    static const QString LogsFolderName;
    static const QString MediaFolderName;
    static const QString LogSuffix;

    Tarvo2FlightFinder() = delete;

    /// The "LOGS" folders at the roots of the mounted drives.
    static QStringList findLogStorages();
    /// The "DCIM" folders at the roots of the mounted drives.
    static QStringList findMediaStorages();
    /// Test hook: the two searches above look in these folders instead of
    /// the roots of the mounted drives (so a test lays drives out in a
    /// temporary folder of its own); `std::nullopt`, the default, goes back
    /// to the mounted drives.
    static void setDriveRootsForTesting(const std::optional<QStringList>& roots);

    /// The flights whose logs lie in the log folders (and their
    /// sub-folders; links are not followed), each with its videos from the
    /// video folders and, as its duration, how long those play one after
    /// the other (`VideoInfoReader`; invalid when none of them reads: the
    /// log gives none). A flight's uuid is made from its drone and start, so
    /// the same flight found again has the same uuid. A log that does not
    /// read is skipped with a warning. Progress per log; an abort ends the
    /// search with what was found (result `Aborted`), otherwise the task
    /// succeeds.
    static QList<FlightDescriptorData> findFlights(const QStringList& logPaths, const QStringList& videoPaths,
                                                   TaskInfoPtr info);
};

} // namespace korv
