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
/// - `removePaths` removes files and folders (with their contents), all of
///   them or none: each path is checked first (its folder writable and not
///   read-only, not sticky unless one of them is ours, a folder's contents
///   likewise) and, when one cannot go, nothing is removed and the task
///   fails naming it with the system's reason. A removal that still fails
///   (something mounted on a file, a change meanwhile) names what stayed,
///   with the reason. Paths already gone count as removed.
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
};

} // namespace korv
