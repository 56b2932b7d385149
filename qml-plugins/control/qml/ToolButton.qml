import QtQuick
import QtQuick.Controls as QQC

// A tool button whose content is an icon label.
QQC.ToolButton {
    id: root
    // The palette of the item it sits in: a Quick Controls button's own
    // palette may keep the style's colours.
    readonly property var colors: parent ? parent.palette : palette
    property color highlightedColor: colors.highlight
    property bool colorize: true
    hoverEnabled: true
    highlighted: hovered
    font.pixelSize: Qt.application.font.pixelSize * 1.6
    contentItem: IconLabel {
        height: 24
        source: root.icon.source
        text: root.text
        font: root.font
        color: root.highlighted ? root.highlightedColor : root.colors.windowText
        colorize: root.colorize
    }
    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: 5
        color: root.checked ? palette.mid : "transparent"
        border.width: root.checked ? 1 : 0
        border.color: palette.light
    }
}
