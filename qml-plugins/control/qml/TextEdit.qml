import QtQuick
import Control 1.0 as C

// A word-wrapping editor; Enter finishes and Escape cancels the editing.
TextEdit {
    id: root
    property string identifier
    property color backgroundColor: "transparent"
    signal editingCanceled()
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    color: palette.windowText
    onEditingFinished: if (identifier !== "") C.EventsManager.logEvent(identifier, text)
    Keys.onEscapePressed: if (activeFocus) root.editingCanceled()
    Keys.onReturnPressed: { console.log("Enter pressed"); root.editingFinished() }
    Keys.onEnterPressed: { console.log("Enter pressed"); root.editingFinished() }

    Rectangle { anchors.fill: parent; z: -1; color: root.backgroundColor }
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.NoButton; cursorShape: Qt.IBeamCursor }
}
