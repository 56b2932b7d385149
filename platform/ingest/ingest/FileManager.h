#pragma once

#include <ingest/FileClient.h>
#include <ingest/ingest_export.h>

#include <QSharedPointer>
#include <QStringList>

namespace korv {

/// What one search, import or deletion may reach: the file client it works
/// through (this computer's files by default) and the storage roots it may
/// read, copy and delete in (the folders of a drone's storages, handed in by
/// `IRobotStoragesManager::setupFileManager`, or the older model's drive
/// folders).
///
/// Set it up on one thread before the work starts; the work then only reads
/// it (from its worker thread).
class INGEST_EXPORT FileManager
{
public:
    /// A manager over this computer's files, without storage roots.
    FileManager();
    explicit FileManager(QSharedPointer<FileClient> client);
    ~FileManager();

    const FileClient& client() const { return *m_client; }
    /// Replaces the client; a null one is ignored.
    void setClient(QSharedPointer<FileClient> client);

    /// Adds a folder the work may touch; empty texts and repeats are ignored.
    void addStorageRoot(const QString& root);
    const QStringList& storageRoots() const { return m_roots; }

private:
    QSharedPointer<FileClient> m_client;
    QStringList m_roots;
};

} // namespace korv
