/*
 * Defines the import queue's name and the interface's constructor and destructor.
 */
#include <core/IFlightManager.h>

namespace korv {

const QString IFlightManager::ImportQueue = QStringLiteral("import-flight");

IFlightManager::IFlightManager(QObject* parent) : QObject(parent)
{
}

IFlightManager::~IFlightManager() = default;

} // namespace korv
