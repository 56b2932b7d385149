/*
 * Keeps the state that every firmware updater shares: the update manager pointer, and the drone's
 * address and port, while sending is left to the derived class.
 */
#include <firmwareupdater/IFirmwareUpdater.h>

namespace korv {

IFirmwareUpdater::IFirmwareUpdater(IUpdateManager* updateManager, QObject* parent)
    : QObject(parent)
    , m_updateManager(updateManager)
{
}

IFirmwareUpdater::~IFirmwareUpdater() = default;

// Stores the pair without opening or closing a connection here.
void IFirmwareUpdater::setTarget(const QHostAddress& address, ushort port)
{
    m_targetAddress = address;
    m_targetPort = port;
}

QHostAddress IFirmwareUpdater::targetAddress() const
{
    return m_targetAddress;
}

ushort IFirmwareUpdater::targetPort() const
{
    return m_targetPort;
}

IUpdateManager* IFirmwareUpdater::updateManager() const
{
    return m_updateManager;
}

void IFirmwareUpdater::setUpdateManager(IUpdateManager* updateManager)
{
    m_updateManager = updateManager;
}

} // namespace korv
