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

    /// Called with each loaded point and its file's `dataHasTimeInfo`; the
    /// point is exported, as the function leaves it, when it returns true.
    using KeepFunction = std::function<bool(ColoredDataPoint&, bool)>;

    FilteredPointCloudExporter() = delete;

    /// Loads the files one after the other (PCD points rotated into the world
    /// frame and kept within 500 m of the origin, LAS points as stored), keeps
    /// the points that `keep` accepts, and writes them all to `lasPath` as one
    /// LAS file of point format 1, whole or not at all.
    ///
    /// The task gets the sub-task "Saving files", then one sub-task per file,
    /// and the metrics "dataHasTimeInfo<i>", "dataType<i>" ("pcd" or "las"),
    /// "numPointsBefore" and "numPointsAfter". It ends with the outcome, and
    /// an error text when that is a failure. True when the file was written;
    /// false when no point was kept, the file could not be written, or an
    /// abort was requested (looked for once per file, after reading it; the
    /// task then has no result). An empty `keep` keeps every point. A null
    /// task is accepted: the export then reports nothing and cannot be aborted.
    static bool filterAndSaveLasFiles(const QList<MapExportInfo>& files, const QString& lasPath,
                                      const KeepFunction& keep, QSharedPointer<TaskInfo> info);
};

} // namespace korv
