import QtQuick
import Control 1.0 as C

// A titled scrolling text area (the title above it).
Column {
    id: root
    property string title
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias backgroundColor: area.backgroundColor
    property alias identifier: area.identifier
    property bool background: true
    signal editingFinished()
    width: parent ? parent.width : implicitWidth
    spacing: 4
    Text { text: root.title; color: palette.windowText; visible: text !== "" }
    C.FlickableTextArea { id: area; width: parent.width; onEditingFinished: root.editingFinished() }
}
