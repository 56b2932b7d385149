/*
 * Reads a notification through a guarded pointer at each call, with a fallback for when it is
 * gone. The actions are held in a child model that lives as long as this object.
 */
#include <notifymodel/NotificationModel.h>
#include <notifymodel/NotificationTime_p.h>

#include <notifications/Notification.h>

namespace korv {

NotificationModel::NotificationModel(Notification* notification, QObject* parent)
    : QObject(parent), m_notification(notification), m_actions(new NotificationActionListModel(notification, this))
{
}

NotificationModel::~NotificationModel() = default;

const Notification* NotificationModel::notification() const
{
    return m_notification;
}

Notification* NotificationModel::notification()
{
    return m_notification;
}

QString NotificationModel::title() const
{
    return m_notification ? m_notification->data().title() : QString();
}

QString NotificationModel::message() const
{
    return m_notification ? m_notification->data().message() : QString();
}

NotificationModel::Levels NotificationModel::level() const
{
    // The cast needs no table because Levels takes its numbers from NotificationData.
    return m_notification ? Levels(m_notification->data().level()) : Information;
}

QString NotificationModel::date() const
{
    return m_notification ? notificationTime(m_notification->data()) : QString();
}

NotificationActionListModel* NotificationModel::actions() const
{
    return m_actions;
}

void NotificationModel::ack() const
{
    // In a list that follows the centre, this call removes the row and deletes this object before
    // it returns. Nothing here may touch a member after it.
    if (m_notification)
        m_notification->setAcked(true);
}

} // namespace korv
