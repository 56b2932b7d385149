/*
 * Turns the outcome of clearing a storage into an event notification: information on success, an
 * error on failure, both with the same timeout. Without a centre the call returns before building
 * anything.
 */
#include "RobotNotifier.h"

#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>

namespace korv {

// A const at namespace scope has internal linkage by default; the extern declaration in the header
// makes this one visible to other sources.
const Time DefaultNotificationTimeout(20, sec, true);

RobotNotifier::RobotNotifier(NotificationCenter* center, QObject* parent)
    : QObject(parent)
    , m_center(center)
{
}

RobotNotifier::~RobotNotifier() = default;

void RobotNotifier::notifyStorageCleared(bool success) const
{
    if (!m_center)
        return;
    const QSharedPointer<Notification> notification = success
        ? Notification::event(tr("Storage cleared successfully"), tr("Some system data may remain on the storage"),
                              NotificationData::Information, DefaultNotificationTimeout, true)
        : Notification::event(tr("Failed to clear storage"), tr("Please check if the storage is accessible"),
                              NotificationData::Error, DefaultNotificationTimeout, true);
    m_center->add(notification);
}

} // namespace korv
