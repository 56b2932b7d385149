#pragma once

#include <importfakes/importfakes_export.h>

#include <ingest/FileClient.h>

namespace korv {

/// A file client that touches no file: it answers every question from its
/// knobs and reports every call, before answering, with a signal of its own
/// (emitted on the calling thread).
///
/// Knobs and defaults: succeeds (true; answers `copyPaths`, `removePaths`,
/// `removeFolderIfEmpty` and the result recorded on their task), exists
/// (true), size (0), total size (0), sub-folders (empty, whatever the path
/// and filters). `copyPaths` and `removePaths` need a task: they record the
/// succeeds knob with an empty text on it after their signal.
class IMPORTFAKES_EXPORT TestFileClient : public FileClient
{
    Q_OBJECT

public:
    explicit TestFileClient(QObject* parent = nullptr);
    TestFileClient(bool succeeds, bool exists, qint64 size, qint64 totalSize, const QStringList& subDirs,
                   QObject* parent = nullptr);
    ~TestFileClient() override;

    bool exists(const QString& path) const override;
    qint64 size(const QString& path) const override;
    qint64 totalSize(const QList<SourcePath>& paths) const override;
    QStringList subDirs(const QString& path, const QStringList& filters) const override;
    bool copyPaths(const QList<PathCopy>& paths, TaskInfoPtr task) const override;
    bool removePaths(const QList<SourcePath>& paths, TaskInfoPtr task) const override;
    bool removeFolderIfEmpty(const QString& dir) const override;

    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }
    void setExists(bool exists) { m_exists = exists; }
    void setSize(qint64 size) { m_size = size; }
    void setTotalSize(qint64 totalSize) { m_totalSize = totalSize; }
    void setSubDirs(const QStringList& subDirs) { m_subDirs = subDirs; }

signals:
    void existsCalled(const QString& path) const;
    void sizeCalled(const QString& path) const;
    void totalSizeCalled(const QStringList& path) const;
    void subDirsCalled(const QString& path, const QStringList& filters) const;
    void copyPathsCalled(const QList<korv::PathCopy>& paths, korv::TaskInfoPtr task) const;
    void removePathsCalled(const QStringList& paths, korv::TaskInfoPtr task) const;
    void removeFolderIfEmptyCalled(const QString& dir) const;

protected:
    TestFileClient(QObjectPrivate& dd, QObject* parent);

private:
    bool m_succeeds = true;
    bool m_exists = true;
    qint64 m_size = 0;
    qint64 m_totalSize = 0;
    QStringList m_subDirs;
};

} // namespace korv
