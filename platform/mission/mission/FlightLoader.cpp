#include "FlightLoader.h"

#include "FlightFile.h"
#include "MissionLog_p.h"

#include <coretools/FileRemoval.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace korv {

FlightLoader::FlightLoader(QObject* parent) : QObject(parent) {}

FlightLoader::~FlightLoader() = default;

bool FlightLoader::load(const FlightDescriptorData& data)
{
    const QString path = data.ekvoFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        emit flightNotFound(path);
        return false;
    }
    FlightDescriptorData read = data;
    QString error;
    if (!FlightFile::loadFlightDescriptor(read, path, &error)) {
        qCWarning(lcMission).noquote() << "Listed flight file cannot be read, reported as not found:" << error;
        emit flightNotFound(path);
        return false;
    }
    // An open keeps its time in the library, the file only once the flight
    // is saved: the later of the two holds, so that neither another
    // program's writing of the file nor a file saved before the last open
    // takes it back. A file that now holds another flight says alone when
    // that flight was opened.
    const QDateTime listedOpen = data.lastOpenedDateTimeUtc();
    if (read.uuid() == data.uuid() && listedOpen.isValid()
        && (!read.lastOpenedDateTimeUtc().isValid() || listedOpen > read.lastOpenedDateTimeUtc()))
        read.setLastOpenedDateTimeUtc(listedOpen);
    // The size of its files, measured when the library first listed a file
    // that holds none, is the library's while the file still holds none.
    if (read.uuid() == data.uuid() && read.flightFilesSize() == 0)
        read.setFlightFilesSize(data.flightFilesSize());
    emit flightLoaded(read);
    return true;
}

namespace {

/// Whether the path may be deleted as part of the flight in `folder` (its
/// canonical path with a trailing "/").
bool deletable(const QString& path, const QString& folder)
{
    if (QDir::isRelativePath(path) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QFileInfo info(path);
    // The folder that holds the entry, links resolved; the entry itself is
    // never followed (a link is deleted as a link).
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) // its folder is gone: nothing to delete
        return QDir::cleanPath(path).startsWith(folder);
    return (parent + QLatin1Char('/')).startsWith(folder);
}

/// Each folder of `folders` inside `folder`, each of their parents up to
/// `folder`, and `folder` itself: the folders a removal takes away when it
/// leaves them empty (only those that are folders, not links).
QStringList foldersToEmpty(const QStringList& folders, const QString& folder)
{
    const QString root = QDir::cleanPath(folder);
    QStringList candidates;
    for (const QString& path : folders) {
        for (QString at = QDir::cleanPath(path); at.startsWith(root + QLatin1Char('/'));
             at = QFileInfo(at).absolutePath())
            candidates << at;
    }
    candidates << root;
    candidates.removeDuplicates();
    QStringList found;
    for (const QString& path : std::as_const(candidates)) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            found << path;
    }
    return found;
}

/// The path with its folder's links resolved and the entry itself not
/// followed: what removing the path takes away.
QString entryOf(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

/// Whether `folder` (cleaned, absolute) is `inside` or holds it.
bool holds(const QString& folder, const QString& inside)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return (inside + QLatin1Char('/')).startsWith(prefix);
}

/// The flight files besides `ekvo` that may name a file in `folders` (the
/// flight's folder, whose canonical path is `canonicalFolder`, and the
/// folders in it that hold its files): those in these folders, and those of
/// the library (`library`) in them or above the flight's folder (a flight
/// file names only what lies in its own folder: no other can name them).
/// Each by its entry (`entryOf`), with the path it was found by.
QHash<QString, QString> otherFlightFiles(const QString& ekvo, const QString& canonicalFolder,
                                         const QSet<QString>& folders, const QStringList& library)
{
    const QString own = entryOf(ekvo);
    const QString ownTarget = QFileInfo(ekvo).canonicalFilePath();
    QHash<QString, QString> found;
    const auto add = [&](const QString& path) {
        const QString entry = entryOf(path);
        const QString target = QFileInfo(path).canonicalFilePath();
        if (entry != own && (target.isEmpty() || target != ownTarget) && !found.contains(entry))
            found.insert(entry, path);
    };
    QStringList patterns{QStringLiteral("*.ekvo")};
    const QString suffix = QFileInfo(ekvo).suffix();
    if (!suffix.isEmpty())
        patterns << QStringLiteral("*.") + suffix;
    for (const QString& folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& file : files)
            add(file.absoluteFilePath());
    }
    const QString cleanFolder = QDir::cleanPath(QFileInfo(ekvo).absolutePath());
    for (const QString& path : library) {
        if (path.isEmpty() || QDir::isRelativePath(path))
            continue;
        const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
        // One gone (removed just before this one) names nothing.
        if ((holds(folder, cleanFolder) || holds(folder, canonicalFolder) || folders.contains(folder))
            && QFileInfo(path).isFile())
            add(path);
    }
    return found;
}

/// Every path the flight file at `path` names (its descriptor's files and
/// what its flight part names), each as its entry and as what it leads to;
/// false when it does not read.
bool namesOf(const QString& path, QSet<QString>& names, QString* error)
{
    FlightDescriptorData descriptor;
    FlightFile::NamedPaths named;
    if (!FlightFile::loadFlightDescriptor(descriptor, path, error) || !FlightFile::namedPaths(path, named, error))
        return false;
    for (const QString& file : descriptor.flightFiles() + named.files) {
        names.insert(entryOf(file));
        const QString target = QFileInfo(file).canonicalFilePath();
        if (!target.isEmpty())
            names.insert(target);
    }
    return true;
}

/// Takes out of `files` (those of the flight of `ekvo` to remove) the files
/// another flight file still names: a picture two flight files name, the
/// flight saved beside its file. Each one kept is said in the log, with the
/// flight files that name it.
void keepWhatOthersName(QStringList& files, const QString& ekvo, const QString& canonicalFolder,
                        const QStringList& library)
{
    QSet<QString> folders{canonicalFolder};
    for (const QString& path : std::as_const(files)) {
        for (QString at = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
             holds(canonicalFolder, at) && !folders.contains(at); at = QFileInfo(at).absolutePath())
            folders.insert(at);
    }
    // The names of each other flight file, by the file.
    QList<QPair<QString, QSet<QString>>> others;
    const QHash<QString, QString> flightFiles = otherFlightFiles(ekvo, canonicalFolder, folders, library);
    for (const QString& path : flightFiles) {
        QSet<QString> names{entryOf(path)};
        QString error;
        if (!namesOf(path, names, &error))
            qCWarning(lcMission).noquote() << "What another flight file names is not known, it does not read:" << error;
        others.append({path, names});
    }
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&others](const QString& path) {
                                   const QString entry = entryOf(path);
                                   QStringList namedBy;
                                   for (const auto& [other, names] : std::as_const(others)) {
                                       if (names.contains(entry))
                                           namedBy << other;
                                   }
                                   if (namedBy.isEmpty())
                                       return false;
                                   namedBy.sort();
                                   qCInfo(lcMission).noquote() << "Kept, another flight file names it:" << path
                                                               << "- named by" << namedBy.join(QStringLiteral(", "));
                                   return true;
                               }),
                files.end());
}

} // namespace

bool FlightDataManager::removeFlight(const FlightDescriptorData& data, QStringList* remaining,
                                     const QStringList& library)
{
    QStringList left;
    const auto done = [&left, remaining] {
        if (remaining)
            *remaining = left;
        return left.isEmpty();
    };
    const QString ekvo = data.ekvoFilePath();
    if (ekvo.isEmpty() || QDir::isRelativePath(ekvo)) {
        qCWarning(lcMission) << "Flight not removed, it has no flight file path:" << data.uuid();
        left = data.flightFiles();
        done();
        return false;
    }
    const QString folderPath = QFileInfo(ekvo).absolutePath();
    const QString canonicalFolder = QFileInfo(folderPath).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFolder == QLatin1String("/")
        || canonicalFolder == QDir::homePath()) {
        qCWarning(lcMission) << "Flight not removed, its folder cannot be used:" << folderPath;
        left = data.flightFiles();
        done();
        return false;
    }
    const QString folder = canonicalFolder + QLatin1Char('/');

    // What the flight file names besides its descriptor: a file that cannot
    // be read names nothing more, and nothing else of its folder is touched.
    FlightFile::NamedPaths named;
    QString error;
    if (QFileInfo(ekvo).isFile() && !FlightFile::namedPaths(ekvo, named, &error))
        qCWarning(lcMission).noquote() << "Only the descriptor's files of the flight are deleted:" << error;

    QStringList files = data.flightFiles();
    files.removeAll(ekvo);
    files << named.files;
    files.removeDuplicates();
    QStringList toRemove;
    QStringList emptied = named.folders;
    for (const QString& path : std::as_const(files)) {
        const QFileInfo info(path);
        const bool isFolder = info.isDir() && !info.isSymLink();
        // A folder it names (its own included) is not the flight's to
        // delete: it goes only when the flight's files leave it empty.
        if (isFolder && info.canonicalFilePath() == canonicalFolder)
            continue;
        if (!deletable(path, folder)) {
            qCWarning(lcMission) << "Not deleted, outside the flight's folder:" << path;
            left << path;
            continue;
        }
        if (isFolder) {
            emptied << path;
            continue;
        }
        toRemove << path;
        emptied << info.absolutePath();
    }
    keepWhatOthersName(toRemove, ekvo, canonicalFolder, library);
    // The flight file goes last, and only with the rest: a flight not wholly
    // removed keeps the file that names what is left of it.
    const bool whole = left.isEmpty();
    if (whole && deletable(ekvo, folder))
        toRemove << ekvo;
    else if (whole)
        qCWarning(lcMission) << "Not deleted, the flight file lies outside the flight's folder:" << ekvo;
    // All of them or none.
    const FileRemoval::Removal removal = FileRemoval::removeNamed(toRemove + foldersToEmpty(emptied, folderPath));
    for (const QString& failure : removal.failures)
        qCWarning(lcMission).noquote() << "Could not delete:" << failure;
    left << removal.remaining;
    left.removeAll(ekvo);
    if (!FileRemoval::isGone(ekvo))
        left << ekvo;
    return done();
}

} // namespace korv
