import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Notifications 1.0
import Notifications.impl 1.0
import "qrc:/control/qml/Contrast.js" as Contrast

// One notification: the level's icon, the date and title, and the message,
// folded to `maxLineCount` lines; a click folds or unfolds the message. Its
// texts read 4.5:1 on its background.
QQC.ItemDelegate {
    id: root
    default property alias d: contentRow.data
    property var level
    property string title
    property string message
    property string date
    property alias maxLineCount: messageText.maximumLineCount
    property NotificationColors colors: colorFinder.findColors(level)
    implicitWidth: parent ? parent.width : 300
    implicitHeight: content.implicitHeight + 10
    padding: 0

    function findIcon(level) {
        switch (level) {
        case NotificationModel.Information: return "qrc:/icons/info.png"
        case NotificationModel.Advisory: return "qrc:/icons/advisory.png"
        case NotificationModel.Caution: return "qrc:/icons/caution.png"
        case NotificationModel.Warning: return "qrc:/icons/warning.png"
        case NotificationModel.Error: return "qrc:/icons/error.png"
        case NotificationModel.Critical: return "qrc:/icons/critical.png"
        default: return "qrc:/icons/error.png"
        }
    }
    function toggleFold() {
        maxLineCount = maxLineCount === 1 ? 999 : 1
    }
    onClicked: toggleFold()
    onDoubleClicked: toggleFold()

    NotificationColor { id: colorFinder }

    // The level's background lightened, as far as its text still reads
    // 4.5:1 on it (white on the error red, for one, needs it darker).
    background: Rectangle {
        color: Contrast.readableBackground(root.colors.text, Qt.lighter(root.colors.background, 1.3), 4.5)
    }
    contentItem: Item {
        Row {
            id: content
            x: 5
            y: 5
            width: parent.width - 10
            spacing: 5
            C.IconLabel {
                id: icon
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                source: root.findIcon(root.level)
                color: root.colors.text
            }
            Column {
                width: content.width - icon.width - contentRow.width - 2 * content.spacing
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 3
                    QQC.Label { id: dateText; text: root.date; color: root.colors.text; visible: text !== "" }
                    QQC.Label {
                        width: parent.width - (dateText.visible ? dateText.width + parent.spacing : 0)
                        text: root.title
                        font.bold: true
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignLeft
                        color: root.colors.text
                    }
                }
                QQC.Label {
                    id: messageText
                    width: parent.width
                    text: root.message
                    font.pointSize: 8
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: root.colors.text
                    visible: text !== ""
                }
            }
            Row {
                id: contentRow
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
