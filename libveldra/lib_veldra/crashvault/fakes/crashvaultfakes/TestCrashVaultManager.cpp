/*
 * Emits a signal in place of an import, so a directly connected slot runs before importCrashDumps
 * returns.
 */
#include "crashvaultfakes/TestCrashVaultManager.h"

namespace korv {

TestCrashVaultManager::TestCrashVaultManager(QObject* parent)
    : ICrashVaultManager(parent)
{
}

TestCrashVaultManager::TestCrashVaultManager()
    : ICrashVaultManager(nullptr)
{
}

TestCrashVaultManager::~TestCrashVaultManager() = default;

void TestCrashVaultManager::importCrashDumps()
{
    emit importCrashDumpsCalled();
}

} // namespace korv
