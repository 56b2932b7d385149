#include "Veldra.h"

#include "CoreLogging_p.h"
#include "CoreTasks.h"
#include "FrameExportWorker_p.h"
#include "ICoreNotifier.h"
#include "PictureWaitTask_p.h"
#include "PoiExportWorker_p.h"

#include <coretools/FilesUtils.h>
#include <imaging/VideoInfoReader.h>
#include <mission/Flight.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <missiondraw/ShownPicture.h>
#include <tasks/TaskScheduler.h>

#include <QPointer>

namespace korv {

namespace {

// The flight and its drone as the export events name them.
QJsonObject droneDetail(const FlightDescriptor* descriptor)
{
    const FlightDescriptorData data = descriptor ? descriptor->flight() : FlightDescriptorData();
    const Component& drone = data.robot().robot();
    return {
        {QStringLiteral("uuid"), data.uuid()},
        {QStringLiteral("firmware_version"), drone.firmwareVersion()},
        {QStringLiteral("drone_id"), drone.serialNumber()},
    };
}

// The snapshot's picture as exported, in values: its image is decoded and
// drawn by the export's worker. Null without a picture.
ShownPicture shownPicture(const ISnapshot* snapshot)
{
    const IPicture* picture = snapshot ? snapshot->picture() : nullptr;
    return picture ? ShownPicture(*picture) : ShownPicture();
}

/// One snapshot of the points-of-interest export: its file name, its
/// point's name, and its picture, read at once or, while it is still on its
/// way, once it has arrived.
struct ExportedSnapshot
{
    PoiExportWorker::NamedPicture named;
    QPointer<ISnapshot> awaited;
};

} // namespace

bool Veldra::exportFrames(Flight* flight, const FrameExportRange& range, const QDir& folder,
                          const Pix4dProjectOptions& options)
{
    if (!flight || !flight->robot() || !flight->descriptor()) {
        qCCritical(lcCore) << "Flight or robot is not available, cannot export frames";
        return false;
    }
    // The frames are stepped through by the interval: one that does not move
    // forward would never end.
    if (!range.interval.isValid() || !(range.interval.value(sec) > 0)) {
        qCCritical(lcCore) << "The frame interval must be positive, cannot export frames:"
                           << range.interval.value(sec) << "s";
        return false;
    }
    // What a failed export leaves of the folders it made: nothing.
    const QStringList madeFolders = FilesUtils::missingFolders(folder);
    if (!FilesUtils::ensureFolder(folder))
        qCWarning(lcCore) << "Could not create the folder to export frames" << folder.path();
    const FlightDescriptorData& data = flight->descriptor()->flight();
    const QString baseName = QStringLiteral("%1-%2").arg(data.flightCount()).arg(data.flightName());
    // A log that gives no video offset has its video start with it, as the
    // player shows it: the frames are the ones the player shows.
    const Time offset = flight->robot()->videoOffset();
    const QList<FrameExporter::Frame> frames = FrameExportWorker::findFramesToExport(
        baseName, range.startTime, range.endTime, range.interval, offset.isValid() ? offset : Time(0, sec, true));
    // The videos are opened by the task, never here: an open may wait on a
    // slow file, or on the video library's lock while another thread opens one.
    const QStringList videoPaths = data.videoFilesPaths();

    const auto task = BoolTask::create([baseName, frames, videoPaths, folder, options](const TaskInfoPtr& info) {
        return FrameExportWorker::run(baseName, frames, VideoInfoReader::read(videoPaths), folder, options, info);
    });
    task->info()->setInfo(tr("Exporting frames for flight..."), QString(), QStringLiteral("export_frames"), false);

    QJsonObject detail = droneDetail(flight->descriptor());
    detail.insert(QStringLiteral("flight_duration"), data.duration().isValid() ? data.duration().value(sec) : 0.0);
    detail.insert(QStringLiteral("export_project"), options.exportProject);
    detail.insert(QStringLiteral("fast_processing"), options.fast);
    detail.insert(QStringLiteral("export_templates"), options.exportTemplates);
    // The task emits the signal itself, so it is alive in the handler.
    BoolTask* running = task.data();
    connect(running, &Task::finished, this, [this, running, detail, folder, madeFolders] {
        const TaskInfoPtr info = running->info();
        if (info->result() != Tasks::Success)
            FilesUtils::removeEmptyFolders(madeFolders);
        if (m_notifier)
            m_notifier->notifyFrameExportFinished(info->result(), info->message());
        logAnalytics(QStringLiteral("export_frames_result_detail"), detail);
        emit frameExportFinished(info->result() == Tasks::Success, folder);
    });
    return m_scheduler->addTask(task, 0, QString());
}

bool Veldra::exportPointsOfInterest(Flight* flight, const QString& folder)
{
    if (!flight || !flight->pois())
        return false;
    const QDir dir(folder);
    qCDebug(lcCore) << "Export POIs to:" << dir.absolutePath();
    const QStringList madeFolders = FilesUtils::missingFolders(dir);
    if (!FilesUtils::ensureFolder(dir)) {
        qCWarning(lcCore) << "Could not create directory to export POIs" << folder;
        return false;
    }
    // The pictures as they are now, as values: the worker decodes and draws
    // them one at a time. Those still on their way are read once they have
    // arrived, while the task shows how many have.
    QList<ExportedSnapshot> snapshots;
    QList<ISnapshot*> awaited;
    for (const PointOfInterestManager::NamedSnapshot& named : flight->pois()->allSnapshots()) {
        ExportedSnapshot exported{
            {named.name, named.point->name().isEmpty() ? named.point->id() : named.point->name(), {}}, {}};
        if (named.snapshot && named.snapshot->awaitsPicture()) {
            exported.awaited = named.snapshot;
            awaited.append(named.snapshot);
        } else {
            exported.named.picture = shownPicture(named.snapshot);
        }
        snapshots.append(exported);
    }

    const auto task = PictureWaitTask::create(awaited, [snapshots, dir]() {
        QList<PoiExportWorker::NamedPicture> pictures;
        for (const ExportedSnapshot& snapshot : snapshots) {
            pictures.append(snapshot.named);
            if (snapshot.awaited)
                pictures.last().picture = shownPicture(snapshot.awaited);
        }
        return [pictures, dir](const TaskInfoPtr& info) { return PoiExportWorker::run(pictures, dir, info); };
    });
    task->info()->setInfo(tr("Exporting points of interests for flight..."), QString(),
                          QStringLiteral("export_frames"), false);
    const QJsonObject detail = droneDetail(flight->descriptor());
    BoolTask* running = task.data();
    connect(running, &Task::finished, this, [this, running, detail, dir, madeFolders] {
        const TaskInfoPtr info = running->info();
        if (!info->isSuccess())
            FilesUtils::removeEmptyFolders(madeFolders);
        if (m_notifier)
            m_notifier->notifyPointsOfInterestExportFinished(info->result(), info->message());
        logAnalytics(QStringLiteral("export_pois_result_detail"), detail);
        emit pointsOfInterestExportFinished(info->isSuccess(), dir);
    });
    return m_scheduler->addTask(task, 0, QString());
}

} // namespace korv
