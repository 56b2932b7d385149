/*
 * Measures, copies and removes files and folders on the local disk, reporting to a task if one is
 * given. A copy run first adds up the sizes of its sources, then walks them in order: `copyPath`
 * descends into folders and `copyFile` moves the bytes, with one `CopyProgress` carrying the
 * running count and the abort request through the whole walk. The first failure or abort ends the
 * run, and what was copied before it stays in place. Removal is delegated to `FileRemoval`, whose
 * outcome becomes the task's result.
 */
#include <ingest/LocalFileClient.h>

#include "IngestLogging_p.h"

#include <coretools/FileRemoval.h>
#include <coretools/FilesUtils.h>
#include <coretools/Leftovers.h>
#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace korv {

namespace {

// Also the grain of progress and abort, as both are handled once per block.
constexpr qint64 CopyBlock = 1024 * 1024;

// Without a task the bytes are still added up, but nothing is reported and no abort can be asked
// for.
struct CopyProgress
{
    TaskInfoPtr task;
    quint64 done = 0;
    quint64 total = 0;

    bool aborted() const { return task && task->isAbortRequested(); }
    void add(qint64 bytes)
    {
        done += quint64(bytes);
        if (task)
            task->setProgress(done, total);
    }
};

enum class CopyOutcome { Copied, Failed, Aborted };

// Fills `error` only for `Failed`; an abort leaves it untouched.
CopyOutcome copyFile(const QString& source, const QString& destination, CopyProgress& progress, QString& error)
{
    // Only a regular file is copied, and opening it never waits.
    QFile in;
    QString refusal;
    if (!RegularFile::open(in, source, std::numeric_limits<qint64>::max(), &refusal)) {
        error = refusal;
        return CopyOutcome::Failed;
    }
    // Lets a single file be copied into a folder that does not exist yet; `mkpath` also succeeds
    // when the folder is already there.
    if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
        error = LocalFileClient::tr("Cannot make the folder of %1").arg(destination);
        return CopyOutcome::Failed;
    }
    // Whole or not at all, each write checked (a full disk fails the copy
    // with the system's reason), never more open than the original.
    WholeFileWriter out(destination);
    out.setPermissionsAtMost(in.permissions());
    if (!out.open(QIODevice::WriteOnly)) {
        error = LocalFileClient::tr("Cannot write %1: %2").arg(destination, out.errorString());
        return CopyOutcome::Failed;
    }
    while (!in.atEnd()) {
        if (progress.aborted()) {
            out.cancel();
            return CopyOutcome::Aborted;
        }
        const QByteArray block = in.read(CopyBlock);
        // An empty block alone is no proof of a fault, so the file's error state decides.
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            error = LocalFileClient::tr("Cannot read %1: %2").arg(source, in.errorString());
            out.cancel();
            return CopyOutcome::Failed;
        }
        // A short write counts as a failure too, so a block is added to the progress only once it
        // was taken in full.
        if (out.write(block) != block.size()) {
            error = LocalFileClient::tr("Cannot write %1: %2").arg(destination, out.errorString());
            out.cancel();
            return CopyOutcome::Failed;
        }
        progress.add(block.size());
    }
    if (!out.commit()) {
        error = LocalFileClient::tr("Cannot write %1: %2").arg(destination, out.errorString());
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

CopyOutcome copyPath(const QString& source, const QString& destination, CopyProgress& progress, QString& error)
{
    const QFileInfo info(source);
    // Must come first, because `isFile` and `isDir` follow links; a link to a folder above it
    // would otherwise be walked round and round. Answering `Copied` lets the rest of the walk go
    // on, so a skipped link does not fail the run.
    if (info.isSymLink()) {
        qCWarning(lcIngest) << "Link not copied:" << source;
        return CopyOutcome::Copied;
    }
    if (info.isFile())
        return copyFile(source, destination, progress, error);
    if (!info.isDir()) {
        error = LocalFileClient::tr("Not found: %1").arg(source);
        return CopyOutcome::Failed;
    }
    // Made before its entries are looked at, so that empty folders are copied as well. A
    // destination folder that already exists is filled further, not refused.
    if (!QDir().mkpath(destination)) {
        error = LocalFileClient::tr("Cannot make the folder %1").arg(destination);
        return CopyOutcome::Failed;
    }
    const QDir from(source);
    const QDir to(destination);
    // Without the hidden and system filters such entries would be missing from the copy with no
    // message. Sorting by name makes the order of the walk predictable.
    const QStringList entries =
        from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        const CopyOutcome outcome = copyPath(from.filePath(entry), to.filePath(entry), progress, error);
        if (outcome != CopyOutcome::Copied)
            return outcome;
    }
    return CopyOutcome::Copied;
}

} // namespace

LocalFileClient::LocalFileClient(QObject* parent) : FileClient(parent)
{
}

LocalFileClient::~LocalFileClient() = default;

bool LocalFileClient::exists(const QString& path) const
{
    // `QFileInfo::exists` follows links, so a link whose target is gone answers false.
    return !path.isEmpty() && QFileInfo::exists(path);
}

qint64 LocalFileClient::size(const QString& path) const
{
    return FilesUtils::size({path});
}

qint64 LocalFileClient::totalSize(const QList<SourcePath>& paths) const
{
    QStringList texts;
    for (const SourcePath& path : paths)
        texts << path.path;
    return FilesUtils::size(texts);
}

QStringList LocalFileClient::subDirs(const QString& path, const QStringList& filters) const
{
    // Returns bare names, not paths, matched against the name patterns in `filters`; a folder that
    // does not exist gives an empty list.
    return QDir(path).entryList(filters, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

bool LocalFileClient::copyPaths(const QList<PathCopy>& paths, TaskInfoPtr task) const
{
    CopyProgress progress;
    progress.task = task;
    // Measured up front so that the total stays fixed while the bar moves. An empty list of copies
    // skips both loops and succeeds.
    for (const PathCopy& copy : paths)
        progress.total += quint64(FilesUtils::size({copy.source}));
    if (task)
        task->setProgress(0, progress.total);
    for (const PathCopy& copy : paths) {
        QString error;
        const CopyOutcome outcome = copyPath(copy.source, copy.destination, progress, error);
        if (outcome == CopyOutcome::Aborted) {
            if (task)
                task->setResult(Tasks::Aborted, tr("Copy aborted"));
            return false;
        }
        if (outcome == CopyOutcome::Failed) {
            qCWarning(lcIngest) << "Copy failed:" << error;
            if (task)
                task->setFailed(error);
            return false;
        }
    }
    if (task)
        task->setSucceeded(QString());
    return true;
}

bool LocalFileClient::removePaths(const QList<SourcePath>& paths, TaskInfoPtr task) const
{
    // All paths go over in one call, so the answer covers them as a whole: `untouched` tells a
    // refusal that removed nothing from a removal that stopped partway, and the messages below
    // differ accordingly.
    QStringList named;
    for (const SourcePath& path : paths)
        named << path.path;
    const FileRemoval::Removal removal = FileRemoval::removeNamed(named);
    if (removal.removed) {
        if (task)
            task->setSucceeded(QString());
        return true;
    }
    const QString failures = removal.failures.join(QStringLiteral(", "));
    qCWarning(lcIngest) << (removal.untouched ? "Nothing removed, some paths cannot go:" : "Could not remove:")
                        << removal.failures;
    if (task) {
        task->setFailed(removal.untouched ? tr("Nothing deleted, these cannot be deleted: %1").arg(failures)
                                          : tr("Could not remove %1").arg(failures));
    }
    return false;
}

void LocalFileClient::tidyInterrupted(const QString& folder) const
{
    Leftovers::tidy(folder);
}

bool LocalFileClient::removeFolderIfEmpty(const QString& dir) const
{
    const QFileInfo info(dir);
    // `isDir` follows links, so a link to an empty folder has to be ruled out separately.
    if (!info.isDir() || info.isSymLink())
        return false;
    // A folder holding only hidden files does not count as empty. `rmdir` itself removes nothing
    // but an empty folder, so a file that appears after the check makes the call fail and is not
    // lost.
    return QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        && QDir().rmdir(dir);
}

} // namespace korv
