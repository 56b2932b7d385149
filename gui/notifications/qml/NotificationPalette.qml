import QtQuick
import Notifications.impl 1.0

// The colours of every notification level.
Item {
    property NotificationColors info: NotificationColors {}
    property NotificationColors advisory: NotificationColors {}
    property NotificationColors caution: NotificationColors {}
    property NotificationColors warning: NotificationColors {}
    property NotificationColors error: NotificationColors {}
    property NotificationColors critical: NotificationColors {}
}
