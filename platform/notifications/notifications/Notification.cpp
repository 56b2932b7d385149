/*
 * Builds notifications with their actions and tracks whether each one has been acknowledged.
 * `event` is the way in, as the constructor is private: a notification starts out held by a shared
 * pointer and stamped with the current date and time. Its data, time-out and history flag are
 * fixed from then on, while actions can be added and the acknowledged flag can change.
 */
#include <notifications/Notification.h>

namespace korv {

NotificationAction::NotificationAction(const QString& title, const QString& identifier, QObject* parent)
    : QObject(parent), m_title(title), m_identifier(identifier)
{
}

NotificationAction::~NotificationAction() = default;

QString NotificationAction::title() const
{
    return m_title;
}

QString NotificationAction::identifier() const
{
    return m_identifier;
}

Notification::Notification(const NotificationData& data, const Time& timeout, bool addToHistory)
    : m_data(data), m_timeout(timeout), m_addToHistory(addToHistory)
{
}

Notification::~Notification() = default;

QSharedPointer<Notification> Notification::event(const QString& title, const QString& message,
                                                 NotificationData::Level level, const Time& timeout,
                                                 bool addToHistory)
{
    return QSharedPointer<Notification>(new Notification(
        NotificationData(title, message, level, QDateTime::currentDateTime()), timeout, addToHistory));
}

NotificationData Notification::data() const
{
    return m_data;
}

Time Notification::timeout() const
{
    return m_timeout;
}

bool Notification::addToHistory() const
{
    return m_addToHistory;
}

QList<NotificationAction*> Notification::actions() const
{
    return m_actions;
}

NotificationAction* Notification::addAction(const QString& title, const QString& identifier)
{
    // As its child, the action is deleted with the notification and follows it to another thread.
    auto* action = new NotificationAction(title, identifier, this);
    m_actions.append(action);
    return action;
}

void Notification::setAcked(bool acked)
{
    // Worked out before the flag is overwritten: setting true twice in a row emits once. The flag
    // is stored before the signal, so receivers already see `isAcked()` true.
    const bool becameAcked = acked && !m_acked;
    m_acked = acked;
    if (becameAcked)
        emit acknowledged();
}

bool Notification::isAcked() const
{
    return m_acked;
}

} // namespace korv
