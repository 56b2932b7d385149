import QtQuick
import QtQuick.Controls as QQC

// One item of a context menu.
QQC.MenuItem {
    id: root
    implicitWidth: 200
    implicitHeight: 40
    hoverEnabled: true
    opacity: enabled ? 1 : 0.3
    contentItem: QQC.Label { text: root.text; color: palette.windowText; verticalAlignment: Text.AlignVCenter }
    background: Rectangle {
        color: root.hovered ? Qt.tint(palette.window, Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.1)) : palette.window
        border.color: palette.mid
    }
}
