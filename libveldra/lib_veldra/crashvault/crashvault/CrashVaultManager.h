#pragma once

#include <crashvault/ICrashVaultManager.h>
#include <crashvault/crashvault_export.h>

#include <QPointer>

namespace korv {

class ICrashVaultDatabase;
class IRobot;
class IRobotStoragesManager;

/// Brings one drone's crash dumps into the crash-dump database.
///
/// `importCrashDumps` reads the drone's serial and avionics folder, then
/// lists and reads the dumps on a worker of the global thread pool. Each
/// readable dump is stored on this object's (the main) thread; a dump file is
/// deleted from the drone, again off the main thread, only once the database
/// holds its text:
/// - a new name: stored under it, then deleted;
/// - a name already stored with the same text: already safe, deleted;
/// - a name already stored with another text: stored under the first free
///   name of "<name>-2", "<name>-3", ... (or found there with the same
///   text), then deleted.
/// A store that fails leaves the file on the drone, and so does a file that
/// cannot be read. Nothing is owned; the worker never touches the manager,
/// and deliveries to a manager deleted meanwhile are dropped.
/// While the drone's serial is still unknown nothing is imported: the dumps
/// stay on the drone for a later import (each readiness signal asks again).
class CRASHVAULT_EXPORT CrashVaultManager : public ICrashVaultManager
{
    Q_OBJECT

public:
    CrashVaultManager(IRobot* robot, IRobotStoragesManager* storages, ICrashVaultDatabase* database,
                      QObject* parent = nullptr);
    ~CrashVaultManager() override;

    void importCrashDumps() override;

private:
    void store(const QString& name, const QString& crashDump, const QString& filePath);
    // True when the database holds the dump's text afterwards (see above).
    bool keep(const QString& name, const QString& crashDump);

    QPointer<IRobot> m_robot;
    QPointer<IRobotStoragesManager> m_storages;
    QPointer<ICrashVaultDatabase> m_database;
};

} // namespace korv
