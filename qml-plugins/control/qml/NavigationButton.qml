import QtQuick
import QtQuick.Templates as T

// A rail button: an icon on a pill when checked, its label below.
T.Button {
    id: root
    property url iconChecked
    property url iconUnchecked
    checkable: true
    autoExclusive: true
    checked: parent && parent.children.length > 0 && parent.children[0] === root
    topPadding: 12
    bottomPadding: 16
    implicitWidth: Math.max(64, label.implicitWidth)
    implicitHeight: topPadding + 32 + 4 + label.implicitHeight + bottomPadding
    opacity: enabled ? 1 : 0.32
    contentItem: Item {}
    background: Item {
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.topPadding
            height: 32
            radius: 16
            color: palette.mid
            width: root.checked ? 64 : 0
            Behavior on width { NumberAnimation { duration: 100 } }
        }
        ColorizedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.topPadding + 4
            width: 24; height: 24
            source: root.checked ? root.iconChecked : root.iconUnchecked
            color: root.checked ? palette.windowText : palette.text
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.topPadding + 36
            text: root.text
            font.pointSize: 11
            font.capitalization: Font.Capitalize
            color: root.checked ? palette.windowText : palette.text
        }
    }
}
