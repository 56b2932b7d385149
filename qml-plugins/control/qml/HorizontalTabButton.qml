import QtQuick
import QtQuick.Templates as T

// A tab button with an icon and a label, underlined when checked.
T.TabButton {
    id: root
    property bool flat: true
    property bool animate: false
    padding: 6
    spacing: 6
    icon.width: 24
    icon.height: 24
    opacity: enabled ? 1 : 0.5
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: 36
    contentItem: IconLabel {
        height: 24
        source: root.icon.source
        text: root.text
        font.pixelSize: 16
        font.bold: root.checked
        opacity: root.checked ? 1 : 0.5
    }
    background: Item {
        Rectangle {
            visible: root.checked
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: palette.windowText
        }
    }
}
