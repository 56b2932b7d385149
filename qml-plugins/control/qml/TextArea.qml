import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A word-wrapping text area as wide as its parent.
QQC.TextArea {
    id: root
    property string identifier
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    implicitHeight: 30
    width: parent ? parent.width : implicitWidth
    // The colours of the palette the window's items inherit (the area's own
    // is the style's default whenever a Quick Controls style is loaded).
    color: frame.palette.windowText
    selectionColor: frame.palette.windowText
    selectedTextColor: frame.palette.window
    onEditingFinished: if (identifier !== "") C.EventsManager.logEvent(identifier, text)
    background: Rectangle {
        id: frame
        color: Qt.tint(palette.window, Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.2))
        border.width: root.activeFocus ? 1 : 0
        border.color: palette.windowText
    }
}
