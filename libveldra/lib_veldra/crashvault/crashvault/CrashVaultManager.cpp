#include <crashvault/CrashVaultManager.h>

#include <crashvault/CrashVaultFinder.h>
#include <crashvault/CrashVaultLogging_p.h>
#include <crashvault/ICrashVaultDatabase.h>
#include <ingest/IRobotStoragesManager.h>
#include <robot/IRobot.h>
#include <robot/Identification.h>

#include <QThreadPool>

namespace korv {

CrashVaultManager::CrashVaultManager(IRobot* robot, IRobotStoragesManager* storages, ICrashVaultDatabase* database,
                                     QObject* parent)
    : ICrashVaultManager(parent)
    , m_robot(robot)
    , m_storages(storages)
    , m_database(database)
{
}

CrashVaultManager::~CrashVaultManager() = default;

void CrashVaultManager::importCrashDumps()
{
    QString serial;
    if (m_robot && m_robot->identification())
        serial = m_robot->identification()->robot().serialNumber();
    const QString folder = m_storages ? m_storages->avionicsRoot() : QString();
    if (folder.isEmpty())
        return;
    // A dump stored without the drone's serial could never be told apart from
    // another drone's, and the drone's copy is deleted once stored: leave the
    // dumps on the drone until a later import knows whose they are.
    if (serial.isEmpty()) {
        qCWarning(lcCrashDumpDatabase) << "Crash dumps not imported yet: the drone's serial number is not known";
        return;
    }
    QPointer<CrashVaultManager> manager(this);
    QThreadPool::globalInstance()->start([manager, serial, folder] {
        CrashVaultFinder finder;
        if (!manager)
            return;
        QObject::connect(&finder, &CrashVaultFinder::crashDumpFound, manager.data(), &CrashVaultManager::store);
        finder.getCrashDumps(serial, folder);
    });
}

void CrashVaultManager::store(const QString& name, const QString& crashDump, const QString& filePath)
{
    if (!m_database || !m_database->addCrashDump({name, crashDump}))
        return;
    QThreadPool::globalInstance()->start([filePath] { CrashVaultFinder::removeCrashDump(filePath); });
}

} // namespace korv
