#pragma once

#include <ingest/ingest_export.h>

#include <tasks/Tasks.h>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

class QObjectPrivate;

namespace korv {

/// One path the flight import reads from a drone's storage.
struct INGEST_EXPORT SourcePath
{
    /// The path text.
    QString path;

    SourcePath() = default;
    explicit SourcePath(const QString& path) : path(path) {}
    bool operator==(const SourcePath& other) const { return path == other.path; }
    bool operator!=(const SourcePath& other) const { return !(*this == other); }
};

/// One copy of the flight import: a file or folder and where it goes.
struct INGEST_EXPORT PathCopy
{
    QString source;
    QString destination;

    PathCopy() = default;
    PathCopy(const QString& source, const QString& destination) : source(source), destination(destination) {}
    PathCopy(const PathCopy&) = default;
    PathCopy& operator=(const PathCopy&) = default;
    ~PathCopy();
    bool operator==(const PathCopy& other) const
    {
        return source == other.source && destination == other.destination;
    }
    bool operator!=(const PathCopy& other) const { return !(*this == other); }
};

/// How the flight import looks at and moves files: on a drone's storages,
/// and on this computer. Every operation is const and may be called from
/// the import's worker thread. The operations that take a task record their
/// outcome on it (`TaskInfo::setResult`) and answer whether they succeeded.
class INGEST_EXPORT FileClient : public QObject
{
    Q_OBJECT

public:
    explicit FileClient(QObject* parent = nullptr);
    ~FileClient() override;

    virtual bool exists(const QString& path) const = 0;
    /// The size in bytes of a file.
    virtual qint64 size(const QString& path) const = 0;
    /// The summed size in bytes of the paths (folders with their contents).
    virtual qint64 totalSize(const QList<SourcePath>& paths) const = 0;
    /// The names of the sub-folders of a folder that match the filters
    /// (wildcards as `QDir::entryList` takes them).
    virtual QStringList subDirs(const QString& path, const QStringList& filters) const = 0;
    virtual bool copyPaths(const QList<PathCopy>& paths, TaskInfoPtr task) const = 0;
    virtual bool removePaths(const QList<SourcePath>& paths, TaskInfoPtr task) const = 0;
    /// Removes the folder when it is empty.
    virtual bool removeFolderIfEmpty(const QString& dir) const = 0;
    /// Tidies what a delete or an export that was killed left in the folder
    /// (not below it), before its files are looked at; by default nothing.
    virtual void tidyInterrupted(const QString& folder) const;

protected:
    FileClient(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv

Q_DECLARE_METATYPE(korv::SourcePath)
Q_DECLARE_METATYPE(korv::PathCopy)
