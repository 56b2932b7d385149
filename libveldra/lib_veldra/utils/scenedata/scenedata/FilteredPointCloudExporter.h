#pragma once

#include <scenedata/Point.h>
#include <scenedata/scenedata_export.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <functional>

namespace korv {

class TaskInfo;

/// Merges the point cloud files of one or more maps into one LAS file.
class SCENEDATA_EXPORT FilteredPointCloudExporter
{
    Q_DECLARE_TR_FUNCTIONS(korv::FilteredPointCloudExporter)

public:
    /// One input file.
    struct MapExportInfo
    {
        /// The PCD or LAS file; its suffix, whatever its case, chooses the reader.
        QFileInfo fileInfo;
        /// The file's points carry meaningful recording times.
        bool dataHasTimeInfo = false;
    };

    /// Called with each loaded point and whether its time is to be tested:
    /// its file's `dataHasTimeInfo`, for points that carry a recording time
    /// (those of a LAS file of point format 1 or 3; a PCD file's points carry
    /// none). The point is exported, as the function leaves it, when it
    /// returns true.
    using KeepFunction = std::function<bool(ColoredDataPoint&, bool)>;

    FilteredPointCloudExporter() = delete;

    /// Loads the files one after the other (PCD points rotated into the world
    /// frame and kept within 500 m of the origin, LAS points as stored), keeps
    /// the points that `keep` accepts, and writes them all to `lasPath` as one
    /// LAS file of point format 1, whole or not at all.
    ///
    /// No cloud is held whole: each point is tested as it is read, and the
    /// kept ones wait (what a format-1 record needs of them, 24 bytes a point)
    /// in a temporary file in the folder of `lasPath`, unnamed where the file
    /// system allows it, until they are written a block at a time. A folder
    /// where that file cannot be made fails the "Saving files" step as the
    /// LAS file itself would ("Could not open file %1: %2").
    ///
    /// The task gets the sub-task "Saving files", then one sub-task per file,
    /// and the metrics "dataHasTimeInfo<i>", "dataType<i>" ("pcd" or "las"),
    /// "numPointsBefore" and "numPointsAfter". It ends with the outcome, and
    /// an error text when that is a failure: "No point is inside the chosen
    /// time and height" when the files held points but none was kept, "The
    /// flight's point clouds hold no point to export" when none was read, the
    /// writer's reason when the file could not be written. True when the
    /// file was written; false on those failures or when an abort was
    /// requested (looked for once per file, after reading it; the task then
    /// has no result). An empty `keep` keeps every point. A null
    /// task is accepted: the export then reports nothing and cannot be aborted.
    static bool filterAndSaveLasFiles(const QList<MapExportInfo>& files, const QString& lasPath,
                                      const KeepFunction& keep, QSharedPointer<TaskInfo> info);
};

} // namespace korv
