// The report, point-cloud, radiation and lidar exports of the central object:
// each copies what its work needs on the main thread, queues a task (see
// ExportTasks_p.h), and reports the outcome from a handler on the main thread.

#include <core/Veldra.h>

#include <core/CoreLogging_p.h>
#include <core/ExportTasks_p.h>
#include <core/ICoreNotifier.h>
#include <core/PictureWaitTask_p.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <units/Time.h>

#include <QDir>
#include <QJsonObject>

namespace korv {

namespace {

/// Priority of the report, point-cloud and radiation exports.
constexpr TaskScheduler::Priority FileExportPriority = 2;
/// Priority of the lidar export.
constexpr TaskScheduler::Priority LidarExportPriority = 0;
/// How long the lidar export's result stays shown, in seconds.
constexpr double LidarResultSeconds = 60;

QString exportedFlightName(const Flight* flight)
{
    return flight->descriptor()->flight().flightName();
}

/// What the handlers of the report, point-cloud and radiation exports
/// report besides the task's outcome.
struct FileExportResult
{
    QString event;         ///< analytics event
    QJsonObject values;    ///< its values
    const char* written;   ///< log text before the path of a file written
    const char* failed;    ///< log text before the path of a file not written
    QString objectName;    ///< the notification's object name
    bool openable;         ///< the notification offers to open the file
};

/// The common end of the report, point-cloud and radiation exports:
/// analytics, log, notification, then `exportFinishedCalled`.
void finishFileExport(Veldra* veldra, const TaskInfoPtr& info, const QString& path, const FileExportResult& result)
{
    veldra->logAnalytics(result.event, result.values);
    if (info->isSuccess())
        qCInfo(lcCore) << result.written << path << info->result();
    else
        qCWarning(lcCore).noquote().nospace()
            << result.failed << ' ' << path << ": "
            << (info->result() == Tasks::Failure ? info->message() : QStringLiteral("aborted"));
    if (ICoreNotifier* notifier = veldra->notifier())
        notifier->notifyExportFinished(info->result(), info->message(), path, result.objectName, result.openable);
    emit veldra->exportFinishedCalled(info->isSuccess(), path);
}

} // namespace

void Veldra::createDocxReport(Flight* flight, const QString& path)
{
    if (!flight || !flight->descriptor())
        return;
    qCInfo(lcCore) << "Generating report for flight" << exportedFlightName(flight);
    Flight* copy = flight->copyForExport(nullptr);
    // The report waits for the pictures still on their way.
    QList<ISnapshot*> snapshots;
    if (flight->pois()) {
        for (const PointOfInterestManager::NamedSnapshot& named : flight->pois()->allSnapshots())
            snapshots.append(named.snapshot);
    }
    const QSharedPointer<BoolTask> task =
        ExportTasks::report(copy, PictureWaitTask::awaiting(snapshots), reportTemplateFile(), path);
    // The handler deletes the copy; a task that ends without reaching it
    // (this object gone first) takes the copy along.
    copy->setParent(task.data());
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, copy, path] {
        const QString uuid = copy->descriptor() ? copy->descriptor()->flight().uuid() : QString();
        const int pois = copy->pois() ? int(copy->pois()->pois().size()) : 0;
        delete copy;
        finishFileExport(this, raw->info(), path,
                         {QStringLiteral("generate_report_result"),
                          {{QStringLiteral("uuid"), uuid}, {QStringLiteral("pois"), pois}},
                          "Report written to", "Could not write the report to", tr("Report"), true});
    });
    tasks()->addTask(task, FileExportPriority, QString());
}

void Veldra::exportFilteredPoints(Flight* flight, const QString& path,
                                  const std::function<bool(ColoredDataPoint&, bool)>& filter)
{
    if (!flight || !flight->descriptor())
        return;
    qCInfo(lcCore) << "Creating LAS file export for flight" << exportedFlightName(flight);
    const QString uuid = flight->descriptor()->flight().uuid();
    const QSharedPointer<BoolTask> task =
        ExportTasks::pointCloud(ExportTasks::pointCloudFiles(*flight), path, filter);
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, uuid, path] {
        const TaskInfoPtr info = raw->info();
        finishFileExport(this, info, path,
                         {QStringLiteral("generate_point_cloud_export_result"),
                          {{QStringLiteral("uuid"), uuid},
                           {QStringLiteral("metrics"), QJsonObject::fromVariantMap(info->metrics())}},
                          "LAS file saved to", "Could not save the LAS file to", QStringLiteral("LAS ") + tr("file"),
                          false});
    });
    tasks()->addTask(task, FileExportPriority, QString());
}

void Veldra::exportRadValues(Flight* flight, const QString& path)
{
    if (!flight || !flight->descriptor())
        return;
    qCInfo(lcCore) << "Generating radiation export file for flight" << exportedFlightName(flight);
    Flight* copy = flight->copyForExport(nullptr);
    const QSharedPointer<BoolTask> task = ExportTasks::radiation(copy, path);
    copy->setParent(task.data());
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, copy, path] {
        const QString uuid = copy->descriptor() ? copy->descriptor()->flight().uuid() : QString();
        delete copy;
        const TaskInfoPtr info = raw->info();
        finishFileExport(this, info, path,
                         {QStringLiteral("generate_rad_values_export_result"),
                          {{QStringLiteral("uuid"), uuid},
                           {QStringLiteral("metrics"), QJsonObject::fromVariantMap(info->metrics())}},
                          "Radiation values written to", "Could not write the radiation values to",
                          tr("Radiation export"), true});
    });
    tasks()->addTask(task, FileExportPriority, QString());
}

bool Veldra::exportLidarData(Flight* flight, const QString& folder)
{
    if (!flight || !flight->descriptor())
        return false;
    const QSharedPointer<BoolTask> task = ExportTasks::lidar(flight->descriptor()->flight(), folder);
    BoolTask* raw = task.data();
    connect(raw, &Task::finished, this, [this, raw, folder] {
        const bool success = raw->info()->isSuccess();
        // A failure says why, in the system's words where it has them.
        const QString why = raw->info()->message();
        if (NotificationCenter* centre = notifications()) {
            centre->add(Notification::event(tr("Varaziv export result"),
                                            success ? tr("Success") : why.isEmpty() ? tr("Failed") : why,
                                            success ? NotificationData::Information : NotificationData::Warning,
                                            Time(LidarResultSeconds, sec, true), true));
        }
        emit lidarDataExportFinished(success, QDir(folder));
    });
    return tasks()->addTask(task, LidarExportPriority, QString());
}

} // namespace korv
