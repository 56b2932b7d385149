#include <crashvault/CrashVaultManager.h>

#include <crashvault/CrashVaultFinder.h>
#include <crashvault/CrashVaultLogging_p.h>
#include <crashvault/ICrashVaultDatabase.h>
#include <ingest/IRobotStoragesManager.h>
#include <robot/IRobot.h>
#include <robot/Identification.h>

#include <QThread>
#include <QThreadPool>

#include <memory>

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
    // The finder is joined to this manager here, on the manager's thread,
    // while the manager surely lives: the worker never touches the manager,
    // so a drone unplugged meanwhile (the manager deleted) only takes the
    // connection away, and the finder's dumps go nowhere. The finder has no
    // thread until the worker takes it.
    auto* finder = new CrashVaultFinder;
    connect(finder, &CrashVaultFinder::crashDumpFound, this, &CrashVaultManager::store);
    finder->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([finder, serial, folder] {
        const std::unique_ptr<CrashVaultFinder> owned(finder);
        owned->moveToThread(QThread::currentThread());
        owned->getCrashDumps(serial, folder);
    });
}

void CrashVaultManager::store(const QString& name, const QString& crashDump, const QString& filePath)
{
    if (!m_database || !keep(name, crashDump))
        return;
    QThreadPool::globalInstance()->start([filePath] { CrashVaultFinder::removeCrashDump(filePath); });
}

bool CrashVaultManager::keep(const QString& name, const QString& crashDump)
{
    for (int copy = 1;; ++copy) {
        const QString candidate = copy == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(copy);
        const ICrashVaultDatabase::CrashDump stored = m_database->getCrashDump(candidate);
        if (!stored.isValid())
            return m_database->addCrashDump({candidate, crashDump});
        if (stored.data == crashDump) {
            qCDebug(lcCrashDumpDatabase) << "Crash dump already stored as" << candidate << "- removed from the drone";
            return true;
        }
    }
}

} // namespace korv
