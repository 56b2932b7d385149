import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A text field; finishing or cancelling (Escape) drops the focus.
QQC.TextField {
    id: root
    property string identifier
    property real radius: 0
    property real backgroundOpacity: 1
    // The palette of the item it sits in: a Quick Controls field's own
    // palette may keep the style's colours where its window marks none.
    readonly property var colors: parent ? parent.palette : palette
    property color backgroundColor: colors.window
    signal editingCanceled()
    implicitWidth: 170 + leftPadding + rightPadding
    implicitHeight: 30
    verticalAlignment: TextInput.AlignVCenter
    // A long text scrolls inside the field, never out over its neighbours.
    clip: true
    color: colors.windowText
    placeholderTextColor: colors.placeholderText
    onEditingFinished: {
        if (identifier !== "")
            C.EventsManager.logEvent(identifier, text)
        focus = false
    }
    Keys.onEscapePressed: if (activeFocus) { root.editingCanceled(); root.focus = false }
    background: Rectangle {
        radius: root.radius
        color: Qt.tint(root.backgroundColor, Qt.rgba(root.colors.windowText.r, root.colors.windowText.g,
                                                      root.colors.windowText.b, 0.2))
        opacity: root.backgroundOpacity
        border.width: root.activeFocus ? 1 : 0
        border.color: root.colors.windowText
    }
}
