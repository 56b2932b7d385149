import QtQuick
import Control 1.0 as C

// A tag as a pill. In edition, a delete button on its right edge shows while
// the pointer is over the tag or the button; its click emits `remove()`.
Item {
    id: root
    property alias color: pill.color
    property alias textColor: label.color
    property alias text: label.text
    property bool edition: false
    signal remove()

    implicitWidth: label.implicitWidth + 50
    implicitHeight: 25

    HoverHandler { id: tagHover }
    Rectangle {
        id: pill
        anchors.fill: parent
        radius: height / 2
    }
    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        font.bold: true
    }
    Item {
        id: deleteButton
        objectName: "tagDelete"
        anchors.right: parent.right
        width: 25
        height: parent.height
        visible: root.edition && (tagHover.hovered || buttonArea.containsMouse)
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: buttonArea.containsMouse ? Qt.tint(pill.color, Qt.rgba(palette.window.r, palette.window.g,
                                                                           palette.window.b, 0.4))
                                            : pill.color
        }
        C.ColorizedIcon {
            anchors.centerIn: parent
            width: 24
            height: 24
            source: "qrc:/poi/icons/trash.png"
            color: palette.buttonText
        }
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.remove()
        }
    }
}
