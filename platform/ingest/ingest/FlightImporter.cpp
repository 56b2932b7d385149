#include <ingest/FlightImporter.h>

#include "IngestLogging_p.h"

#include <ingest/FlightFileEnvelope.h>
#include <ingest/PathGuard.h>

#include <coretools/FilesUtils.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace korv {

namespace {

/// The folders a flight's files may be touched in.
QStringList allowedFolders(const FlightDescriptorData& data, const FileManager& files)
{
    QStringList folders = files.storageRoots();
    if (!data.ekvoFilePath().isEmpty())
        folders << QFileInfo(data.ekvoFilePath()).absolutePath();
    return folders;
}

} // namespace

const QString FlightImporter::FlightFileSuffix = QStringLiteral(".ekvo");

FlightDescriptorData FlightImporter::importFlight(const FlightDescriptorData& data, const QString& importFolder,
                                                  bool move, QSharedPointer<FileManager> files, TaskInfoPtr info,
                                                  bool importDebug)
{
    if (!files)
        files = QSharedPointer<FileManager>::create();
    if (!info)
        info = TaskInfoPtr::create();
    const auto fail = [&](const QString& text) {
        qCWarning(lcIngest) << "Flight not imported:" << text;
        info->setFailed(text);
        return data;
    };

    const QString name = FilesUtils::validateName(data.uuid());
    if (name.isEmpty())
        return fail(tr("The flight's id cannot name a folder: %1").arg(data.uuid()));
    if (importFolder.isEmpty())
        return fail(tr("No import folder"));
    const QDir destination(QDir(importFolder).absoluteFilePath(name));
    const QStringList allowed = allowedFolders(data, *files);

    // Where each file goes: its own name in the flight's folder.
    QList<PathCopy> copies;
    QSet<QString> names;
    const auto target = [&](const QString& source, QString* error) -> QString {
        if (source.isEmpty())
            return {};
        const QString fileName = FilesUtils::validateName(QFileInfo(source).fileName());
        if (fileName.isEmpty()) {
            *error = tr("A file name of the flight cannot be used: %1").arg(source);
            return {};
        }
        if (!PathGuard::isInsideAny(source, allowed)) {
            qCWarning(lcIngest) << "File outside the flight's folders skipped:" << source;
            *error = tr("A file of the flight lies outside its folders: %1").arg(source);
            return {};
        }
        if (names.contains(fileName)) {
            *error = tr("Two files of the flight are named %1").arg(fileName);
            return {};
        }
        names.insert(fileName);
        const QString path = destination.filePath(fileName);
        copies << PathCopy(source, path);
        return path;
    };
    QString error;
    const auto one = [&](const QString& source) { return error.isEmpty() ? target(source, &error) : QString(); };
    const auto many = [&](const QStringList& sources) {
        QStringList targets;
        for (const QString& source : sources) {
            const QString path = one(source);
            if (!path.isEmpty())
                targets << path;
        }
        return targets;
    };

    FlightDescriptorData imported = data;
    imported.setFlightLogFilePath(one(data.flightLogFilePath()));
    imported.setVideoFilesPaths(many(data.videoFilesPaths()));
    imported.setThermalVideoFilePath(one(data.thermalVideoFilePath()));
    imported.setThermalVideoMetaDataFilePath(one(data.thermalVideoMetaDataFilePath()));
    imported.setThumbnailFilePath(one(data.thumbnailFilePath()));
    imported.setObcBagFilePath(one(data.obcBagFilePath()));
    imported.setLidarMetadataFilesPaths(many(data.lidarMetadataFilesPaths()));
    imported.setDebugFilesPaths(importDebug ? many(data.debugFilesPaths()) : QStringList());
    if (!error.isEmpty())
        return fail(error);
    if (!FilesUtils::ensureFolder(destination))
        return fail(tr("Cannot make the folder %1").arg(destination.path()));

    const TaskInfoPtr copying = info->addSubTask(tr("Copying files"), QString(), QStringLiteral("copy_files"));
    if (!files->client().copyPaths(copies, copying)) {
        if (copying->result() == Tasks::Aborted || info->isAbortRequested()) {
            info->setResult(Tasks::Aborted, tr("Import aborted"));
            return data;
        }
        return fail(copying->message().isEmpty() ? tr("Could not copy the flight's files") : copying->message());
    }

    imported.setEkvoFilePath(QString());
    imported.setFlightFilesSize(FilesUtils::size(imported.flightFiles()));
    imported.setEkvoFilePath(destination.filePath(name + FlightFileSuffix));
    QString writeError;
    if (!FlightFileEnvelope::write(imported.ekvoFilePath(), imported, QJsonObject(), &writeError))
        return fail(writeError);

    QString warning;
    if (move) {
        QList<SourcePath> sources;
        for (const PathCopy& copy : copies)
            sources << SourcePath(copy.source);
        const TaskInfoPtr removing =
            info->addSubTask(tr("Removing imported files"), QString(), QStringLiteral("remove_files"));
        if (!files->client().removePaths(sources, removing)) {
            warning = tr("Some files of the flight could not be removed from the drone");
            qCWarning(lcIngest) << warning << removing->message();
        }
    }
    info->setSucceeded(warning);
    return imported;
}

bool FlightImporter::removeFlights(const QList<FlightDescriptorData>& flights, QSharedPointer<FileManager> files,
                                   TaskInfoPtr info)
{
    if (!files)
        files = QSharedPointer<FileManager>::create();
    if (!info)
        info = TaskInfoPtr::create();
    bool ok = true;
    const quint64 total = quint64(flights.size());
    info->setProgress(0, total);
    quint64 done = 0;
    for (const FlightDescriptorData& flight : flights) {
        if (info->isAbortRequested()) {
            info->setResult(Tasks::Aborted, tr("Deletion aborted"));
            return false;
        }
        const QStringList allowed = allowedFolders(flight, *files);
        QList<SourcePath> inside;
        for (const QString& path : flight.flightFiles()) {
            if (PathGuard::isInsideAny(path, allowed)) {
                inside << SourcePath(path);
            } else {
                qCWarning(lcIngest) << "File outside the flight's folders not deleted:" << path;
                ok = false;
            }
        }
        const TaskInfoPtr removing =
            info->addSubTask(tr("Deleting %1").arg(flight.flightDisplay()), QString(), QStringLiteral("remove_files"));
        if (!inside.isEmpty() && !files->client().removePaths(inside, removing))
            ok = false;
        info->setProgress(++done, total);
    }
    info->setResult(ok, tr("Some files were not deleted"));
    return ok;
}

} // namespace korv
