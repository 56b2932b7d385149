/*
 * Forwards reads and the trigger to an action that may be deleted first, so each method that uses
 * the action tests the guarded pointer before it.
 */
#include <notifymodel/NotificationActionModel.h>

#include <notifications/Notification.h>

namespace korv {

NotificationActionModel::NotificationActionModel(NotificationAction* action, QObject* parent)
    : QObject(parent), m_action(action)
{
}

NotificationActionModel::~NotificationActionModel() = default;

const NotificationAction* NotificationActionModel::action() const
{
    return m_action;
}

NotificationAction* NotificationActionModel::action()
{
    return m_action;
}

QString NotificationActionModel::title() const
{
    return m_action ? m_action->title() : QString();
}

QString NotificationActionModel::icon() const
{
    // An action with the identifier "update" gives "qrc:/icons/update.png".
    return m_action ? QStringLiteral("qrc:/icons/%1.png").arg(m_action->identifier()) : QString();
}

void NotificationActionModel::trigger() const
{
    // The signal is emitted on the action itself, so whatever is connected to the action responds.
    if (m_action)
        emit m_action->triggered();
}

} // namespace korv
