import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A help icon that opens a speech bubble above itself.
Item {
    id: root
    property string title
    default property alias content: column.data
    implicitWidth: 20
    implicitHeight: 20

    ColorizedIcon {
        anchors.fill: parent
        source: "qrc:/icons/help.png"
        color: palette.windowText
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: popup.open()
    }
    QQC.Popup {
        id: popup
        width: 500
        height: column.implicitHeight + 2 * 10 + 20
        x: (root.width - width) / 2
        y: -height - 10
        padding: 0
        background: C.HelpBackground { color: palette.mid }
        contentItem: Item {
            Column {
                id: column
                x: 10; y: 10
                width: parent.width - 20
                spacing: 10
                Row {
                    spacing: 10
                    ColorizedIcon { source: "qrc:/icons/idea.png"; height: 24; width: 24 }
                    QQC.Label { text: root.title; font.bold: true; font.pointSize: 20; color: palette.windowText }
                }
            }
        }
    }
}
