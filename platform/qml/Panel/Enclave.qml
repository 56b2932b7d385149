import QtQuick

// A box around its content with a title band `titleHeight` high (none when
// the title is empty); lightly washed while the pointer is on it when
// `hoverable`.
Item {
    id: root
    property string title
    property real titleHeight: 30
    property bool hoverable: true
    default property alias content: body.data
    implicitWidth: 300
    implicitHeight: column.implicitHeight + 8
    width: parent ? parent.width : implicitWidth

    Rectangle {
        anchors.fill: parent
        color: root.hoverable && hover.hovered ? Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.05)
                                               : "transparent"
        border.color: palette.mid
    }
    HoverHandler { id: hover }
    Column {
        id: column
        x: 4; y: 4
        width: parent.width - 8
        spacing: 4
        Text {
            height: root.titleHeight
            visible: root.title !== ""
            verticalAlignment: Text.AlignVCenter
            text: root.title
            textFormat: Text.StyledText
            color: palette.windowText
            font.bold: true
        }
        Column { id: body; width: parent.width; spacing: 4 }
    }
}
