import QtQuick

// A titled section: a title band, then the content (the default property)
// in a column.
Column {
    id: root
    property string title
    default property alias content: body.data
    width: parent ? parent.width : implicitWidth
    spacing: 4
    Rectangle {
        width: parent.width
        height: 30
        color: palette.mid
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            text: root.title
            textFormat: Text.StyledText
            color: palette.windowText
            font.bold: true
        }
    }
    Column { id: body; width: parent.width }
}
