import QtQuick

// The row every titled input of the module sits in: the title on the left,
// the input (the default content) on the right, and a light wash over the
// row while the pointer is on it when `hoverable`. With `wraps`, an input
// too wide to leave its title room beside it goes under the title.
Item {
    id: root
    property string title
    property bool hoverable: true
    property bool wraps: false
    default property alias input: holder.data
    readonly property bool stacked: wraps && title !== "" && label.implicitWidth + holder.width + 15 > width
    implicitWidth: 300
    implicitHeight: Math.max(34, holder.childrenRect.height) + (stacked ? label.implicitHeight + 4 : 0)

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
        anchors.right: root.stacked ? parent.right : holder.left
        anchors.top: root.stacked ? parent.top : undefined
        anchors.topMargin: 4
        anchors.verticalCenter: root.stacked ? undefined : parent.verticalCenter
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
        anchors.verticalCenter: root.stacked ? undefined : parent.verticalCenter
        anchors.bottom: root.stacked ? parent.bottom : undefined
        width: childrenRect.width
        height: childrenRect.height
    }
}
