#pragma once

#include <ingest/FileClient.h>
#include <ingest/ingest_export.h>

namespace korv {

/// The file client over this computer's file system (a drone's storages are
/// reached as mounted folders).
///
/// - Links are never followed: sizes and copies skip them, removal unlinks
///   them.
/// - `copyPaths` copies files and folders (recursively) to their
///   destinations, making missing parent folders. Each file is written to a
///   temporary file beside its destination, which takes the destination's
///   name only once complete, so no partial file is left. Progress is
///   reported in bytes; an abort requested on the task ends the copy before
///   the next block (result `Aborted`).
/// - `removePaths` removes the files named, all of them or none, and a
///   folder named only when that leaves it empty (its contents are never
///   deleted): the one removal of the program (`FileRemoval::removeNamed`).
///   Each file is moved aside within its folder first; when one cannot be,
///   those moved go back, nothing is deleted, and the task fails naming
///   each file that cannot go with the system's reason ("Nothing deleted,
///   these cannot be deleted: ..."). Paths already gone count as removed.
/// - `tidyInterrupted` puts back what a delete that was killed left aside in
///   a folder, and removes what an export left (`Leftovers::tidy`).
class INGEST_EXPORT LocalFileClient : public FileClient
{
    Q_OBJECT

public:
    explicit LocalFileClient(QObject* parent = nullptr);
    ~LocalFileClient() override;

    bool exists(const QString& path) const override;
    qint64 size(const QString& path) const override;
    qint64 totalSize(const QList<SourcePath>& paths) const override;
    QStringList subDirs(const QString& path, const QStringList& filters) const override;
    bool copyPaths(const QList<PathCopy>& paths, TaskInfoPtr task) const override;
    bool removePaths(const QList<SourcePath>& paths, TaskInfoPtr task) const override;
    bool removeFolderIfEmpty(const QString& dir) const override;
    void tidyInterrupted(const QString& folder) const override;
};

} // namespace korv
