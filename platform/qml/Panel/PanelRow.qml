import QtQuick
import QtQuick.Layouts

// A settings row: a title on the left and its input on the right.
Item {
    id: root
    property string title
    property string tooltip
    property bool hoverable: true
    default property alias input: holder.data
    implicitWidth: 300
    implicitHeight: Math.max(34, holder.childrenRect.height)
    width: parent ? parent.width : implicitWidth

    Rectangle {
        anchors.fill: parent
        visible: root.hoverable && hover.hovered
        color: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.05)
    }
    HoverHandler { id: hover }
    Text {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        color: palette.windowText
        visible: text !== ""
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
