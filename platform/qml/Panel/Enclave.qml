import QtQuick

// A titled box around its content.
Column {
    id: root
    property string title
    property real titleHeight: 30
    property bool hoverable: true
    default property alias content: body.data
    width: parent ? parent.width : implicitWidth
    spacing: 4
    Text { height: root.titleHeight; verticalAlignment: Text.AlignVCenter; text: root.title; color: palette.windowText; font.bold: true }
    Column { id: body; width: parent.width; spacing: 4 }
}
