/*
 * Hands any parent to QObject, whose parent-child ownership then applies.
 */
#include <crashvault/ICrashVaultManager.h>

namespace korv {

ICrashVaultManager::ICrashVaultManager(QObject* parent)
    : QObject(parent)
{
}

ICrashVaultManager::~ICrashVaultManager() = default;

} // namespace korv
