/*
 * Stands in for a file client without touching any file: each operation emits a signal with its
 * arguments, then answers with a value fixed at construction. Tests can thus choose the outcome
 * and observe the calls. The copy and remove operations also report that outcome through the task
 * they are given.
 */
#include "TestFileClient.h"

#include <tasks/TaskInfo.h>

namespace korv {

namespace {

// Reduces the paths to their plain texts, in order, for the signals that carry a string list.
QStringList pathTexts(const QList<SourcePath>& paths)
{
    QStringList texts;
    texts.reserve(paths.size());
    for (const SourcePath& path : paths)
        texts << path.path;
    return texts;
}

} // namespace

TestFileClient::TestFileClient(QObject* parent) : FileClient(parent) {}

TestFileClient::TestFileClient(bool succeeds, bool exists, qint64 size, qint64 totalSize, const QStringList& subDirs,
                               QObject* parent)
    : FileClient(parent), m_succeeds(succeeds), m_exists(exists), m_size(size), m_totalSize(totalSize),
      m_subDirs(subDirs)
{
}

TestFileClient::TestFileClient(QObjectPrivate& dd, QObject* parent) : FileClient(dd, parent) {}

TestFileClient::~TestFileClient() = default;

bool TestFileClient::exists(const QString& path) const
{
    emit existsCalled(path);
    return m_exists;
}

qint64 TestFileClient::size(const QString& path) const
{
    emit sizeCalled(path);
    return m_size;
}

qint64 TestFileClient::totalSize(const QList<SourcePath>& paths) const
{
    emit totalSizeCalled(pathTexts(paths));
    return m_totalSize;
}

QStringList TestFileClient::subDirs(const QString& path, const QStringList& filters) const
{
    emit subDirsCalled(path, filters);
    return m_subDirs;
}

bool TestFileClient::copyPaths(const QList<PathCopy>& paths, TaskInfoPtr task) const
{
    // The signal goes out before the result is set, so a directly connected slot runs while the
    // task does not yet have it.
    emit copyPathsCalled(paths, task);
    // The task is dereferenced unchecked, so callers must pass one. The message stays empty even
    // when `m_succeeds` is false.
    task->setResult(m_succeeds, QString());
    return m_succeeds;
}

bool TestFileClient::removePaths(const QList<SourcePath>& paths, TaskInfoPtr task) const
{
    emit removePathsCalled(pathTexts(paths), task);
    task->setResult(m_succeeds, QString());
    return m_succeeds;
}

// Takes no task, so the return value alone carries the outcome.
bool TestFileClient::removeFolderIfEmpty(const QString& dir) const
{
    emit removeFolderIfEmptyCalled(dir);
    return m_succeeds;
}

} // namespace korv
