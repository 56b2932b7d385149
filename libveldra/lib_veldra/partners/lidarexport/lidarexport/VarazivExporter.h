#pragma once

#include <lidarexport/lidarexport_export.h>

#include <QSharedPointer>
#include <QString>

namespace korv {

class FlightDescriptorData;
class TaskInfo;

/// Copies a flight's lidar recording, unchanged, into a folder for the
/// VarAZIV processing tools: the onboard computer's bag file first, then the
/// lidar metadata files in their order, each under its own file name.
class LIDAREXPORT_EXPORT VarazivExporter
{
public:
    VarazivExporter() = delete;

    /// Exports the flight's lidar files into `folder` (made when needed).
    ///
    /// A flight whose bag file is not on disk, or that lists no metadata file,
    /// has nothing to export: the answer is false and the task is left as it
    /// was. Otherwise the task gets the copy's progress per file and then its
    /// outcome: success with an empty text, or the failure "Failed to export
    /// LIDAR data: " and the reason (in the system's words where it has them)
    /// when the folder cannot be made or a copy fails. The copies are made
    /// beside their files and put in place together once all are made
    /// (`StagedFiles`), replacing files of the same names, so an export can
    /// be repeated; a failed export leaves the folder as it was (the user's
    /// files untouched, nothing of its own left) and removes the folders it
    /// made when they are empty. A name in the folder that is not a regular
    /// file (a device, a named pipe, a link to one) fails the export. The
    /// copies never get wider permissions than their sources.
    /// Runs on the calling (worker) thread.
    static bool exportLidarData(const FlightDescriptorData& flight, const QString& folder,
                                QSharedPointer<TaskInfo> task);
};

} // namespace korv
