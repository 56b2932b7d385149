import QtQuick
import Notifications 1.0

// The notifications shown so far, newest first, without acknowledge
// buttons or actions.
Item {
    id: root
    property NotificationHistoryModel notifications
    implicitWidth: 500
    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: palette.mid
    }
    Column {
        id: column
        width: parent.width
        spacing: 2
        Notification {
            objectName: "emptyEntry"
            width: column.width
            level: NotificationModel.Information
            title: qsTr("No notification")
            hoverEnabled: false
            ackable: false
            visible: !root.notifications || root.notifications.count === 0
        }
        Repeater {
            model: root.notifications
            delegate: NotificationBase {
                // The entry's own texts and level, from the row's roles (a
                // delegate property of the same name would hide them).
                required property var model
                level: model.level
                title: model.title
                message: model.message
                date: model.date
                width: column.width
                // The history shows messages whole; a click folds one.
                maxLineCount: 999
            }
        }
    }
}
