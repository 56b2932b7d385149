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
    /// when the folder cannot be made or a copy fails. A failed export
    /// removes what it made: the copies of files that were not in the folder
    /// before, then the folders it made when they are empty. Files of the
    /// same names already in the folder are replaced, so an export can be
    /// repeated. The copies never get wider permissions than their sources.
    /// Runs on the calling (worker) thread.
    static bool exportLidarData(const FlightDescriptorData& flight, const QString& folder,
                                QSharedPointer<TaskInfo> task);
};

} // namespace korv
