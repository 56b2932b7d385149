/*
 * Hands UI events to whatever is connected to eventToLog, even when the logging rules suppress the
 * debug line. The QPointer turns null when the instance is destroyed, which is how get knows to
 * create another.
 */
#include "EventsManager.h"

Q_LOGGING_CATEGORY(lcControl, "control")

namespace korv {

QPointer<EventsManager> EventsManager::m_instance;

EventsManager::EventsManager(QObject* parent)
    : QObject(parent)
{
}

EventsManager::~EventsManager() = default;

EventsManager* EventsManager::get()
{
    if (!m_instance)
        m_instance = new EventsManager();
    return m_instance;
}

QObject* EventsManager::provider(const QQmlEngine*, const QJSEngine*)
{
    return get();
}

void EventsManager::logEvent(const QString& identifier, const QString& value)
{
    if (identifier.isEmpty())
        return;
    qCDebug(lcControl) << "UI event" << identifier << value;
    emit eventToLog(identifier, QStringList{value});
}

} // namespace korv
