import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A bold upper-case tab with an optional icon; logs each click.
T.TabButton {
    id: root
    property string identifier
    property alias source: label.source
    property bool collapsed: false
    property string tooltip
    property bool centered: false
    property real textWidth: -1
    property color checkedColor: palette.button
    implicitHeight: 30
    implicitWidth: label.implicitWidth + 10
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    onClicked: if (identifier !== "") C.EventsManager.logEvent(identifier, "")
    contentItem: Item {
        IconLabel {
            id: label
            x: root.centered ? (parent.width - width) / 2 : 5
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            collapsed: root.collapsed
            textWidth: root.textWidth
            font.pointSize: 12
            font.bold: true
            font.capitalization: Font.AllUppercase
            color: palette.windowText
        }
    }
    background: Rectangle {
        color: root.checked ? root.checkedColor
             : root.hovered ? Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.1) : "transparent"
    }
    ToolTip { target: root; text: root.tooltip }
}
