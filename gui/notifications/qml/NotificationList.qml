import QtQuick
import Control 1.0 as C
import Notifications 1.0

// The live notifications: one acknowledgeable entry per notification with
// its actions, an entry "No notification" when there are none; with `blend`
// set, entries left alone fade to 0.3. With `maximumShown` set (0 or more)
// only that many of the newest are shown, so they do not pile up over the
// window; the others stay live and in the history.
Item {
    id: root
    property var notifications
    property alias showEmpty: emptyEntry.visible
    property bool blend: false
    property int maximumShown: -1
    // The height of one entry with a title and a one-line message: a room
    // this high holds the newest notification whether or not one shows.
    readonly property real entryHeight: probe.implicitHeight
    implicitWidth: Math.max(parent ? parent.width : 0, 350)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 5

        Notification {
            id: emptyEntry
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
            delegate: Notification {
                id: entry
                objectName: "liveNotification"
                // The entry's own texts and level, from the notification (a
                // delegate property of the same name would hide them).
                required property var modelData
                level: modelData.level
                title: modelData.title
                message: modelData.message
                property real value: 100
                readonly property alias fadeTimer: fade
                required property int index
                width: column.width
                visible: root.maximumShown < 0 || index >= root.notifications.count - root.maximumShown
                opacity: hovered ? 1 : value / 100
                onHoveredChanged: if (hovered) value = 100
                onClicked: modelData.ack()

                Timer {
                    id: fade
                    interval: 100
                    repeat: true
                    running: root.blend && !entry.hovered
                    onTriggered: if (entry.value > 30) entry.value -= 1
                }
                Repeater {
                    model: entry.modelData ? entry.modelData.actions : null
                    delegate: C.Button {
                        required property var modelData
                        flat: true
                        primary: false
                        identifier: "notification_action"
                        source: modelData.icon
                        text: modelData.icon === "" ? modelData.title : ""
                        tooltip: modelData.title
                        onClicked: modelData.trigger()
                    }
                }
            }
        }
    }

    // Never shown: measures `entryHeight`.
    Notification {
        id: probe
        width: column.width
        title: "X"
        message: "X"
        visible: false
    }
}
