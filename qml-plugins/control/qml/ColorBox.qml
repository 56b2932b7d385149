import QtQuick
import Qt.labs.platform as Platform

// A colour swatch that opens the platform colour dialog.
Item {
    id: root
    property color color: "white"
    implicitWidth: 34
    implicitHeight: 16

    Rectangle {
        x: 6
        width: 16
        height: parent.height
        radius: 2
        color: root.color
        border.color: palette.windowText
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: dialog.open()
    }
    Platform.ColorDialog {
        id: dialog
        color: root.color
        onAccepted: root.color = color
    }
}
