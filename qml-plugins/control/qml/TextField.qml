import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A text field; finishing or cancelling (Escape) drops the focus.
QQC.TextField {
    id: root
    property string identifier
    property real radius: 0
    property real backgroundOpacity: 1
    property color backgroundColor: palette.window
    signal editingCanceled()
    implicitWidth: 170 + leftPadding + rightPadding
    implicitHeight: 30
    verticalAlignment: TextInput.AlignVCenter
    color: palette.windowText
    onEditingFinished: {
        if (identifier !== "")
            C.EventsManager.logEvent(identifier, text)
        focus = false
    }
    Keys.onEscapePressed: if (activeFocus) { root.editingCanceled(); root.focus = false }
    background: Rectangle {
        radius: root.radius
        color: Qt.tint(root.backgroundColor, Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.2))
        opacity: root.backgroundOpacity
        border.width: root.activeFocus ? 1 : 0
        border.color: palette.windowText
    }
}
