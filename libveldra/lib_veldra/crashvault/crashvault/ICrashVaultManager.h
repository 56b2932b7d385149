#pragma once

#include <crashvault/crashvault_export.h>

#include <QObject>

namespace korv {

/// Imports the crash dumps of one drone.
class CRASHVAULT_EXPORT ICrashVaultManager : public QObject
{
    Q_OBJECT

public:
    explicit ICrashVaultManager(QObject* parent = nullptr);
    ~ICrashVaultManager() override;

    virtual void importCrashDumps() = 0;
};

} // namespace korv
