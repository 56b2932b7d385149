/*
 * Defines the constructors and destructor of an abstract QObject; the protected constructor lets a
 * subclass pass its own private data to QObject.
 */
#include <ingest/IRobotStoragesManager.h>

namespace korv {

IRobotStoragesManager::IRobotStoragesManager(QObject* parent)
    : QObject(parent)
{
}

IRobotStoragesManager::IRobotStoragesManager()
    : QObject(nullptr)
{
}

IRobotStoragesManager::IRobotStoragesManager(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

IRobotStoragesManager::~IRobotStoragesManager() = default;

} // namespace korv
