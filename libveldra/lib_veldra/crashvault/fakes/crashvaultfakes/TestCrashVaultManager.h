#pragma once

#include <crashvaultfakes/crashvaultfakes_export.h>

#include <crashvault/ICrashVaultManager.h>

namespace korv {

/// A crash-dump import that imports nothing: each `importCrashDumps` only
/// emits `importCrashDumpsCalled`, within the call.
class CRASHVAULTFAKES_EXPORT TestCrashVaultManager : public ICrashVaultManager
{
    Q_OBJECT

public:
    explicit TestCrashVaultManager(QObject* parent);
    TestCrashVaultManager();
    ~TestCrashVaultManager() override;

    void importCrashDumps() override;

signals:
    void importCrashDumpsCalled();
};

} // namespace korv
