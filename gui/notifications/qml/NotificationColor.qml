import QtQuick
import Notifications 1.0

// Finds the colours of a notification level in the current palette.
Item {
    function findColors(level) {
        var palette = NotificationPalettes.current
        switch (level) {
        case NotificationModel.Information: return palette.info
        case NotificationModel.Advisory: return palette.advisory
        case NotificationModel.Caution: return palette.caution
        case NotificationModel.Warning: return palette.warning
        case NotificationModel.Error: return palette.error
        case NotificationModel.Critical: return palette.critical
        default: return palette.info
        }
    }
}
