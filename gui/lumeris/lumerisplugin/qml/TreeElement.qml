import QtQuick

// A labelled line of the map tree: the title, then the content in a row.
Row {
    id: root
    property string title
    spacing: 10
    height: 30

    Text {
        text: root.title
        height: root.height
        verticalAlignment: Text.AlignVCenter
        color: palette.windowText
    }
}
