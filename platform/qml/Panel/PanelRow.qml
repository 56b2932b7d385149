import QtQuick

// The row every titled input of the module sits in: the title on the left,
// the input (the default content) on the right, and a light wash over the
// row while the pointer is on it when `hoverable`.
Item {
    id: root
    property string title
    property bool hoverable: true
    default property alias input: holder.data
    implicitWidth: 300
    implicitHeight: Math.max(34, holder.childrenRect.height)

    Rectangle {
        anchors.fill: parent
        visible: root.hoverable && hover.hovered
        color: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.05)
    }
    HoverHandler { id: hover }
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.right: holder.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.StyledText
        elide: Text.ElideRight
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
