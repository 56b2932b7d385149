/*
 * Copies a found flight into a folder of its own, lists and tidies such folders, and deletes
 * flights where they lie. An import first vets every source file, then either hands over to the
 * path for flights already held or goes on through copy, flight file, rename, store and removal,
 * in that order. Each step relies on the one before, so sources go last, once nothing later can
 * fail the import. The free functions keep no state; the flight's descriptor carries the paths and
 * the task carries the outcome. Deleting shares only the folder check with importing.
 */
#include <ingest/FlightImporter.h>

#include "IngestLogging_p.h"

#include <ingest/FlightFileEnvelope.h>
#include <ingest/PathGuard.h>

#include <coretools/FileRemoval.h>
#include <coretools/FilesUtils.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace korv {

namespace {

/// The folders a flight's files may be touched in.
QStringList allowedFolders(const FlightDescriptorData& data, const FileManager& files)
{
    QStringList folders = files.storageRoots();
    // A flight without a flight file adds no folder of its own, so its files must then lie under a
    // storage root.
    if (!data.ekvoFilePath().isEmpty())
        folders << QFileInfo(data.ekvoFilePath()).absolutePath();
    return folders;
}

/// The flight with each of its files named in `folder` under its own file
/// name (debug files only with `importDebug`), and no flight file path.
FlightDescriptorData placedIn(const FlightDescriptorData& data, bool importDebug, const QDir& folder)
{
    // Only the last part of the path is kept: "/cam/day1/a.mp4" placed in "/imports/u1" becomes
    // "/imports/u1/a.mp4". An empty path stays empty, so a file the flight lacks doesn't turn into
    // a path to the folder.
    const auto one = [&](const QString& source) {
        return source.isEmpty() ? QString() : folder.filePath(QFileInfo(source).fileName());
    };
    const auto many = [&](const QStringList& sources) {
        QStringList targets;
        for (const QString& source : sources) {
            if (!source.isEmpty())
                targets << one(source);
        }
        return targets;
    };
    // Starting from a full copy carries over the uuid and whatever else isn't a path; the setters
    // below then replace each path.
    FlightDescriptorData placed = data;
    placed.setFlightLogFilePath(one(data.flightLogFilePath()));
    placed.setVideoFilesPaths(many(data.videoFilesPaths()));
    placed.setThermalVideoFilePath(one(data.thermalVideoFilePath()));
    placed.setThermalVideoMetaDataFilePath(one(data.thermalVideoMetaDataFilePath()));
    placed.setThumbnailFilePath(one(data.thumbnailFilePath()));
    placed.setObcBagFilePath(one(data.obcBagFilePath()));
    placed.setLidarMetadataFilesPaths(many(data.lidarMetadataFilesPaths()));
    placed.setDebugFilesPaths(importDebug ? many(data.debugFilesPaths()) : QStringList());
    // Left empty for the caller to fill in, because the flight file is named after the uuid and
    // not after a source file.
    placed.setEkvoFilePath(QString());
    return placed;
}

/// The files the import copies, each with the file name it keeps; empty
/// with `error` set when a name is refused, two files share a name, or a
/// file lies outside the folders it may be read from.
QList<std::pair<QString, QString>> filesToCopy(const FlightDescriptorData& data, bool importDebug,
                                               const QStringList& allowed, QString* error)
{
    // The found flight file is taken out of the list because the import writes its own. A move
    // removes just the files listed here, so that flight file, and debug files left out of the
    // import, stay where they were found.
    FlightDescriptorData members = data;
    members.setEkvoFilePath(QString());
    if (!importDebug)
        members.setDebugFilesPaths(QStringList());
    const QStringList sources = members.flightFiles();
    QList<std::pair<QString, QString>> files;
    QSet<QString> names;
    for (const QString& source : std::as_const(sources)) {
        const QString name = FilesUtils::validateName(QFileInfo(source).fileName());
        if (name.isEmpty()) {
            *error = FlightImporter::tr("A file name of the flight cannot be used: %1").arg(source);
            return {};
        }
        // The check is made on the whole source path, since the name alone says nothing about
        // where the file lies.
        if (!PathGuard::isInsideAny(source, allowed)) {
            qCWarning(lcIngest) << "File outside the flight's folders skipped:" << source;
            *error = FlightImporter::tr("A file of the flight lies outside its folders: %1").arg(source);
            // One such file ends the import as a whole; the rest of the flight isn't copied
            // without it.
            return {};
        }
        // Files from different folders end up side by side in one folder: "/cam/a/1.jpg" and
        // "/cam/b/1.jpg" would both become "1.jpg" there.
        if (names.contains(name)) {
            *error = FlightImporter::tr("Two files of the flight are named %1").arg(name);
            return {};
        }
        names.insert(name);
        files.append({source, name});
    }
    return files;
}

/// Renames a folder into place, never over anything that is there.
bool renameFolder(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks and renames in one step, so a folder that appears at the last moment is
    // refused. A plain rename would replace an empty folder without a word.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved at once, because later calls may overwrite errno before the message is built.
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // A file system without the no-replace rename: checked, then renamed.
        const QFileInfo there(to);
        // exists() follows links and is false for a dangling one, hence the separate question
        // about a link.
        if (there.exists() || there.isSymLink()) {
            failure = EEXIST;
        } else if (std::rename(source.constData(), target.constData()) == 0) {
            return true;
        } else {
            failure = errno;
        }
    }
    *error = FlightImporter::tr("Cannot move %1 to %2: %3").arg(from, to, qt_error_string(failure));
    return false;
}

/// The import of a flight the library already holds at `listed`: nothing is
/// copied or written; the library's row is made sure of and, with `move`,
/// the drone's copy is deleted once every file it would have copied lies
/// whole in the library's copy.
FlightDescriptorData keepListed(const FlightDescriptorData& data, const QString& listed,
                                const QList<std::pair<QString, QString>>& toCopy, bool move, const FileManager& files,
                                const TaskInfoPtr& info, const FlightImporter::Library& library)
{
    const auto fail = [&](const QString& text) {
        qCWarning(lcIngest) << "Flight not imported:" << text;
        info->setFailed(text);
        return data;
    };
    FlightFileEnvelope::Contents contents;
    QString error;
    if (!FlightFileEnvelope::read(listed, contents, &error)) {
        return fail(FlightImporter::tr("%1 is in the way and cannot be read as this flight: nothing was imported "
                                       "over it (%2)")
                        .arg(QFileInfo(listed).absolutePath(), error));
    }
    // The folder or the library's listing only suggests which flight this is; the uuid inside the
    // flight file decides.
    if (contents.descriptor.uuid() != data.uuid())
        return fail(FlightImporter::tr("%1 holds another flight: nothing was imported over it").arg(listed));
    const FlightDescriptorData& kept = contents.descriptor;
    if (library.store && !library.store(kept, &error))
        return fail(FlightImporter::tr("The flight could not be stored in the flight library: %1").arg(error));
    // Set before the move is looked at, so the task carries the metric even when the move then
    // fails because the copy lacks a file.
    info->editMetrics([](QVariantMap& metrics) { metrics.insert(FlightImporter::AlreadyImportedMetric, true); });
    if (!move) {
        info->setSucceeded(FlightImporter::tr("Already in the flight library, not imported again"));
        return kept;
    }

    // Copies are looked up by file name because the library's flight may lie in any folder, not
    // just under the import folder.
    QHash<QString, QString> copies;
    for (const QString& path : kept.flightFiles())
        copies.insert(QFileInfo(path).fileName(), path);
    QStringList lacking;
    QList<SourcePath> sources;
    for (const auto& [source, name] : toCopy) {
        // A name the copy doesn't have gives an empty path, which is not a file and so counts as
        // lacking. A source of 1000 bytes with a copy of 800 counts as lacking too. The source's
        // size is asked of the file client, which is also what reads and removes it.
        const QFileInfo copy(copies.value(name));
        if (copy.isSymLink() || !copy.isFile() || copy.size() != files.client().size(source))
            lacking << name;
        sources << SourcePath(source);
    }
    // One lacking file keeps them all. A flight first imported without debug files and now moved
    // with them ends here, as its copy doesn't have them.
    if (!lacking.isEmpty()) {
        return fail(FlightImporter::tr("Already in the flight library, but its copy there lacks %1: the drone's "
                                       "copy was kept")
                        .arg(lacking.join(QStringLiteral(", "))));
    }
    const TaskInfoPtr removing =
        info->addSubTask(FlightImporter::tr("Removing imported files"), QString(), QStringLiteral("remove_files"));
    // The library's copy is whole: files left on the drone are a warning.
    removing->setIgnoreErrors(true);
    if (!files.client().removePaths(sources, removing)) {
        qCWarning(lcIngest) << "Files of an imported flight not removed from the drone:" << removing->message();
        info->setSucceeded(FlightImporter::tr("Already in the flight library, not imported again; some files of "
                                              "the flight could not be removed from the drone"));
    } else {
        info->setSucceeded(FlightImporter::tr("Already in the flight library, not imported again; the drone's copy "
                                              "was deleted"));
    }
    return kept;
}

} // namespace

const QString FlightImporter::FlightFileSuffix = QStringLiteral(".ekvo");
// The leading dot makes the folder hidden on Unix: listings must ask for hidden entries to see it,
// and importedFlightFiles relies on not seeing it.
const QString FlightImporter::StagingPrefix = QStringLiteral(".importing-");
const QString FlightImporter::AlreadyImportedMetric = QStringLiteral("already_imported");

FlightDescriptorData FlightImporter::importFlight(const FlightDescriptorData& data, const QString& importFolder,
                                                  bool move, QSharedPointer<FileManager> files, TaskInfoPtr info,
                                                  bool importDebug, const Library& library)
{
    // Both pointers are optional for the caller; from here on neither is null, so the code below
    // uses them unchecked.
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
    // An empty path would make QDir mean the current working directory.
    if (importFolder.isEmpty())
        return fail(tr("No import folder"));
    const QDir import(QDir(importFolder).absolutePath());
    const QString destination = import.filePath(name);

    QString error;
    // Done before asking whether the flight is already held, so keepListed too gets only vetted
    // files to compare and remove.
    const QList<std::pair<QString, QString>> toCopy =
        filesToCopy(data, importDebug, allowedFolders(data, *files), &error);
    // The text, not the empty list, tells a refusal: a flight with no files to copy also gives an
    // empty list.
    if (!error.isEmpty())
        return fail(error);

    // Never over a flight already there: the library's copy stays as it is.
    QString listed = library.listedFlightFile;
    // The library's own listing comes first. Otherwise anything at the destination counts, a
    // dangling link included: for uuid "u1" in "/imports" the flight file is then expected at
    // "/imports/u1/u1.ekvo".
    if (listed.isEmpty() && (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()))
        listed = QDir(destination).filePath(name + FlightFileSuffix);
    if (!listed.isEmpty())
        return keepListed(data, listed, toCopy, move, *files, info, library);

    // The copy is made in a folder of its own beside the flight's folder and
    // takes the flight's folder name only once whole, flight file included;
    // a folder left under the staging name is a partial copy.
    const QString staging = import.filePath(StagingPrefix + name);
    // An earlier import of this flight may have been cut short; its leftovers must not end up in
    // the new copy.
    if (!FileRemoval::removeWithoutFollowing(staging))
        return fail(tr("Cannot remove the partial copy %1").arg(staging));
    if (!FilesUtils::ensureFolder(QDir(staging)))
        return fail(tr("Cannot make the folder %1").arg(staging));
    // Every failure between here and the end of the rename must call this. If it can't remove the
    // folder, the staging name still lets removePartialImports find it later.
    const auto discard = [&] {
        if (!FileRemoval::removeWithoutFollowing(staging))
            qCWarning(lcIngest) << "The partial copy could not be removed:" << staging;
    };

    QList<PathCopy> copies;
    for (const auto& [source, fileName] : toCopy)
        copies << PathCopy(source, QDir(staging).filePath(fileName));
    const TaskInfoPtr copying = info->addSubTask(tr("Copying files"), QString(), QStringLiteral("copy_files"));
    if (!files->client().copyPaths(copies, copying)) {
        discard();
        // An abort also makes the copying return false, so it is told apart here and recorded as
        // aborted, not as a failure.
        if (copying->result() == Tasks::Aborted || info->isAbortRequested()) {
            info->setResult(Tasks::Aborted, tr("Import aborted"));
            return data;
        }
        return fail(copying->message().isEmpty() ? tr("Could not copy the flight's files") : copying->message());
    }

    FlightDescriptorData staged = placedIn(data, importDebug, QDir(staging));
    // Measured while the paths still point into the staging folder, where the files are now, and
    // before the flight file has a path, so the size covers the copied files alone.
    staged.setFlightFilesSize(FilesUtils::size(staged.flightFiles()));
    staged.setEkvoFilePath(QDir(staging).filePath(name + FlightFileSuffix));
    QString writeError;
    if (!FlightFileEnvelope::write(staged.ekvoFilePath(), staged, QJsonObject(), &writeError)) {
        discard();
        return fail(writeError);
    }
    // Both folders sit side by side in the import folder, so this is a rename and not a second
    // copy. If the destination has appeared since the check above, the import fails and that
    // folder stays untouched.
    if (!renameFolder(staging, destination, &error)) {
        discard();
        return fail(error);
    }

    // The staged paths are no longer valid after the rename, so the descriptor is built again for
    // the final folder. The size is carried over, as the files are the same.
    FlightDescriptorData imported = placedIn(data, importDebug, QDir(destination));
    imported.setFlightFilesSize(staged.flightFilesSize());
    imported.setEkvoFilePath(QDir(destination).filePath(name + FlightFileSuffix));
    // Without a store function this step is skipped and the import still succeeds. On failure the
    // copy is removed under its final name, since the staging folder no longer exists.
    if (library.store && !library.store(imported, &error)) {
        // Not in the library: the copy goes, the drone keeps its own.
        if (!FileRemoval::removeWithoutFollowing(destination))
            qCWarning(lcIngest) << "The imported copy could not be removed:" << destination;
        return fail(tr("The flight could not be stored in the flight library: %1").arg(error));
    }

    QString warning;
    if (move) {
        QList<SourcePath> sources;
        for (const auto& copy : toCopy)
            sources << SourcePath(copy.first);
        const TaskInfoPtr removing =
            info->addSubTask(tr("Removing imported files"), QString(), QStringLiteral("remove_files"));
        // The flight is imported: files left on the drone are a warning.
        removing->setIgnoreErrors(true);
        if (!files->client().removePaths(sources, removing)) {
            warning = tr("Some files of the flight could not be removed from the drone");
            qCWarning(lcIngest) << warning << removing->message();
        }
    }
    // The text is empty unless a move left files behind.
    info->setSucceeded(warning);
    return imported;
}

// An import that is still running has a folder with this prefix too, so call this only while none
// is running in the same import folder.
void FlightImporter::removePartialImports(const QString& importFolder)
{
    if (importFolder.isEmpty())
        return;
    const QDir import(importFolder);
    // The hidden flag is needed for the dot in the prefix, and the system flag brings in dangling
    // links.
    const QStringList entries = import.entryList({StagingPrefix + QLatin1Char('*')},
                                                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // What follows the prefix must pass the same check importFlight makes on the uuid; an
        // entry that doesn't was not made by an import and is left alone.
        if (FilesUtils::validateName(entry.mid(StagingPrefix.size())).isEmpty())
            continue;
        const QString path = import.filePath(entry);
        qCInfo(lcIngest) << "Partial copy of an import removed:" << path;
        if (!FileRemoval::removeWithoutFollowing(path))
            qCWarning(lcIngest) << "The partial copy could not be removed:" << path;
    }
}

QStringList FlightImporter::importedFlightFiles(const QString& importFolder)
{
    if (importFolder.isEmpty())
        return {};
    const QDir import(importFolder);
    QStringList flightFiles;
    // Hidden folders are not asked for, which keeps unfinished staging folders out of the result.
    for (const QString& name : import.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        const QString path = QDir(import.filePath(name)).filePath(name + FlightFileSuffix);
        const QFileInfo file(path);
        // isFile() follows links, so a link to a regular file has to be ruled out separately.
        if (!file.isSymLink() && file.isFile())
            flightFiles << QDir::cleanPath(file.absoluteFilePath());
    }
    return flightFiles;
}

bool FlightImporter::removeFlights(const QList<FlightDescriptorData>& flights, QSharedPointer<FileManager> files,
                                   TaskInfoPtr info, QStringList* deleted)
{
    if (!files)
        files = QSharedPointer<FileManager>::create();
    if (!info)
        info = TaskInfoPtr::create();
    QStringList failures;
    const quint64 total = quint64(flights.size());
    info->setProgress(0, total);
    quint64 done = 0;
    for (const FlightDescriptorData& flight : flights) {
        // Looked at between flights only, so a flight whose removal has begun is not cut off here.
        // Flights already deleted stay in `deleted`.
        if (info->isAbortRequested()) {
            info->setResult(Tasks::Aborted, tr("Deletion aborted"));
            return false;
        }
        // Worked out anew for each flight, because one flight's own folder gives no right to
        // delete another's files there.
        const QStringList allowed = allowedFolders(flight, *files);
        QList<SourcePath> inside;
        QStringList outside;
        // Unlike filesToCopy, nothing is cleared from the descriptor first: the flight file and
        // debug files go as well.
        for (const QString& path : flight.flightFiles()) {
            if (PathGuard::isInsideAny(path, allowed)) {
                inside << SourcePath(path);
            } else {
                qCWarning(lcIngest) << "File outside the flight's folders not deleted:" << path;
                outside << path;
            }
        }
        // Every flight is tried; the failures are told together at the end.
        // Nothing of a flight goes unless every file of it can.
        bool removed = outside.isEmpty();
        if (!removed) {
            failures << tr("Not deleted, outside the flight's folders: %1").arg(outside.join(QStringLiteral(", ")));
        } else if (!inside.isEmpty()) {
            const TaskInfoPtr removing = info->addSubTask(tr("Deleting %1").arg(flight.flightDisplay()), QString(),
                                                          QStringLiteral("remove_files"));
            removing->setIgnoreErrors(true);
            // Asks the file client anew at each call, so the same function gives the state before
            // and after the removal.
            const auto present = [&files, &inside] {
                QStringList paths;
                for (const SourcePath& path : std::as_const(inside)) {
                    if (files->client().exists(path.path))
                        paths << path.path;
                }
                return paths;
            };
            // Taken before the removal, so that a file already missing isn't mistaken for one that
            // was just deleted.
            const QStringList before = present();
            removed = files->client().removePaths(inside, removing);
            if (!removed) {
                // Part of the flight went: say what is left of it.
                const QStringList remaining = present();
                // With a, b and c there before and b and c after, the message names b and c as
                // remaining. If nothing changed, the removal's own message is enough.
                failures << (remaining == before ? removing->message()
                                                 : removing->message() + QLatin1Char('\n')
                                 + tr("Files that remain: %1").arg(remaining.join(QStringLiteral(", "))));
            }
        }
        // A flight with no files takes neither branch above and counts as deleted.
        if (removed && deleted)
            *deleted << flight.uuid();
        // Failed flights count too, so the progress reaches the total unless the deletion is
        // aborted.
        info->setProgress(++done, total);
    }
    // This sets the final outcome from the collected failures, whatever the subtasks recorded.
    info->setResult(failures.isEmpty(), failures.join(QLatin1Char('\n')));
    return failures.isEmpty();
}

} // namespace korv
