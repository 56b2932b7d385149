/*
 * Holds the client and the list of folders that file work is given.
 */
#include <ingest/FileManager.h>

#include <ingest/LocalFileClient.h>

#include <QDir>

namespace korv {

FileManager::FileManager() : m_client(new LocalFileClient)
{
}

FileManager::FileManager(QSharedPointer<FileClient> client) : FileManager()
{
    // The delegated constructor has already installed the local client, so a null `client` leaves
    // that one and `client()` can always dereference.
    setClient(std::move(client));
}

FileManager::~FileManager() = default;

void FileManager::setClient(QSharedPointer<FileClient> client)
{
    if (client)
        m_client = std::move(client);
}

void FileManager::addStorageRoot(const QString& root)
{
    if (root.isEmpty())
        return;
    // "/data/" and "/data/./" both become "/data" and are stored once.
    const QString clean = QDir::cleanPath(root);
    if (!m_roots.contains(clean))
        m_roots << clean;
}

} // namespace korv
