/*
 * Holds the state of one module's update flow and publishes each change. Subclasses drive it
 * through setState, which ends a failed flow by calling their setFinished.
 */
#include "updater/IUpdateManager.h"

#include "updater/UpdaterLogging_p.h"

#include <QMetaEnum>

namespace korv {

IUpdateManager::IUpdateManager(const QString& moduleName, const QVersionNumber& currentVersion, QObject* parent)
    : QObject(parent)
    , m_moduleName(moduleName)
    , m_currentVersion(currentVersion)
{
}

IUpdateManager::~IUpdateManager() = default;

QString IUpdateManager::moduleName() const
{
    return m_moduleName;
}

QVersionNumber IUpdateManager::currentVersion() const
{
    return m_currentVersion;
}

IUpdateManager::State IUpdateManager::state() const
{
    return m_state;
}

QString IUpdateManager::stateName(State state)
{
    return QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(state));
}

void IUpdateManager::setState(State state)
{
    // Entering Error twice reports the end once. The new state is stored before the signal, so a
    // slot reading state() sees it.
    if (state == m_state)
        return;
    m_state = state;
    qCDebug(lcUpdateModule) << "Setting state" << int(state) << stateName(state);
    emit stateChanged();
    if (state == Error)
        setFinished(false);
}

} // namespace korv
