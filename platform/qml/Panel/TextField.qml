import QtQuick
import Control 1.0 as C

// A titled text field (the title above it).
Column {
    id: root
    property string title
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias backgroundColor: field.backgroundColor
    property alias backgroundOpacity: field.backgroundOpacity
    property alias identifier: field.identifier
    property bool background: true
    signal editingFinished()
    width: parent ? parent.width : implicitWidth
    spacing: 4
    Text { text: root.title; color: palette.windowText; visible: text !== "" }
    C.TextField {
        id: field
        width: parent.width
        backgroundOpacity: root.background ? 1 : 0
        onEditingFinished: root.editingFinished()
    }
}
