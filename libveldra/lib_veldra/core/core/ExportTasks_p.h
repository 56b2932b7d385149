#pragma once

#include <core/CoreTasks.h>

#include <mission/Flight.h>
#include <scenedata/FilteredPointCloudExporter.h>

#include <QList>
#include <QString>

namespace korv {

class FlightDescriptorData;
class ISnapshot;

/// The tasks of the report, point-cloud, radiation and lidar exports, built
/// with their information set (translated title, empty description,
/// identifier, not silent) and not yet queued; the central object connects
/// their result handlers and queues them.
///
/// Each work function gets copies only. One that answers false without
/// having recorded an outcome, and without an abort request, records a
/// failure, so that a task that wrote nothing never ends as a success. The
/// report, point-cloud and radiation exports write only a regular file or a
/// new one: a target that is a device, a named pipe, a folder or a link to
/// one fails the task with why (`StagedFiles::checkTarget`), untouched.
namespace ExportTasks {

/// The point-cloud files of a flight's active maps, maps and clouds in key
/// order: each active cloud of each active map, with time information unless
/// the map was built by the desktop mapping engine.
QList<FilteredPointCloudExporter::MapExportInfo> pointCloudFiles(const Flight& flight);

/// "generate_report": the report of `flightCopy` (read on the worker; the
/// caller keeps it alive until the task has finished) from the template.
/// The copy was taken while the pictures of `awaited` (snapshots of the
/// flight itself) were still on their way: the task first waits for them
/// (`PictureWaitTask`), and those that arrived join the copy before the
/// report is written.
QSharedPointer<BoolTask> report(Flight* flightCopy, const QList<ISnapshot*>& awaited, const QString& templatePath,
                                const QString& path);

/// "generate_point_cloud_export": the kept points of the files as one LAS file.
QSharedPointer<BoolTask> pointCloud(const QList<FilteredPointCloudExporter::MapExportInfo>& files,
                                    const QString& path, const Flight::PointFilter& filter);

/// "generate_rad_values_export": the radiation measurements of `flightCopy`
/// as CSV (the copy kept alive by the caller, as for `report`).
QSharedPointer<BoolTask> radiation(const Flight* flightCopy, const QString& path);

/// "export_varaziv": the flight's lidar files copied into the folder. A
/// flight without lidar files to copy fails the task.
QSharedPointer<BoolTask> lidar(const FlightDescriptorData& flight, const QString& folder);

} // namespace ExportTasks
} // namespace korv
