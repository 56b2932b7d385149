import QtQuick
import Control 1.0 as C

// A scrolling text area under its title. `background` draws the field's own
// backdrop behind both; `textBackgroundColor` is the colour behind the text.
Item {
    id: root
    property alias title: label.text
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property bool background: true
    property alias textBackgroundColor: area.backgroundColor
    signal editingFinished()
    implicitWidth: 300
    implicitHeight: column.implicitHeight + 8
    width: parent ? parent.width : implicitWidth

    Rectangle { anchors.fill: parent; visible: root.background; color: palette.alternateBase }
    Column {
        id: column
        x: 4; y: 4
        width: parent.width - 8
        spacing: 4
        Text { id: label; color: palette.windowText; textFormat: Text.StyledText; visible: text !== "" }
        C.FlickableTextArea { id: area; width: parent.width; onEditingFinished: root.editingFinished() }
    }
}
