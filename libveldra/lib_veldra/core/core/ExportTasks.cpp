/*
 * Builds the tasks that export a flight's report, point cloud, radiation values and lidar data;
 * the work itself waits until a task runs. Small wrappers around the work check the target file,
 * give a silent false answer a failure text, and set the title and identifier. The report's task
 * also waits for pictures before its work is put together. The report and radiation tasks hold the
 * flight copy as a plain pointer and do not delete it, so it has to outlive them.
 */
#include <core/ExportTasks_p.h>
#include <core/PictureWaitTask_p.h>

#include <coretools/StagedFiles.h>

#include <lidarexport/VarazivExporter.h>
#include <reporting/DocxReportWriter.h>
#include <reporting/RadiationExporter.h>
#include <robot/FlightDescriptorData.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <tasks/TaskInfo.h>

#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace korv::ExportTasks {

namespace {

// The export tasks' texts belong to the central object.
QString tr(const char* text)
{
    // The context must match the one in the `QT_TRANSLATE_NOOP` marks below; otherwise no
    // translation is found and the text is returned untranslated.
    return QCoreApplication::translate("korv::Veldra", text);
}

/// `work`, whose false answer without an outcome is a failure with
/// `failure` as its text.
BoolTask::Function failingAs(std::function<bool(const TaskInfoPtr&)> work, const char* failure)
{
    // Only the pointer `failure` is captured and it is translated when needed, so it must point to
    // text that lasts, such as a literal.
    return [work = std::move(work), failure](TaskInfoPtr info) {
        const bool ok = work(info);
        // A failure the work has set itself keeps its more exact text, and an aborted task is not
        // reported as failed.
        if (!ok && info->result() == Tasks::NoResult && !info->isAbortRequested())
            info->setFailed(tr(failure));
        return ok;
    };
}

/// The task's information: its translated title, its identifier.
template <typename TaskType>
QSharedPointer<TaskType> described(QSharedPointer<TaskType> task, const char* title, const char* id)
{
    task->info()->setInfo(tr(title), QString(), QString::fromLatin1(id), false);
    return task;
}

/// A task over `work` whose false answer without an outcome is a failure
/// with `failure` as its text.
QSharedPointer<BoolTask> makeTask(std::function<bool(const TaskInfoPtr&)> work, const char* title,
                                  const char* id, const char* failure)
{
    return described(BoolTask::create(failingAs(std::move(work), failure)), title, id);
}

const char ExportFailed[] = QT_TRANSLATE_NOOP("korv::Veldra", "Export failed");

/// `work`, run only while `path` is a regular file or nothing: an export
/// never writes into a device, a named pipe or what a link to one leads to.
std::function<bool(const TaskInfoPtr&)> writingTo(const QString& path, std::function<bool(const TaskInfoPtr&)> work)
{
    // The check runs when the task does, not when it is made, since what lies at `path` can change
    // in between.
    return [path, work = std::move(work)](const TaskInfoPtr& info) {
        QString why;
        if (!StagedFiles::checkTarget(path, &why)) {
            // The reason is set here, so `failingAs` finds an outcome and does not replace it with
            // its general text.
            info->setFailed(why);
            return false;
        }
        return work(info);
    };
}

} // namespace

// A cloud counts only if both it and its map are active. An active map with clouds A (active) and
// B (inactive), beside an inactive map with an active cloud C, gives A alone. A flight without
// maps gives an empty list.
QList<FilteredPointCloudExporter::MapExportInfo> pointCloudFiles(const Flight& flight)
{
    QList<FilteredPointCloudExporter::MapExportInfo> files;
    if (!flight.maps())
        return files;
    for (const MapData* map : flight.maps()->maps()) {
        if (!map || !map->isActive())
            continue;
        for (const PointCloudData* cloud : map->pointClouds()) {
            if (cloud && cloud->isActive())
                files.append({QFileInfo(cloud->pcFile()), map->source() != MapData::Cartiva});
        }
    }
    return files;
}

QSharedPointer<BoolTask> report(Flight* flightCopy, const QList<ISnapshot*>& awaited, const QString& templatePath,
                                const QString& path)
{
    /// A picture the copy was taken without, and where it goes in the copy.
    struct Awaited
    {
        // Becomes null if the snapshot is deleted during the wait; the report then goes on without
        // that picture.
        QPointer<ISnapshot> original;
        // The copy has its own points and snapshots, so ids, not pointers, lead from the original
        // to its counterpart.
        QString point;
        QString snapshot;
    };
    // The ids are taken now, while the originals surely exist. Entries of `awaited` must not be
    // null, as each is dereferenced.
    QList<Awaited> pending;
    for (ISnapshot* snapshot : awaited)
        pending.append({snapshot, snapshot->point() ? snapshot->point()->id() : QString(), snapshot->id()});
    auto task = PictureWaitTask::create(awaited, [flightCopy, pending, templatePath, path] {
        // The pictures that arrived join the copy, as the flight shows them.
        for (const Awaited& picture : pending) {
            const IPicture* arrived = picture.original ? picture.original->picture() : nullptr;
            // `value` gives null for an id the copy does not hold, and that picture is then
            // skipped.
            IPointOfInterest* point = flightCopy->pois() ? flightCopy->pois()->pois().value(picture.point) : nullptr;
            if (!arrived || !point)
                continue;
            // Both ids have to match: the point is looked up first, then the snapshot within it.
            for (ISnapshot* snapshot : point->snapshots()) {
                if (snapshot->id() == picture.snapshot)
                    snapshot->setPicture(arrived->copy(nullptr));
            }
        }
        // Built only after the pictures have been put into the copy, so the writer sees them.
        return failingAs(writingTo(path,
                                   [flightCopy, templatePath, path](const TaskInfoPtr& info) {
                                       return DocxReportWriter::write(flightCopy, templatePath, path, info);
                                   }),
                         ExportFailed);
    });
    return described(task, QT_TRANSLATE_NOOP("korv::Veldra", "Creating report for flight..."), "generate_report");
}

// The list, path and filter are copied into the task, so the caller's own may go before it runs.
QSharedPointer<BoolTask> pointCloud(const QList<FilteredPointCloudExporter::MapExportInfo>& files,
                                    const QString& path, const Flight::PointFilter& filter)
{
    return makeTask(writingTo(path,
                              [files, path, filter](const TaskInfoPtr& info) {
                                  return FilteredPointCloudExporter::filterAndSaveLasFiles(files, path, filter, info);
                              }),
        QT_TRANSLATE_NOOP("korv::Veldra", "Creating point cloud export for flight..."),
        "generate_point_cloud_export", ExportFailed);
}

// The work reads `flightCopy` through the pointer while the task runs, so the copy must neither
// change nor be deleted until it ends.
QSharedPointer<BoolTask> radiation(const Flight* flightCopy, const QString& path)
{
    return makeTask(writingTo(path,
                              [flightCopy, path](const TaskInfoPtr& info) {
                                  return RadiationExporter::exportRadiationFile(path, flightCopy, info);
                              }),
        QT_TRANSLATE_NOOP("korv::Veldra", "Creating radiation values export for flight..."),
        "generate_rad_values_export", ExportFailed);
}

// The target is a folder, which `writingTo` would refuse, so the work goes to `makeTask` without
// that check. The flight data is held by value and needs no live flight. A false answer without an
// outcome is reported as there being no lidar data.
QSharedPointer<BoolTask> lidar(const FlightDescriptorData& flight, const QString& folder)
{
    return makeTask(
        [flight, folder](const TaskInfoPtr& info) { return VarazivExporter::exportLidarData(flight, folder, info); },
        QT_TRANSLATE_NOOP("korv::Veldra", "Exporting data for Varaziv Connect..."), "export_varaziv",
        QT_TRANSLATE_NOOP("korv::Veldra", "No LIDAR data to export"));
}

} // namespace korv::ExportTasks
