/*
 * Keeps three folder paths in one translation table and answers from it. The setters write an
 * entry under a prefix constant and the getters read the same entry back, so the roots and the
 * table handed to callers cannot disagree. The readiness check and the file manager setup go
 * through the getters, so they see what is set at the moment of the call.
 */
#include "TestRobotStoragesManager.h"

#include <ingest/FileManager.h>
#include <ingest/Tarvo3StoragesManager.h>

#include <QFileInfo>

namespace korv {

TestRobotStoragesManager::TestRobotStoragesManager() = default;

TestRobotStoragesManager::TestRobotStoragesManager(QObject* parent) : IRobotStoragesManager(parent) {}

TestRobotStoragesManager::TestRobotStoragesManager(QObjectPrivate& dd, QObject* parent)
    : IRobotStoragesManager(dd, parent)
{
}

TestRobotStoragesManager::~TestRobotStoragesManager() = default;

bool TestRobotStoragesManager::isReady() const
{
    // An empty path does not exist for `QFileInfo`, so a root never set keeps this false.
    return QFileInfo::exists(cameraRoot()) && QFileInfo::exists(avionicsRoot()) && QFileInfo::exists(obcRoot());
}

QString TestRobotStoragesManager::cameraRoot() const
{
    return m_translations.value(Tarvo3StoragesManager::s_CameraPathsPrefix);
}

QString TestRobotStoragesManager::obcRoot() const
{
    return m_translations.value(Tarvo3StoragesManager::s_ObcPathsPrefix);
}

QString TestRobotStoragesManager::avionicsRoot() const
{
    return m_translations.value(Tarvo3StoragesManager::s_AvionicsPathsPrefix);
}

void TestRobotStoragesManager::setupFileManager(FileManager* fileManager) const
{
    if (!fileManager)
        return;
    // A root never set arrives as an empty text, which `addStorageRoot` ignores. Roots set after
    // this call reach the file manager only through another one.
    fileManager->addStorageRoot(cameraRoot());
    fileManager->addStorageRoot(avionicsRoot());
    fileManager->addStorageRoot(obcRoot());
}

void TestRobotStoragesManager::setCameraRoot(const QString& path)
{
    m_translations.insert(Tarvo3StoragesManager::s_CameraPathsPrefix, path);
}

void TestRobotStoragesManager::setObcRoot(const QString& path)
{
    m_translations.insert(Tarvo3StoragesManager::s_ObcPathsPrefix, path);
}

void TestRobotStoragesManager::setAvionicsRoot(const QString& path)
{
    m_translations.insert(Tarvo3StoragesManager::s_AvionicsPathsPrefix, path);
}

} // namespace korv
